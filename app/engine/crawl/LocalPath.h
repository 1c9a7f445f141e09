// LocalPath: the one way a name from the web becomes a path below a project's local root.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/String.h"

#include <string>
#include <string_view>

// The longest file or folder name the file system takes, and the longest whole path made:
// PATH_MAX less its NUL and room for a temporary name beside the file while it is written.
inline constexpr size_t kMaxLocalSegment = 255;
inline constexpr size_t kMaxLocalPath = 4095 - 64;

// The name one path segment from the web is stored under: the segment itself when it fits,
// else a prefix of it, "~", 16 hex digits of a 64-bit FNV-1a hash of the whole segment, and its
// extension when it has a short alphanumeric one. Stable across runs, at most 255 bytes, and
// two segments that differ anywhere get different names.
LINKMOOR_ENGINE_API std::string LocalSegmentName(std::string_view segment);

// A relative local link or path with every "/"-separated segment before any "#" made a
// LocalSegmentName, so links written into local copies name the files as saved.
LINKMOOR_ENGINE_API std::string ShortenLocalSegments(std::string_view path);

// Joins root and a relative path made from a URL. Every "." and ".." segment
// becomes "%2E" or "%2E%2E", NUL bytes are dropped, each segment goes through
// LocalSegmentName, and the result must lie below root. A trailing "/" is kept.
// False, with out unchanged, for an empty root, a path that would leave it, or
// a result longer than the file system takes.
LINKMOOR_ENGINE_API bool MakeLocalPath(const std::string& root, const std::string& relative,
                                       String& out);
