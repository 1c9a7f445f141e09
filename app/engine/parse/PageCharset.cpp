// PageCharset: finds a page's declared character set and converts its texts with the system's
// iconv.
#include "app/engine/parse/PageCharset.h"

#include "app/engine/parse/CharacterReferences.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/parse/HtmlScan.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr size_t npos = std::string_view::npos;
// Longer names are no character set's.
constexpr size_t kLabelMax = 40;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsLabelChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The label that starts at text[at], after blanks and an opening quote, up to its closing quote,
// or without one up to a blank or separator (a "/" that ends a tag closes the tag). Empty when it
// holds anything no set's name does: "utf-8//TRANSLIT" names no set, and is not utf-8.
std::string LabelAt(std::string_view text, size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    std::string_view label;
    if (at < text.size() && (text[at] == '\'' || text[at] == '"')) {
        const size_t close = text.find(text[at], at + 1);
        label = TrimSpace(text.substr(at + 1, close == npos ? npos : close - at - 1));
    } else {
        size_t end = at;
        while (end < text.size() && !IsSpace(text[end]) && text[end] != ';' && text[end] != ',' &&
               text[end] != '\'' && text[end] != '"')
            ++end;
        label = text.substr(at, end - at);
        if (end == text.size() && !label.empty() && label.back() == '/') label.remove_suffix(1);
    }
    if (!std::all_of(label.begin(), label.end(), IsLabelChar)) return {};
    return std::string(label);
}

// Labels as browsers read them: a page labelled Latin-1 or ASCII is read as
// windows-1252, whose extra characters (curly quotes, the euro) such pages use;
// Shift_JIS and its kin as Microsoft's code page 932, which keeps the
// backslash and tilde where browsers show them; the Chinese and Korean sets as
// their supersets. An empty name reads nothing: the page's bytes stay.
struct Label {
    const char* label;
    const char* name;
};
constexpr Label kLabels[] = {
    {"utf-8", ""},
    {"utf8", ""},
    {"unicode-1-1-utf-8", ""},
    {"x-unicode20utf8", ""},
    {"unicode20utf8", ""},
    {"x-user-defined", ""},
    {"replacement", ""},
    {"iso-8859-1", "CP1252"},
    {"iso8859-1", "CP1252"},
    {"iso_8859-1", "CP1252"},
    {"iso88591", "CP1252"},
    {"latin1", "CP1252"},
    {"l1", "CP1252"},
    {"cp819", "CP1252"},
    {"ibm819", "CP1252"},
    {"csisolatin1", "CP1252"},
    {"iso-ir-100", "CP1252"},
    {"us-ascii", "CP1252"},
    {"ascii", "CP1252"},
    {"ansi_x3.4-1968", "CP1252"},
    {"windows-1252", "CP1252"},
    {"cp1252", "CP1252"},
    {"x-cp1252", "CP1252"},
    {"iso-8859-9", "CP1254"},
    {"latin5", "CP1254"},
    {"windows-1254", "CP1254"},
    {"iso-8859-11", "CP874"},
    {"tis-620", "CP874"},
    {"windows-874", "CP874"},
    {"shift_jis", "CP932"},
    {"shift-jis", "CP932"},
    {"sjis", "CP932"},
    {"x-sjis", "CP932"},
    {"ms_kanji", "CP932"},
    {"csshiftjis", "CP932"},
    {"windows-31j", "CP932"},
    {"ms932", "CP932"},
    {"cp932", "CP932"},
    {"gb2312", "GB18030"},
    {"gbk", "GB18030"},
    {"x-gbk", "GB18030"},
    {"chinese", "GB18030"},
    {"csgb2312", "GB18030"},
    {"cp936", "GB18030"},
    {"windows-936", "GB18030"},
    {"gb18030", "GB18030"},
    {"big5", "BIG5-HKSCS"},
    {"big5-hkscs", "BIG5-HKSCS"},
    {"x-x-big5", "BIG5-HKSCS"},
    {"cn-big5", "BIG5-HKSCS"},
    {"euc-kr", "CP949"},
    {"ks_c_5601-1987", "CP949"},
    {"windows-949", "CP949"},
    {"korean", "CP949"},
    {"iso-8859-8-i", "ISO-8859-8"},
    {"x-mac-roman", "MACINTOSH"},
    {"mac", "MACINTOSH"},
};

