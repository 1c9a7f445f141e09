// HtmlEscape: text made safe to stand between HTML tags and inside a quoted attribute.
#pragma once

#include "ORVCoreExport.h"

#include <string>

// &, <, >, " and ' become entities.
ORVCORE_API std::string EscapeHtml(const std::string& text);
