// CssLinks: one left-to-right walk over style sheet text that steps over comments and strings.
#include "app/engine/parse/CssLinks.h"

#include "app/engine/parse/LinkValue.h"
#include "app/engine/parse/StartTags.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <cstring>
#include <string_view>

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Letters, digits, "-", "_" and any byte of a UTF-8 sequence continue a CSS name.
bool IsNameByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '_' || u >= 0x80;
}

// The closing quote of the string that opens at body[open], backslash escapes
// stepped over; npos when a line break or the end of the text comes first,
// which ends the string unclosed, with stop where it ended.
size_t StringEnd(const char* body, size_t open, size_t to, size_t& stop) {
    const char quote = body[open];
    for (size_t at = open + 1; at < to; ++at) {
        const char c = body[at];
        if (c == '\\') {
            ++at;
        } else if (c == quote) {
            stop = at + 1;
            return at;
        } else if (c == '\n' || c == '\r' || c == '\f') {
            stop = at;
            return npos;
        }
    }
    stop = to;
    return npos;
}

class StyleText {
public:
    StyleText(const char* body, std::string_view lower, size_t to, LinkScanSink& sink)
        : body(body), lower(lower.substr(0, to)), to(to), sink(sink) {}

    void Scan(size_t from) { Walk(from, from, 0); }

private:
    // Walks the text from at. Within an image-set() (depth 1 and more), a string of its own
    // names an image, one deeper in does not (type("image/avif")), and the walk ends after
    // its ")".
    size_t Walk(size_t from, size_t at, int depth) {
        while (at < to) {
            const char c = body[at];
            if (c == '/' && at + 1 < to && body[at + 1] == '*') {
                const size_t close = lower.find("*/", at + 2);
                at = close == npos ? to : close + 2;
            } else if (c == '"' || c == '\'') {
                size_t stop = at;
                const size_t close = StringEnd(body, at, to, stop);
                if (close != npos && depth == 1) HandOnLinkValue(sink, body, at + 1, close);
                at = stop;
            } else if (lower[at] == 'u' && lower.compare(at, 4, "url(") == 0 &&
                       StartsName(from, at, 0)) {
                at = Url(at + 4);
            } else if (depth == 0 && lower[at] == 'i' && lower.compare(at, 10, "image-set(") == 0 &&
                       (StartsName(from, at, 0) || StartsName(from, at, 8))) {
                at = Walk(from, at + 10, 1);
            } else if (depth == 0 && c == '@' && lower.compare(at, 7, "@import") == 0 &&
                       (at + 7 >= to || !IsNameByte(body[at + 7]))) {
                at = Import(at + 7);
            } else {
                if (depth > 0 && c == '(') ++depth;
                if (depth > 0 && c == ')' && --depth == 0) return at + 1;
                ++at;
            }
        }
        return to;
    }

    // Whether a name starts at at, or prefixed bytes before it with the "-webkit-" of older
    // browsers.
    bool StartsName(size_t from, size_t at, size_t prefixed) const {
        if (prefixed > 0) {
            if (at < from + prefixed || lower.compare(at - prefixed, prefixed, "-webkit-") != 0)
                return false;
            at -= prefixed;
        }
        return at == from || !IsNameByte(body[at - 1]);
    }

    size_t SkipSpace(size_t at) const {
        while (at < to && IsSpace(body[at]))
            ++at;
        return at;
    }

    // After "url(": a quoted value is the string; an unquoted one runs to
    // ")" and holds no white space, quote or "(" (else it is no URL at all).
    size_t Url(size_t at) {
        at = SkipSpace(at);
        if (at >= to) return to;
        if (body[at] == '"' || body[at] == '\'') {
            size_t stop = at;
            const size_t close = StringEnd(body, at, to, stop);
            if (close != npos) HandOnLinkValue(sink, body, at + 1, close);
            return stop;
        }
        const void* found = std::memchr(body + at, ')', to - at);
        if (!found) return to;
        const size_t close = static_cast<size_t>(static_cast<const char*>(found) - body);
        size_t end = close;
        while (end > at && IsSpace(body[end - 1]))
            --end;
        for (size_t i = at; i < end; ++i) {
            const char c = body[i];
            if (IsSpace(c) || c == '"' || c == '\'' || c == '(') return close + 1;
        }
        HandOnLinkValue(sink, body, at, end);
        return close + 1;
    }

    // After "@import": a quoted name; "url(" is left to the walk.
    size_t Import(size_t at) {
        at = SkipSpace(at);
        if (at >= to || (body[at] != '"' && body[at] != '\'')) return at;
        size_t stop = at;
        const size_t close = StringEnd(body, at, to, stop);
        if (close != npos) HandOnLinkValue(sink, body, at + 1, close);
        return stop;
    }

    const char* body;
    std::string_view lower;
    size_t to;
    LinkScanSink& sink;
};

} // namespace

void ScanStyleText(const char* body, const char* lower, size_t from, size_t to,
                   LinkScanSink& sink) {
    if (!body || !lower || from >= to) return;
    StyleText(body, std::string_view(lower, to), to, sink).Scan(from);
}

void ScanStyleLinks(const char* body, const char* lower, long length, bool missingquotes,
                    LinkScanSink& sink) {
    if (!body || !lower || length <= 0) return;
    StartTags tags(body, std::string_view(lower, static_cast<size_t>(length)));
    while (tags.Next()) {
        if (tags.Name() == "style")
            ScanStyleText(body, lower, tags.TextStart(), tags.TextEnd(), sink);
        for (const TagAttribute& attribute : tags.Attributes()) {
            if (attribute.name != "style" || !attribute.hasValue) continue;
            if (!attribute.quoted && !missingquotes) continue;
            ScanStyleText(body, lower, attribute.valueStart, attribute.valueEnd, sink);
        }
    }
}

bool IsStyleSheet(const char* url, const char* contentType) {
    if (contentType && AsciiCompareNoCaseN(contentType, "text/css", 8) == 0) return true;
    String extension;
    return url && InetFile::GetFilenameExt(url, extension) && extension.GetString() &&
           AsciiCompareNoCase(extension.GetString(), ".css") == 0;
}
