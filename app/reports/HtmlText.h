// HtmlText: how text from web servers and pages is made safe to place in a report.
#pragma once

#include "LinkmoorReportsExport.h"
#include "core/HtmlEscape.h"

#include <string>

// EscapeHtml of a C text; null is the empty text.
LINKMOOR_REPORTS_API std::string EscapeHtml(const char* text);

// True for the only schemes a report links to: http, https and mailto. Any
// other target (javascript:, data:, relative text) is shown, not linked.
LINKMOOR_REPORTS_API bool IsLinkableUrl(const std::string& url);

// An anchor to target showing text, or the text alone when the target may
// not be linked; both are escaped.
LINKMOOR_REPORTS_API std::string HtmlLink(const std::string& target, const std::string& text);
