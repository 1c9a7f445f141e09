// LinkValue: what the passes for today's markup hand on as a link, and what they leave out.
#pragma once

#include "app/engine/parse/HtmlScan.h"
#include "core/Ascii.h"

#include <cstddef>
#include <string>

// Whether body[start, end), blanks before it left out, is a data: URL: the content itself,
// nothing to fetch.
inline bool IsInlineData(const char* body, size_t start, size_t end) {
    size_t first = start;
    while (first < end && (body[first] == ' ' || body[first] == '\t' || body[first] == '\n' ||
                           body[first] == '\r' || body[first] == '\f'))
        ++first;
    static constexpr char kData[] = "data:";
    if (end - first < 5) return false;
    for (size_t i = 0; i < 5; ++i)
        if (AsciiToLower(body[first + i]) != kData[i]) return false;
    return true;
}

// Hands body[start, end) to the sink as a link at start, unless it is empty,
// too long for a link (refused with its reason), a data: URL (the content
// itself, nothing to fetch) or a "#" reference to a part of the same document.
// True when handed on.
inline bool HandOnLinkValue(LinkScanSink& sink, const char* body, size_t start, size_t end) {
    if (end <= start) return false;
    size_t first = start;
    while (first < end && (body[first] == ' ' || body[first] == '\t' || body[first] == '\n' ||
                           body[first] == '\r' || body[first] == '\f'))
        ++first;
    if (first == end || body[first] == '#' || IsInlineData(body, first, end)) return false;
    const std::string value(body + start, end - start);
    if (value.size() >= kLinkValueLimit) {
        sink.RefusedLink(value.c_str(), static_cast<long>(start), kLinkTooLong);
        return false;
    }
    sink.FoundLink(value.c_str(), static_cast<long>(start));
    return true;
}