// The iconv name of a label; empty when the texts are read as UTF-8.
std::string IconvName(std::string_view charset) {
    const std::string_view label = TrimSpace(charset);
    if (label.empty() || label.size() > kLabelMax) return {};
    // The texts of a wide form come from its body already read as UTF-8.
    if (InetFile::WideCharset(label) != InetFile::WideText::None) return {};
    std::string lower;
    for (char c : label) {
        // Anything else could be read by iconv as more than a name.
        if (!IsLabelChar(c)) return {};
        lower += AsciiToLower(c);
    }
    for (const Label& known : kLabels)
        if (lower == known.label) return known.name;
    return lower;
}

} // namespace

std::string ContentTypeCharset(std::string_view contentType) {
    for (size_t semicolon = contentType.find(';'); semicolon != npos;) {
        const size_t next = contentType.find(';', semicolon + 1);
        const std::string_view parameter = TrimSpace(
            contentType.substr(semicolon + 1, next == npos ? npos : next - semicolon - 1));
        const size_t equals = parameter.find('=');
        const std::string_view name = TrimSpace(parameter.substr(0, equals));
        if (equals != npos && name.size() == 7 &&
            AsciiCompareNoCaseN(name.data(), "charset", 7) == 0)
            return LabelAt(parameter, equals + 1);
        semicolon = next;
    }
    return {};
}

std::string MetaCharset(std::string_view lower) {
    const std::string_view text = lower.substr(0, kCharsetPrescanBytes);
    size_t at = text.find('<');
    while (at != npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            const size_t close = text.find("-->", at + 4);
            if (close == npos) break;
            at = text.find('<', close + 3);
            continue;
        }
        const size_t gt = text.find('>', at);
        if (gt == npos) break;
        if (text.compare(at, 5, "<meta") == 0 && gt > at + 5 &&
            (IsSpace(text[at + 5]) || text[at + 5] == '/')) {
            const std::string_view tag = text.substr(at, gt - at);
            // The scan copy has single quotes only; a charset inside a quoted
            // value counts in a Content-Type meta tag, never in a description.
            const bool contentType =
                tag.find("http-equiv") != npos && tag.find("content-type") != npos;
            for (size_t found = tag.find("charset"); found != npos;
                 found = tag.find("charset", found + 7)) {
                const char before = tag[found - 1];
                if (!IsSpace(before) && before != '/' && before != ';' && before != '\'') continue;
                size_t after = found + 7;
                while (after < tag.size() && IsSpace(tag[after]))
                    ++after;
                if (after >= tag.size() || tag[after] != '=') continue;
                const bool quoted = std::count(tag.begin(), tag.begin() + found, '\'') % 2 == 1;
                if (quoted && !contentType) continue;
                std::string label = LabelAt(tag, after + 1);
                if (!label.empty()) return label;
            }
        }
        at = text.find('<', gt);
    }
    return {};
}

std::string PageCharset(std::string_view contentType, std::string_view body,
                        std::string_view lower) {
    if (body.substr(0, 3) == "\xEF\xBB\xBF") return "utf-8";
    switch (InetFile::WideTextOf({}, body)) {
    case InetFile::WideText::Utf16LE:
        return "utf-16le";
    case InetFile::WideText::Utf16BE:
        return "utf-16be";
    case InetFile::WideText::Utf32LE:
        return "utf-32le";
    case InetFile::WideText::Utf32BE:
        return "utf-32be";
    case InetFile::WideText::None:
        break;
    }
    std::string charset = ContentTypeCharset(contentType);
    if (charset.empty() && !lower.empty()) charset = MetaCharset(lower);
    return charset;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++at;
            continue;
        }
        // How many bytes follow the lead, and the range the first of them must lie in (which
        // rules out overlong forms, surrogates and what lies beyond U+10FFFF).
        size_t follow = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        size_t end = at + 1;
        for (size_t taken = 0; taken < follow && end < text.size(); ++taken, ++end) {
            const auto next = static_cast<unsigned char>(text[end]);
            if (next < (taken == 0 ? low : 0x80) || next > (taken == 0 ? high : 0xBF)) break;
        }
        if (follow != 0 && end - at == follow + 1)
            out.append(text.substr(at, end - at));
        else
            out += kReplacement;
        at = end;
    }
    return out;
}

