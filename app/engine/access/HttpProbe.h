// HttpProbe: the four one-URL probes of the HTTP tools and the text they show, independent of
// any project.
#pragma once

#include "LinkmoorEngineExport.h"

#include <atomic>
#include <string>
#include <string_view>

enum class HttpProbeKind { ResponseHeaders, ServerInfo, MetaTags, PageText };

// Fetches url with a client of its own and returns the text to show. abort, when set from any
// thread, stops the fetch within about a second; what is returned then is of no use.
LINKMOOR_ENGINE_API std::string RunHttpProbe(HttpProbeKind kind, const std::string& url,
                                             const std::atomic<bool>* abort = nullptr);

// A scheme of two or more characters followed by ":", as a URL begins.
LINKMOOR_ENGINE_API bool LooksLikeUrl(std::string_view text);
// The "Server: " line of a raw header block up to its line feed, keeping the carriage return
// before it; empty when there is none or no line feed ends it.
LINKMOOR_ENGINE_API std::string ServerLine(std::string_view rawHeaders);
// From "<head>" through "</head>", found in any case and returned in the page's own; empty
// when either is missing.
LINKMOOR_ENGINE_API std::string HeadSection(std::string_view body);
// The readable text of a page: comments and tags gone, cells and paragraphs on their own
// lines, runs of spaces made one, trimmed.
LINKMOOR_ENGINE_API std::string PageText(std::string_view body);

// The text shown when a page has no head section, or no text.
inline constexpr const char* kNoHtmlHeader = "Could Not Find HTML Header";
