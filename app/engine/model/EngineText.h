// Small text helpers the engine's sources share: String to std::string, printf-style lines,
// folding.
#pragma once

#include "core/Ascii.h"
#include "core/String.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace engine_text {

inline std::string Str(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

// The same text read in place, without a copy.
inline std::string_view View(const String& s) {
    return s.GetString() ? std::string_view(s.GetString()) : std::string_view();
}

// A printf-style line of any length.
template <typename... Args> std::string Format(const char* format, Args... args) {
    int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

inline std::string Lower(std::string text) {
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

} // namespace engine_text
