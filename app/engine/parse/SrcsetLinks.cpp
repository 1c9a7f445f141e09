// SrcsetLinks: splits srcset into its candidates as a browser does, keeping each URL's position.
#include "app/engine/parse/SrcsetLinks.h"

#include "app/engine/parse/LinkValue.h"
#include "app/engine/parse/StartTags.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A candidate is a URL (a run without white space, so it may hold commas)
// and, unless the URL itself ends in a comma, descriptors up to the next
// comma outside parentheses.
void SrcsetCandidates(const char* body, size_t at, size_t end, LinkScanSink& sink) {
    for (;;) {
        while (at < end && (IsSpace(body[at]) || body[at] == ','))
            ++at;
        if (at >= end) return;
        const size_t urlStart = at;
        while (at < end && !IsSpace(body[at]))
            ++at;
        size_t urlEnd = at;
        if (body[urlEnd - 1] == ',') {
            while (urlEnd > urlStart && body[urlEnd - 1] == ',')
                --urlEnd;
        } else {
            bool inParentheses = false;
            for (; at < end; ++at) {
                const char c = body[at];
                if (c == '(') {
                    inParentheses = true;
                } else if (c == ')') {
                    inParentheses = false;
                } else if (c == ',' && !inParentheses) {
                    ++at;
                    break;
                }
            }
        }
        HandOnLinkValue(sink, body, urlStart, urlEnd);
    }
}

} // namespace

void ScanSrcsetLinks(const char* body, const char* lower, long length, bool missingquotes,
                     LinkScanSink& sink) {
    if (!body || !lower || length <= 0) return;
    StartTags tags(body, std::string_view(lower, static_cast<size_t>(length)));
    while (tags.Next()) {
        const std::string_view tag = tags.Name();
        const bool responsive = tag == "img" || tag == "source";
        for (const TagAttribute& attribute : tags.Attributes()) {
            if (!attribute.hasValue || (!attribute.quoted && !missingquotes)) continue;
            if (responsive && attribute.name == "srcset")
                SrcsetCandidates(body, attribute.valueStart, attribute.valueEnd, sink);
            else if (IsMediaLink(tag, attribute.name))
                HandOnLinkValue(sink, body, attribute.valueStart, attribute.valueEnd);
        }
    }
}
