// Escaping, line reading and attribute splitting for the element files.
#include "app/persist/XmlAttributes.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Replacement {
    const char* from;
    const char* to;
};

// Order matters: "&" first on the way out and "&amp;" first on the way back,
// exactly as the files have always been written and read.
constexpr Replacement kEscapes[] = {
    {"&", "&amp;"}, {"<", "&lt;"},  {">", "&gt;"},  {"\"", "&#34;"}, {"'", "&#39;"},
    {"*", "&#42;"}, {"%", "&#37;"}, {" ", "&#32;"}, {"/", "&#47;"},
};

void ReplaceAll(std::string& text, const char* from, const char* to) {
    size_t fromLength = std::strlen(from);
    size_t toLength = std::strlen(to);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + toLength))
        text.replace(at, fromLength, to);
}

} // namespace

String EscapeValue(const char* text) {
    std::string result = text ? text : "";
    for (const auto& r : kEscapes)
        ReplaceAll(result, r.from, r.to);
    std::erase_if(result, [](char c) { return c == '\r' || c == '\n'; });
    return String(result.c_str());
}

String UnescapeValue(const char* text) {
    std::string result = text ? text : "";
    for (const auto& r : kEscapes)
        ReplaceAll(result, r.to, r.from);
    return String(result.c_str());
}

bool ReadElementLine(File& file, String& line) {
    bool ok = file.ReadFullLine();
    line = file.line;
    line.TrimLeft();
    line.TrimRight();
    return ok;
}

bool StartsWith(const char* line, const char* tag) {
    if (!line || !tag) return false;
    return std::strncmp(line, tag, std::strlen(tag)) == 0;
}

void ForEachAttribute(const char* line, const char* tag, const AttributeHandler& handler,
                      const char* separators) {
    if (!line || !tag) return;
    size_t tagLength = std::strlen(tag);
    if (std::strlen(line) < tagLength) return;
    std::string rest(line + tagLength);
    size_t at = 0;
    for (;;) {
        at = rest.find_first_not_of(separators, at);
        if (at == std::string::npos) return;
        size_t end = rest.find_first_of(separators, at);
        if (end == std::string::npos) end = rest.size();
        std::string token = rest.substr(at, end - at);
        at = end;
        size_t equals = token.find('=');
        if (equals == std::string::npos) return;
        std::string name = token.substr(0, equals);
        // The value sits between "='" and the token's closing quote.
        size_t valueStart = equals + 2;
        std::string value;
        if (token.size() > valueStart)
            value = token.substr(valueStart, token.size() - 1 - valueStart);
        handler(name.c_str(), value.c_str());
    }
}

long AttributeNumber(const char* value) {
    if (!value) return 0;
    return std::strtol(value, nullptr, 10);
}
