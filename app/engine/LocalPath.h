// LocalPath: the one way a name from the web becomes a path below a project's local root.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/String.h"

#include <string>

// Joins root and a relative path made from a URL. Every "." and ".." segment
// becomes "%2E" or "%2E%2E", NUL bytes are dropped, each segment is capped at
// 255 bytes, and the result must lie below root. A trailing "/" is kept.
// False, with out unchanged, for an empty root or a path that would leave it.
LINKMOOR_ENGINE_API bool MakeLocalPath(const std::string& root, const std::string& relative,
                                       String& out);
