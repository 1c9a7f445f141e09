// PageAnchors: a walk over the start tags' attributes looking for id= and, in <a>, name=.
#include "app/engine/parse/PageAnchors.h"

#include "core/Ascii.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The value of the attribute whose name ends just before at ("id" of "id="), quoted or not;
// at is the position of the "=". Empty when there is none.
std::string_view ValueAt(const char* body, const char* lower, size_t at, size_t tagEnd) {
    size_t start = at + 1;
    while (start < tagEnd && IsBlank(lower[start]))
        ++start;
    if (start >= tagEnd) return {};
    size_t end = start;
    if (lower[start] == '\'') {
        ++start;
        const void* quote = std::memchr(lower + start, '\'', tagEnd - start);
        if (!quote) return {};
        end = static_cast<const char*>(quote) - lower;
    } else {
        while (end < tagEnd && !IsBlank(lower[end]) && lower[end] != '>')
            ++end;
    }
    return std::string_view(body + start, end - start);
}

} // namespace

uint32_t AnchorHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::vector<uint32_t> CollectAnchors(const char* body, const char* lower, size_t length) {
    std::vector<uint32_t> found;
    if (!body || !lower) return found;
    for (size_t p = 0; p < length;) {
        const void* open = std::memchr(lower + p, '<', length - p);
        if (!open) break;
        const size_t tag = static_cast<const char*>(open) - lower;
        const void* close = std::memchr(lower + tag, '>', length - tag);
        const size_t tagEnd = close ? static_cast<const char*>(close) - lower : length;
        // Comments and scripts hold no places to go to; their text is skipped whole.
        if (length - tag >= 4 && std::memcmp(lower + tag, "<!--", 4) == 0) {
            const char* end =
                static_cast<const char*>(memmem(lower + tag + 4, length - tag - 4, "-->", 3));
            p = end ? static_cast<size_t>(end - lower) + 3 : length;
            continue;
        }
        const bool anchor = tag + 2 < length && lower[tag + 1] == 'a' && IsBlank(lower[tag + 2]);
        for (size_t i = tag + 1; i + 1 < tagEnd; ++i) {
            // A quoted value is no attribute name, whatever it holds.
            if (lower[i] == '\'') {
                const void* quote = std::memchr(lower + i + 1, '\'', tagEnd - i - 1);
                if (!quote) break;
                i = static_cast<const char*>(quote) - lower;
                continue;
            }
            if (lower[i] != '=') continue;
            size_t nameEnd = i;
            while (nameEnd > tag && IsBlank(lower[nameEnd - 1]))
                --nameEnd;
            auto named = [&](const char* name) {
                const size_t n = std::strlen(name);
                return nameEnd >= tag + 1 + n + 1 &&
                       std::memcmp(lower + nameEnd - n, name, n) == 0 &&
                       IsBlank(lower[nameEnd - n - 1]);
            };
            if (named("id") || (anchor && named("name"))) {
                const std::string_view value = ValueAt(body, lower, i, tagEnd);
                if (!value.empty()) found.push_back(AnchorHash(value));
            }
        }
        p = tagEnd + 1;
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

bool AnchorExists(const std::vector<uint32_t>& anchors, std::string_view fragment) {
    if (fragment.empty() || fragment == "top") return true;
    return std::binary_search(anchors.begin(), anchors.end(), AnchorHash(fragment));
}
