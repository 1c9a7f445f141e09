// LocalPath: segment by segment, so nothing the web sends can climb out of the local root.
#include "app/engine/crawl/LocalPath.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

constexpr size_t kHashDigits = 16;
constexpr size_t kMaxExtension = 16;

uint64_t Fnv1a64(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// ".htm", ".gif": kept so the shortened file still opens as what it is.
std::string_view Extension(std::string_view segment) {
    const size_t dot = segment.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || segment.size() - dot > kMaxExtension ||
        segment.size() - dot < 2)
        return {};
    for (char c : segment.substr(dot + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    return segment.substr(dot);
}

std::string Neutralised(std::string segment) {
    std::erase(segment, '\0');
    if (segment == ".") return "%2E";
    if (segment == "..") return "%2E%2E";
    return LocalSegmentName(segment);
}

} // namespace

std::string LocalSegmentName(std::string_view segment) {
    if (segment.size() <= kMaxLocalSegment) return std::string(segment);
    const std::string_view extension = Extension(segment);
    size_t cut = kMaxLocalSegment - 1 - kHashDigits - extension.size();
    // On a character boundary, so the name stays valid UTF-8, and not inside a "%XX" escape.
    while (cut > 0 && (static_cast<unsigned char>(segment[cut]) & 0xC0) == 0x80)
        --cut;
    if (cut >= 1 && segment[cut - 1] == '%')
        cut -= 1;
    else if (cut >= 2 && segment[cut - 2] == '%')
        cut -= 2;
    char digits[kHashDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(Fnv1a64(segment)));
    return std::string(segment.substr(0, cut)) + "~" + digits + std::string(extension);
}

std::string ShortenLocalSegments(std::string_view path) {
    const size_t end = std::min(path.find('#'), path.size());
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t slash = std::min(path.find('/', start), end);
        out += LocalSegmentName(path.substr(start, slash - start));
        if (slash >= end) break;
        out += '/';
        start = slash + 1;
    }
    out += path.substr(end);
    return out;
}

bool MakeLocalPath(const std::string& root, const std::string& relative, String& out) {
    if (root.empty()) return false;
    std::string path = root;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::string base = path;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string segment = Neutralised(relative.substr(start, end - start));
        if (!segment.empty()) path += (path.back() == '/' ? "" : "/") + segment;
        start = end + 1;
    }
    if (!relative.empty() && relative.back() == '/') path += '/';
    // Each segment was made harmless above; this guards the join itself.
    if (path.compare(0, base.size(), base) != 0) return false;
    if (path.size() > base.size() && base != "/" && path[base.size()] != '/') return false;
    if (path.size() > kMaxLocalPath) return false;
    out = path.c_str();
    return true;
}
