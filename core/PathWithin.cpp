// Containment of local paths, shared by the project's outside-path checks and the data lookup.
#include "core/PathWithin.h"

namespace fs = std::filesystem;

fs::path ResolvedPath(std::string_view path, const fs::path& base) {
    fs::path p(path);
    if (p.is_relative()) p = base / p;
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(p, error);
    return error ? p.lexically_normal() : resolved;
}

bool PathIsWithin(const fs::path& inner, const fs::path& folder) {
    if (folder.empty() || inner.empty()) return false;
    auto i = inner.begin();
    for (auto o = folder.begin(); o != folder.end(); ++o, ++i) {
        // A trailing "/" of the folder ends in an empty element.
        if (o->empty() && std::next(o) == folder.end()) return true;
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}
