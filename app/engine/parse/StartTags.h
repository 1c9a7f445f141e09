// StartTags: walks a page's start tags and their attributes the way a browser reads markup.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// One attribute of a start tag. The value is body[valueStart, valueEnd), its
// quotes left out.
struct TagAttribute {
    std::string_view name; // lower case
    size_t valueStart = 0;
    size_t valueEnd = 0;
    bool hasValue = false;
    bool quoted = false;
};

// Whether an attribute of a tag names media the element shows or plays: the src of video,
// audio, source, track and embed, an object's data and a video's poster.
bool IsMediaLink(std::string_view tag, std::string_view attribute);

// The start tags of a page in order. Comments, end tags and declarations are
// passed over, and so is the text of script, style, textarea and title
// elements, whose "<" opens no tag. Unlike the marker passes, a quoted value
// may hold ">" and an attribute is known by its whole name, so "data-srcset"
// is not "srcset".
class StartTags {
public:
    // lower is the page's scan copy (MakeScanCopy); quotes are told apart in body.
    StartTags(const char* body, std::string_view lower) : body(body), lower(lower) {}

    // Moves to the next start tag; false at the end of the page or where a
    // tag or a quoted value runs to the end unclosed.
    bool Next();

    std::string_view Name() const { return name; }
    const std::vector<TagAttribute>& Attributes() const { return attributes; }
    // The text of a script, style, textarea or title element, up to its end
    // tag or the end of the page; empty for other elements.
    size_t TextStart() const { return textStart; }
    size_t TextEnd() const { return textEnd; }

private:
    bool ReadAttributes(size_t& at);

    const char* body;
    std::string_view lower;
    size_t next = 0;
    std::string_view name;
    std::vector<TagAttribute> attributes;
    size_t textStart = 0;
    size_t textEnd = 0;
};
