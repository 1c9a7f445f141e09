// JsonText: JSON escaping over text made valid UTF-8 first.
#include "app/reports/JsonText.h"

#include "app/engine/parse/PageCharset.h"

#include <cstdio>

std::string JsonString(std::string_view text) {
    const std::string valid = ValidUtf8(text);
    std::string out = "\"";
    out.reserve(valid.size() + 2);
    for (char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

JsonMember JsonText(std::string key, std::string text) {
    return {std::move(key), std::move(text), 0, false};
}

JsonMember JsonNumber(std::string key, std::int64_t number) {
    return {std::move(key), "", number, true};
}

std::string JsonLine(const std::vector<JsonMember>& members) {
    std::string line = "{";
    for (const JsonMember& member : members) {
        if (line.size() > 1) line += ',';
        line += JsonString(member.key) + ':';
        line += member.isNumber ? std::to_string(member.number) : JsonString(member.text);
    }
    return line + "}\n";
}
