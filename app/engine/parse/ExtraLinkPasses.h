// ExtraLinkPasses: the opt-in passes for today's markup, run after the classic passes of a page.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/parse/HtmlScan.h"

struct ExtraLinkOptions {
    bool srcset = false;
    bool css = false;
};

// ScanHTMLLinks, then the srcset pass and the style sheet pass that extras
// turn on, numbered after the classic passes and logged alike. A value that
// an earlier pass already handed on at the same position (a source's src
// seen by the frames pass) is not handed on again, so no link is counted
// twice nor rewritten twice.
LINKMOOR_ENGINE_API void ScanHTMLLinksWithExtras(const char* body, const char* lower, long length,
                                                 const LinkScanOptions& options,
                                                 const ExtraLinkOptions& extras,
                                                 LinkScanSink& sink);

// ScanTextLinks of a style sheet, then its url() and @import values that the
// text pass did not find (it knows only quoted names of known file types).
LINKMOOR_ENGINE_API void ScanStyleSheetLinks(const char* body, const char* lower, long length,
                                             LinkScanSink& sink);
