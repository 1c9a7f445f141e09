// LinkValue: what the passes for today's markup hand on as a link, and what they leave out.
#pragma once

#include "app/engine/HtmlScan.h"
#include "core/Ascii.h"

#include <cstddef>
#include <string>

// Hands body[start, end) to the sink as a link at start, unless it is empty,
// too long for a link, a data: URL (the content itself, nothing to fetch) or
// a "#" reference to a part of the same document. True when handed on.
inline bool HandOnLinkValue(LinkScanSink& sink, const char* body, size_t start, size_t end) {
    constexpr size_t kLinkLimit = 1024;
    if (end <= start || end - start >= kLinkLimit) return false;
    size_t first = start;
    while (first < end && (body[first] == ' ' || body[first] == '\t' || body[first] == '\n' ||
                           body[first] == '\r' || body[first] == '\f'))
        ++first;
    if (first == end || body[first] == '#') return false;
    static constexpr char kData[] = "data:";
    if (end - first >= 5) {
        size_t i = 0;
        while (i < 5 && AsciiToLower(body[first + i]) == kData[i])
            ++i;
        if (i == 5) return false;
    }
    const std::string value(body + start, end - start);
    sink.FoundLink(value.c_str(), static_cast<long>(start));
    return true;
}
