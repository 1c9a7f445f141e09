// ResponseHeaders: parsing a raw header block into name and value pairs stored back to back.
#include "app/engine/ResponseHeaders.h"

#include "core/Ascii.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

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

// Names most servers send, each stored as the byte of its place here (1 on). Spelled exactly:
// another spelling is kept as its own bytes.
constexpr std::string_view kCommonNames[] = {
    "Server",
    "Date",
    "Content-Type",
    "Content-Length",
    "Last-Modified",
    "Connection",
    "ETag",
    "Accept-Ranges",
    "Cache-Control",
    "Expires",
    "Vary",
    "Keep-Alive",
    "Location",
    "Content-Encoding",
    "Transfer-Encoding",
    "Set-Cookie",
    "X-Powered-By",
    "Age",
    "Pragma",
    "server",
    "date",
    "content-type",
    "content-length",
    "last-modified",
    "etag",
    "cache-control",
    "vary",
    "accept-ranges",
    "expires",
    "age",
};
constexpr size_t kCodes = std::size(kCommonNames);
static_assert(kCodes < 0x1F);
// Ahead of a name whose first byte could be read as a code.
constexpr char kLiteral = 0x1F;

bool IsCode(char c) {
    return c > 0 && c <= static_cast<char>(kCodes);
}

// The name at at, and where its value starts.
std::pair<std::string_view, size_t> NameAt(const char* block, size_t at) {
    if (IsCode(block[at])) return {kCommonNames[block[at] - 1], at + 1};
    if (block[at] == kLiteral) ++at;
    std::string_view name(block + at);
    return {name, at + name.size() + 1};
}

} // namespace

ResponseHeaders::Header ResponseHeaders::Iterator::operator*() const {
    const auto [name, valueAt] = NameAt(block, at);
    return {name, std::string_view(block + valueAt)};
}

ResponseHeaders::Iterator& ResponseHeaders::Iterator::operator++() {
    const size_t valueAt = NameAt(block, at).second;
    at = valueAt + std::char_traits<char>::length(block + valueAt) + 1;
    return *this;
}

void ResponseHeaders::Encode(std::string& out, std::string_view name, std::string_view value) {
    const auto* known = std::find(std::begin(kCommonNames), std::end(kCommonNames), name);
    if (known != std::end(kCommonNames)) {
        out += static_cast<char>(known - std::begin(kCommonNames) + 1);
    } else {
        std::string kept;
        for (char c : name)
            if (c != '\0') kept += c;
        if (!kept.empty() && (IsCode(kept.front()) || kept.front() == kLiteral)) out += kLiteral;
        out += kept;
        out += '\0';
    }
    for (char c : value)
        if (c != '\0') out += c;
    out += '\0';
}

void ResponseHeaders::Keep(const std::string& encoded, long headers) {
    size = static_cast<uint32_t>(encoded.size());
    count = static_cast<uint32_t>(headers);
    block.reset();
    if (size == 0) return;
    block = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(block.get(), encoded.data(), size);
}

void ResponseHeaders::Assign(std::string_view raw) {
    std::string encoded;
    long headers = 0;
    // A followed redirect leaves its own response ahead of the last one.
    for (size_t at = 0; at < raw.size();) {
        size_t end = raw.find('\n', at);
        if (end == std::string_view::npos) end = raw.size();
        std::string_view line = raw.substr(at, end - at);
        at = end + 1;
        if (IsStatusLine(line)) {
            encoded.clear();
            headers = 0;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        Encode(encoded, Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
        ++headers;
    }
    Keep(encoded, headers);
}

void ResponseHeaders::Append(std::string_view name, std::string_view value) {
    std::string encoded(block.get(), size);
    Encode(encoded, name, value);
    Keep(encoded, count + 1);
}

void ResponseHeaders::Clear() {
    block.reset();
    size = count = 0;
}

std::string_view ResponseHeaders::Find(std::string_view name) const {
    for (const auto& [key, value] : *this)
        if (key.size() == name.size() &&
            AsciiCompareNoCaseN(key.data(), name.data(), key.size()) == 0)
            return value;
    return {};
}
