// CharacterReferences: the text a page means where it writes "&#8212;", "&#x40;" or "&amp;".
#pragma once

#include "LinkmoorEngineExport.h"

#include <string>
#include <string_view>

// text with its numeric character references and the named ones of HTML 4 (and "&apos;")
// replaced by their characters in UTF-8. A numeric reference may end without its ";", a named
// one may not; "&#150;" and its like mean the Windows-1252 characters browsers show; a number
// that is no character becomes U+FFFD. Anything else, an unknown name among it, stays as
// written.
LINKMOOR_ENGINE_API std::string DecodeCharacterReferences(std::string_view text);

// Appends the character code (at most U+10FFFF) to out in UTF-8.
LINKMOOR_ENGINE_API void AppendUtf8(std::string& out, char32_t code);
