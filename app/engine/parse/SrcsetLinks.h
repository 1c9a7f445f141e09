// SrcsetLinks: the image and media links of responsive markup: srcset and the media elements.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/parse/HtmlScan.h"

// Every candidate URL of the srcset of img and source elements, and the media
// elements name (IsMediaLink: the src of video, audio, source, track and
// embed, an object's data, a video's poster). lower is
// MakeScanCopy of body; length is its length. Unquoted values are taken only
// with missingquotes, as in the other attribute passes.
LINKMOOR_ENGINE_API void ScanSrcsetLinks(const char* body, const char* lower, long length,
                                         bool missingquotes, LinkScanSink& sink);
