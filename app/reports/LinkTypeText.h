// LinkTypeText: the type a link list shows for a link record ("External", "E-Mail Address", ...).
#pragma once

#include "LinkmoorReportsExport.h"

#include <string>

class LinkNode;
class WebSite;

// The file type descriptions come from site's global file types, or the
// application's when the site has none.
LINKMOOR_REPORTS_API std::string LinkTypeText(const WebSite& site, const LinkNode& link);
