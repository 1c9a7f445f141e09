// LocalPath: the one way a name from the web becomes a path below a project's local root.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/String.h"

#include <string>
#include <string_view>

// Joins root and a relative path made from a URL. Every "." and ".." segment
// becomes "%2E" or "%2E%2E", NUL bytes are dropped, each segment is capped at
// 255 bytes, and the result must lie below root. A trailing "/" is kept.
// False, with out unchanged, for an empty root or a path that would leave it.
LINKMOOR_ENGINE_API bool MakeLocalPath(const std::string& root, const std::string& relative,
                                       String& out);

// A URL with parameters whose last path segment has no extension ("/list/search?q=1") names a
// page of its folder, not a folder of its own. Splits such a URL (absolute or relative, any
// bookmark cut off) into its folder ("/list", empty for a bare name) and its name with the
// parameters ("search?q=1"); false for any other URL.
LINKMOOR_ENGINE_API bool SplitQueryPage(std::string_view url, std::string& folder,
                                        std::string& name);
