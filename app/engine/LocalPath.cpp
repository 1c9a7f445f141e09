// LocalPath: segment by segment, so nothing the web sends can climb out of the local root.
#include "app/engine/LocalPath.h"

#include <vector>

namespace {

constexpr size_t kMaxSegment = 255;

std::string Neutralised(std::string segment) {
    std::erase(segment, '\0');
    if (segment == ".") return "%2E";
    if (segment == "..") return "%2E%2E";
    if (segment.size() > kMaxSegment) {
        // Cut on a character boundary so the name stays valid UTF-8.
        size_t cut = kMaxSegment;
        while (cut > 0 && (static_cast<unsigned char>(segment[cut]) & 0xC0) == 0x80)
            --cut;
        segment.resize(cut);
    }
    return segment;
}

} // namespace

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
    out = path.c_str();
    return true;
}
