// ConnectionString: parsing, quoting and the masking of passwords.
#include "odbc/ConnectionString.h"

#include "core/Ascii.h"

#include <algorithm>

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

constexpr const char* kHidden = "***";

} // namespace

bool ParseConnectionString(std::string_view text, std::vector<ConnectionAttribute>& attributes) {
    attributes.clear();
    size_t at = 0;
    while (at < text.size()) {
        const size_t equals = text.find('=', at);
        const size_t semicolon = text.find(';', at);
        if (equals == std::string_view::npos || semicolon < equals) {
            // Only blanks may stand between two semicolons or after the last.
            const size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
            if (!Trimmed(text.substr(at, end - at)).empty()) return false;
            at = end + 1;
            continue;
        }
        ConnectionAttribute attribute;
        attribute.name = std::string(Trimmed(text.substr(at, equals - at)));
        if (attribute.name.empty()) return false;
        size_t value = equals + 1;
        while (value < text.size() && text[value] == ' ')
            ++value;
        if (value < text.size() && text[value] == '{') {
            size_t p = value + 1;
            for (;; ++p) {
                if (p >= text.size()) return false;
                if (text[p] != '}') {
                    attribute.value += text[p];
                } else if (p + 1 < text.size() && text[p + 1] == '}') {
                    attribute.value += '}';
                    ++p;
                } else {
                    break;
                }
            }
            at = p + 1;
            // After the closing brace only blanks until the semicolon.
            const size_t end = std::min(text.find(';', at), text.size());
            if (!Trimmed(text.substr(at, end - at)).empty()) return false;
            at = end + 1;
        } else {
            const size_t end = std::min(text.find(';', value), text.size());
            attribute.value = std::string(Trimmed(text.substr(value, end - value)));
            at = end + 1;
        }
        attributes.push_back(std::move(attribute));
    }
    return true;
}

bool IsSecretAttribute(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        c = AsciiToLower(c);
    return lower == "pwd" || lower.find("password") != std::string::npos;
}

std::string ConnectionAttributeText(std::string_view name, std::string_view value) {
    bool plain = !value.empty() && value.front() != ' ' && value.back() != ' ';
    for (char c : value)
        plain &= c != ';' && c != '{' && c != '}' && c != '=' && c != '\0';
    std::string out = std::string(name) + "=";
    if (plain) return out + std::string(value);
    out += '{';
    for (char c : value) {
        if (c == '}') out += '}';
        out += c;
    }
    return out + '}';
}

std::string ConnectionStringForDisplay(std::string_view text) {
    std::vector<ConnectionAttribute> attributes;
    if (!ParseConnectionString(text, attributes))
        return "(a connection string that does not parse)";
    std::string out;
    for (const ConnectionAttribute& attribute : attributes) {
        if (!out.empty()) out += ';';
        out += IsSecretAttribute(attribute.name)
                   ? attribute.name + "=" + kHidden
                   : ConnectionAttributeText(attribute.name, attribute.value);
    }
    return out;
}

std::string HideSecrets(std::string_view text, std::string_view connectionString) {
    std::string out(text);
    std::vector<ConnectionAttribute> attributes;
    if (!ParseConnectionString(connectionString, attributes)) {
        // Without knowing where a secret ends, no part of the string may show.
        const std::string whole(connectionString);
        for (size_t at; !whole.empty() && (at = out.find(whole)) != std::string::npos;)
            out.replace(at, whole.size(), kHidden);
        return out;
    }
    for (const ConnectionAttribute& attribute : attributes) {
        if (!IsSecretAttribute(attribute.name) || attribute.value.empty()) continue;
        for (size_t at; (at = out.find(attribute.value)) != std::string::npos;)
            out.replace(at, attribute.value.size(), kHidden);
    }
    return out;
}
