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

// The charset parameter of a Content-Type value, quotes removed; empty when it has none, or
// when what it names cannot be a character set's name ("utf-8//TRANSLIT").
LINKMOOR_ENGINE_API std::string ContentTypeCharset(std::string_view contentType);

// The character set of a <meta charset> or of an http-equiv Content-Type meta
// tag within the first kCharsetPrescanBytes of lower, a page's scan copy
// (MakeScanCopy); empty when there is none. A tag naming no possible set is
// passed over.
LINKMOOR_ENGINE_API std::string MetaCharset(std::string_view lower);

// The character set a page is read in: a byte order mark, else the
// Content-Type's charset, else, for HTML (lower not empty), a meta tag's.
LINKMOOR_ENGINE_API std::string PageCharset(std::string_view contentType, std::string_view body,
                                            std::string_view lower);

// text as valid UTF-8: each byte sequence that is no UTF-8 character (a stray or cut-off byte,
// an overlong form, a surrogate, beyond U+10FFFF) becomes U+FFFD, one for each of its longest
// beginnings that could have been one.
LINKMOOR_ENGINE_API std::string ValidUtf8(std::string_view text);

// A body in UTF-16 or UTF-32 (InetFile::WideTextOf), whose bytes no scan can read, as UTF-8 to
// be read instead: its order mark dropped, U+FFFD for what is no character and a space for
// U+0000. False, leaving utf8 alone, for a body in any other set.
LINKMOOR_ENGINE_API bool WideBodyAsUtf8(std::string_view mediaType, std::string_view body,
                                        std::string& utf8);

// Reads texts of one page in its character set as UTF-8. Until it is opened it
// reads nothing: texts keep their bytes. Opened, whatever comes out is valid
// UTF-8: a set the system knows is read as itself; UTF-8, the UTF-16 and UTF-32
// forms (whose bodies are read converted, WideBodyAsUtf8), an unknown set and
// none at all are read as UTF-8. Bytes that are no character become U+FFFD.
class LINKMOOR_ENGINE_API CharsetDecoder {
public:
    CharsetDecoder() = default;
    explicit CharsetDecoder(std::string_view charset) { Open(charset); }
    ~CharsetDecoder();
    CharsetDecoder(const CharsetDecoder&) = delete;
    CharsetDecoder& operator=(const CharsetDecoder&) = delete;

    // Reads from charset from now on; true when the system reads it as
    // itself, false when it is read as UTF-8.
    bool Open(std::string_view charset);
    // Opened: texts are read through it.
    bool Converts() const { return opened; }
    // text as UTF-8; text itself when the decoder was never opened.
    std::string ToUtf8(std::string_view text);

private:
    void Close();
    bool opened = false;
    void* handle = nullptr;
};

// ParseTitle and ParseMetaTags with the texts they take read through decoder,
// and their character references decoded (DecodeCharacterReferences).
LINKMOOR_ENGINE_API bool ParseTitleIn(CharsetDecoder& decoder, const char* body, const char* lower,
                                      String& title);
LINKMOOR_ENGINE_API bool ParseMetaTagsIn(CharsetDecoder& decoder, const char* body,
                                         const char* lower, FileNode* page);
