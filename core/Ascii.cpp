// ASCII case folding: letters outside A-Z are never folded, so multibyte text compares as bytes.
#include "core/Ascii.h"

// Compares and searches text byte by byte, folding A to Z except in ByteCompare. Folding changes
// the order too: '_' (95) sorts before 'Z', taken as 'z' (122), but after it (90) in ByteCompare.
int AsciiCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(AsciiToLower(*a));
        unsigned char cb = static_cast<unsigned char>(AsciiToLower(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

int AsciiCompareNoCaseN(const char* a, const char* b, size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(AsciiToLower(*a));
        unsigned char cb = static_cast<unsigned char>(AsciiToLower(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    // Here n bytes matched without a NUL, or n was zero.
    return 0;
}

size_t AsciiFindNoCase(std::string_view text, std::string_view part, size_t from) {
    // Keeps text.size() - at in the loop from wrapping round; an empty part matches at from
    // itself, even at the end of text.
    if (from > text.size()) return std::string_view::npos;
    for (size_t at = from; part.size() <= text.size() - at; ++at) {
        size_t i = 0;
        while (i < part.size() && AsciiToLower(text[at + i]) == AsciiToLower(part[i]))
            ++i;
        if (i == part.size()) return at;
    }
    return std::string_view::npos;
}

int ByteCompare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}
