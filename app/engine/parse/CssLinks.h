// CssLinks: the links of style sheets: url() and @import, in .css files, style elements and
// style attributes.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/parse/HtmlScan.h"

#include <cstddef>

// The url() values, quoted or not, the quoted @import names and the quoted
// images of image-set() in the style sheet text body[from, to), outside
// comments and strings. lower is MakeScanCopy of the whole body.
LINKMOOR_ENGINE_API void ScanStyleText(const char* body, const char* lower, size_t from, size_t to,
                                       LinkScanSink& sink);

// The style sheet links of an HTML page: the text of its style elements and
// the values of its style attributes (unquoted ones only with missingquotes).
LINKMOOR_ENGINE_API void ScanStyleLinks(const char* body, const char* lower, long length,
                                        bool missingquotes, LinkScanSink& sink);

// Whether a file that is not HTML is a style sheet: served as text/css or
// named .css.
LINKMOOR_ENGINE_API bool IsStyleSheet(const char* url, const char* contentType);
