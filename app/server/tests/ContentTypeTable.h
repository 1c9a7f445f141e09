// ContentTypeTable: a fixed table of content types that the server tests serve files with.
#pragma once

#include "app/server/RequestContext.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

using ContentTypeRows = std::map<std::string, std::string, std::less<>>;

inline ContentTypeLookup ContentTypeTable(ContentTypeRows rows) {
    return [rows = std::move(rows)](std::string_view extension) {
        auto found = rows.find(extension);
        return found == rows.end() ? std::string() : found->second;
    };
}
