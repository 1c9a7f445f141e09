// PageCharset: which character set a page is written in, and the texts taken from it read as UTF-8.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/String.h"

#include <string>
#include <string_view>

class FileNode;

// How far into a page a meta tag naming its character set is looked for; a
// page that declares it later is read as if it declared none.
inline constexpr size_t kCharsetPrescanBytes = 4096;

// The charset parameter of a Content-Type value, quotes removed; empty when it has none.
LINKMOOR_ENGINE_API std::string ContentTypeCharset(std::string_view contentType);

// The character set of a <meta charset> or of an http-equiv Content-Type meta
// tag within the first kCharsetPrescanBytes of lower, a page's scan copy
// (MakeScanCopy); empty when there is none.
LINKMOOR_ENGINE_API std::string MetaCharset(std::string_view lower);

// The character set a page is read in: a byte order mark, else the
// Content-Type's charset, else, for HTML (lower not empty), a meta tag's.
LINKMOOR_ENGINE_API std::string PageCharset(std::string_view contentType, std::string_view body,
                                            std::string_view lower);

// Reads texts of one page in its character set as UTF-8. UTF-8 itself, the
// UTF-16 and UTF-32 forms (whose bytes a scan never sees whole) and any set
// the system does not know convert nothing: their texts keep their bytes.
// Bytes that are no character of the set become U+FFFD, so what comes out is
// always valid UTF-8.
class LINKMOOR_ENGINE_API CharsetDecoder {
public:
    CharsetDecoder() = default;
    explicit CharsetDecoder(std::string_view charset) { Open(charset); }
    ~CharsetDecoder();
    CharsetDecoder(const CharsetDecoder&) = delete;
    CharsetDecoder& operator=(const CharsetDecoder&) = delete;

    // Reads from charset from now on; false (and converting nothing) when it
    // needs no conversion or cannot be read.
    bool Open(std::string_view charset);
    bool Converts() const { return handle != nullptr; }
    // text as UTF-8; text itself when nothing converts.
    std::string ToUtf8(std::string_view text);

private:
    void Close();
    void* handle = nullptr;
};

// ParseTitle and ParseMetaTags with the texts they take read through decoder,
// and their character references decoded (DecodeCharacterReferences).
LINKMOOR_ENGINE_API bool ParseTitleIn(CharsetDecoder& decoder, const char* body, const char* lower,
                                      String& title);
LINKMOOR_ENGINE_API bool ParseMetaTagsIn(CharsetDecoder& decoder, const char* body,
                                         const char* lower, FileNode* page);
