// StartTags: a small tokenizer of start tags, enough to find attributes by name.
#include "app/engine/parse/StartTags.h"

#include <cstring>

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// Elements whose text is not markup, so a "<" in it opens no tag.
bool HoldsText(std::string_view name) {
    return name == "script" || name == "style" || name == "textarea" || name == "title";
}

} // namespace

bool IsMediaLink(std::string_view tag, std::string_view attribute) {
    if (attribute == "src")
        return tag == "video" || tag == "audio" || tag == "source" || tag == "track" ||
               tag == "embed";
    return (attribute == "data" && tag == "object") || (attribute == "poster" && tag == "video");
}

// Expects at just behind the tag's name. True leaves it just behind the closing ">", where Next
// goes on. False means the page ended inside the tag or a quoted value; attributes may then hold
// those read so far.
bool StartTags::ReadAttributes(size_t& at) {
    const size_t size = lower.size();
    attributes.clear();
    for (;;) {
        while (at < size && (IsSpace(lower[at]) || lower[at] == '/'))
            ++at;
        if (at >= size) return false;
        if (lower[at] == '>') {
            ++at;
            return true;
        }
        TagAttribute attribute;
        // The first character goes into the name whatever it is, so a stray "=" cannot stall the
        // loop: "<a =b>" gives an attribute named "=b".
        const size_t nameStart = at++;
        while (at < size && !IsSpace(lower[at]) && lower[at] != '/' && lower[at] != '>' &&
               lower[at] != '=')
            ++at;
        attribute.name = lower.substr(nameStart, at - nameStart);
        // Looks past white space without moving at, so "src = x" is one attribute with a value,
        // while "alt src=x" is two, the first without one.
        size_t after = at;
        while (after < size && IsSpace(lower[after]))
            ++after;
        if (after < size && lower[after] == '=') {
            at = after + 1;
            while (at < size && IsSpace(lower[at]))
                ++at;
            attribute.hasValue = true;
            // Only a quote of the opening kind closes the value, so "it's.jpg" in double quotes
            // stays whole. Offsets count alike in body and lower.
            if (at < size && (body[at] == '"' || body[at] == '\'')) {
                const void* close = std::memchr(body + at + 1, body[at], size - at - 1);
                if (!close) return false;
                attribute.quoted = true;
                attribute.valueStart = at + 1;
                attribute.valueEnd = static_cast<size_t>(static_cast<const char*>(close) - body);
                at = attribute.valueEnd + 1;
            } else {
                attribute.valueStart = at;
                while (at < size && !IsSpace(lower[at]) && lower[at] != '>')
                    ++at;
                attribute.valueEnd = at;
            }
        }
        attributes.push_back(attribute);
    }
}

bool StartTags::Next() {
    const size_t size = lower.size();
    while (next < size) {
        const size_t open = lower.find('<', next);
        if (open == npos || open + 1 >= size) break;
        size_t at = open + 1;
        const char first = lower[at];
        if (lower.compare(at, 3, "!--") == 0) {
            const size_t close = lower.find("-->", at + 3);
            if (close == npos) break;
            next = close + 3;
            continue;
        }
        if (first == '!' || first == '?' || first == '/') {
            const size_t close = lower.find('>', at);
            if (close == npos) break;
            next = close + 1;
            continue;
        }
        if (!IsLetter(first)) {
            // The search goes on from this character, not behind it, since it may itself be a "<",
            // as in "<<b>".
            next = at;
            continue;
        }
        while (at < size && !IsSpace(lower[at]) && lower[at] != '/' && lower[at] != '>')
            ++at;
        name = lower.substr(open + 1, at - open - 1);
        if (!ReadAttributes(at)) break;
        textStart = textEnd = at;
        next = at;
        if (HoldsText(name)) {
            // The longest name HoldsText accepts is "textarea", so "</" and the name take at most
            // 10 of the 16 bytes.
            char closer[16] = "</";
            std::memcpy(closer + 2, name.data(), name.size());
            const size_t close = lower.find(std::string_view(closer, name.size() + 2), at);
            textEnd = close == npos ? size : close;
            // Stops in front of the end tag, which the following call passes over like any other.
            // Without an end tag the text takes the rest of the page, and this is the last tag.
            next = textEnd;
        }
        return true;
    }
    // Keeps later calls returning false after a cut-off tag or comment.
    next = size;
    return false;
}
