// Whether one local path lies inside a folder, after symbolic links are followed.
#pragma once

#include "ORVCoreExport.h"

#include <filesystem>
#include <string_view>

// path made absolute against base when relative, with its symbolic links followed as far as
// they exist, so that a link inside a folder cannot lead out of it unnoticed.
ORVCORE_API std::filesystem::path ResolvedPath(std::string_view path,
                                               const std::filesystem::path& base);

// Whether inner equals folder or lies below it, compared element by element so that
// "/data/site2" is not taken as inside "/data/site". Both paths are taken as given: resolve
// them first. An empty folder contains nothing.
ORVCORE_API bool PathIsWithin(const std::filesystem::path& inner,
                              const std::filesystem::path& folder);
