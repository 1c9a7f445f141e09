// HtmlText: escaping and link safety for report cells.
#include "app/reports/HtmlText.h"

#include "core/Ascii.h"

std::string EscapeHtml(const char* text) {
    return EscapeHtml(std::string(text ? text : ""));
}

bool IsLinkableUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const std::string prefix = scheme;
        if (url.size() > prefix.size() &&
            AsciiCompareNoCaseN(url.c_str(), prefix.c_str(), prefix.size()) == 0)
            return true;
    }
    return false;
}

std::string HtmlLink(const std::string& target, const std::string& text) {
    if (!IsLinkableUrl(target)) return EscapeHtml(text);
    return "<a href='" + EscapeHtml(target) + "'>" + EscapeHtml(text) + "</a>";
}
