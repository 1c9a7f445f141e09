// LocalPath: segment by segment, so nothing the web sends can climb out of the local root.
#include "app/engine/LocalPath.h"

#include "inet/InetFile.h"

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

bool SplitQueryPage(std::string_view url, std::string& folder, std::string& name) {
    url = url.substr(0, url.find('#'));
    const size_t query = url.find('?');
    if (query == std::string_view::npos || query == 0) return false;
    const std::string whole(url);
    if (InetFile::IsFile(whole.c_str())) return false;
    const std::string_view path = url.substr(0, query);
    if (path.back() == '/') return false;
    const size_t scheme = path.find("://");
    const size_t slash = path.rfind('/');
    const size_t authorityEnd = scheme == std::string_view::npos ? 0 : scheme + 3;
    if (scheme != std::string_view::npos &&
        (slash == std::string_view::npos || slash < authorityEnd))
        return false; // "http://h?x" names the server itself
    if (slash == std::string_view::npos) {
        folder.clear();
        name = std::string(url);
    } else {
        folder = std::string(url.substr(0, slash));
        name = std::string(url.substr(slash + 1));
    }
    return true;
}