namespace {

// text read by cd as UTF-8 (not yet checked), U+FFFD for each unit of unit bytes that is no
// character, and for a character cut off at the end.
std::string Converted(iconv_t cd, std::string_view text, size_t unit) {
    // Every text starts in the set's initial state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() + text.size() / 2 + 16, '\0');
    size_t used = 0;
    auto room = [&](size_t needed) {
        if (out.size() - used < needed) out.resize(out.size() * 2 + needed);
    };
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* to = out.data() + used;
        size_t toLeft = out.size() - used;
        const size_t result = iconv(cd, &in, &inLeft, &to, &toLeft);
        const int error = errno;
        used = out.size() - toLeft;
        if (result != static_cast<size_t>(-1)) break;
        if (error == E2BIG) {
            room(out.size());
            continue;
        }
        room(3);
        std::memcpy(out.data() + used, kReplacement, 3);
        used += 3;
        if (error != EILSEQ) break;
        const size_t skip = std::min(unit, inLeft);
        in += skip;
        inLeft -= skip;
    }
    // A set that shifts between states may owe the bytes of its last one.
    for (;;) {
        char* to = out.data() + used;
        size_t toLeft = out.size() - used;
        const size_t result = iconv(cd, nullptr, nullptr, &to, &toLeft);
        used = out.size() - toLeft;
        if (result != static_cast<size_t>(-1) || errno != E2BIG) break;
        room(out.size());
    }
    out.resize(used);
    return out;
}

} // namespace

bool WideBodyAsUtf8(std::string_view mediaType, std::string_view body, std::string& utf8) {
    using Wide = InetFile::WideText;
    struct Form {
        Wide form;
        const char* name;
        std::string_view mark;
        size_t unit;
    };
    using namespace std::string_view_literals;
    static constexpr Form kForms[] = {
        {Wide::Utf16LE, "UTF-16LE", "\xFF\xFE"sv, 2},
        {Wide::Utf16BE, "UTF-16BE", "\xFE\xFF"sv, 2},
        {Wide::Utf32LE, "UTF-32LE", "\xFF\xFE\x00\x00"sv, 4},
        {Wide::Utf32BE, "UTF-32BE", "\x00\x00\xFE\xFF"sv, 4},
    };
    const Wide form = InetFile::WideTextOf(mediaType, body);
    for (const Form& known : kForms) {
        if (known.form != form) continue;
        const iconv_t cd = iconv_open("UTF-8", known.name);
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        if (body.substr(0, known.mark.size()) == known.mark) body.remove_prefix(known.mark.size());
        utf8 = ValidUtf8(Converted(cd, body, known.unit));
        iconv_close(cd);
        std::replace(utf8.begin(), utf8.end(), '\0', ' ');
        return true;
    }
    return false;
}

CharsetDecoder::~CharsetDecoder() {
    Close();
}

void CharsetDecoder::Close() {
    if (handle) iconv_close(static_cast<iconv_t>(handle));
    handle = nullptr;
}

bool CharsetDecoder::Open(std::string_view charset) {
    Close();
    opened = true;
    const std::string name = IconvName(charset);
    if (name.empty()) return false;
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    handle = cd;
    return true;
}

std::string CharsetDecoder::ToUtf8(std::string_view text) {
    if (!opened) return std::string(text);
    // What iconv writes is checked too: some sets it reads give more than UTF-8 holds.
    if (!handle) return ValidUtf8(text);
    return ValidUtf8(Converted(static_cast<iconv_t>(handle), text, 1));
}

bool ParseTitleIn(CharsetDecoder& decoder, const char* body, const char* lower, String& title) {
    String found;
    if (!ParseTitle(body, lower, found)) return false;
    title.SetPacked(
        DecodeCharacterReferences(decoder.ToUtf8(found.GetString() ? found.GetString() : "")));
    return true;
}

bool ParseMetaTagsIn(CharsetDecoder& decoder, const char* body, const char* lower, FileNode* page) {
    if (!page) return ParseMetaTags(body, lower, page);
    // Read into a list of their own: the page may hold tags of an earlier
    // run, already converted.
    FileNode found("");
    const bool ran = ParseMetaTags(body, lower, &found);
    auto read = [&](const char* text) {
        return DecodeCharacterReferences(decoder.ToUtf8(text ? text : ""));
    };
    for (Node* n = found.MetaTags().head; n; n = n->next) {
        const auto* meta = static_cast<MetaInfo*>(n);
        const std::string name = read(meta->GetName());
        const std::string value = read(meta->value.GetString());
        page->EditMetaTags().AddNode(new MetaInfo(name.c_str(), value.c_str()), kAddSortedNoCase);
    }
    return ran;
}
