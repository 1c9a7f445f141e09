// SrcsetLinks: the image and media links of responsive markup: srcset and <source src>.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/HtmlScan.h"

// Every candidate URL of the srcset of img and source elements, and the src
// of source elements (the media of picture, video and audio). lower is
// MakeScanCopy of body; length is its length. Unquoted values are taken only
// with missingquotes, as in the other attribute passes.
LINKMOOR_ENGINE_API void ScanSrcsetLinks(const char* body, const char* lower, long length,
                                         bool missingquotes, LinkScanSink& sink);
