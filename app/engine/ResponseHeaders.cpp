// ResponseHeaders: parsing a raw header block into name and value pairs stored back to back.
#include "app/engine/ResponseHeaders.h"

#include "core/Ascii.h"

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool IsStatusLine(std::string_view line) {
    return line.size() >= 5 && line.substr(0, 5) == "HTTP/";
}

} // namespace

ResponseHeaders::Header ResponseHeaders::Iterator::operator*() const {
    std::string_view rest(*block);
    rest.remove_prefix(at);
    const size_t nameEnd = rest.find('\0');
    std::string_view name = rest.substr(0, nameEnd);
    rest.remove_prefix(nameEnd + 1);
    return {name, rest.substr(0, rest.find('\0'))};
}

ResponseHeaders::Iterator& ResponseHeaders::Iterator::operator++() {
    const size_t nameEnd = block->find('\0', at);
    at = block->find('\0', nameEnd + 1) + 1;
    return *this;
}

void ResponseHeaders::Assign(std::string_view raw) {
    Clear();
    // A followed redirect leaves its own response ahead of the last one.
    for (size_t at = 0; at < raw.size();) {
        size_t end = raw.find('\n', at);
        if (end == std::string_view::npos) end = raw.size();
        std::string_view line = raw.substr(at, end - at);
        at = end + 1;
        if (IsStatusLine(line)) {
            Clear();
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        Append(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
    }
    block.shrink_to_fit();
}

void ResponseHeaders::Append(std::string_view name, std::string_view value) {
    for (std::string_view part : {name, value}) {
        for (char c : part)
            if (c != '\0') block += c;
        block += '\0';
    }
    ++count;
}

void ResponseHeaders::Clear() {
    block.clear();
    count = 0;
}

std::string_view ResponseHeaders::Find(std::string_view name) const {
    for (const auto& [key, value] : *this)
        if (key.size() == name.size() &&
            AsciiCompareNoCaseN(key.data(), name.data(), key.size()) == 0)
            return value;
    return {};
}
