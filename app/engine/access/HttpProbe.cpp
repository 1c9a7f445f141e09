// HttpProbe: fetches one URL for the HTTP tools and turns the answer into the text they show.
#include "app/engine/access/HttpProbe.h"

#include "app/engine/parse/HtmlScan.h"
#include "core/String.h"
#include "inet/InetFile.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Text(const String& text) {
    const char* bytes = text.GetString();
    return bytes ? bytes : "";
}

std::string StatusLine(long status) {
    String text;
    InetFile::GetHTTPStatusString(status, text);
    return std::to_string(status) + " " + Text(text);
}

} // namespace

bool LooksLikeUrl(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin(), text.begin() + colon, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::string ServerLine(std::string_view rawHeaders) {
    const size_t start = rawHeaders.find("Server: ");
    if (start == std::string_view::npos) return {};
    const size_t end = rawHeaders.find('\n', start);
    if (end == std::string_view::npos) return {};
    return std::string(rawHeaders.substr(start, end - start));
}

std::string HeadSection(std::string_view body) {
    std::string lower(body);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t start = lower.find("<head>");
    if (start == std::string::npos) return {};
    const size_t end = lower.find("</head>", start);
    if (end == std::string::npos) return {};
    return std::string(body.substr(start, end + 7 - start));
}

std::string PageText(std::string_view body) {
    std::string text(body);
    StripHTML(text);
    return text;
}

std::string RunHttpProbe(HttpProbeKind kind, const std::string& url,
                         const std::atomic<bool>* abort) {
    if (!LooksLikeUrl(url)) return "Invalid URL";
    InetFile client(nullptr, InetFile::kDefaultBufferSize);
    client.abortFlag = abort;
    switch (kind) {
    case HttpProbeKind::ResponseHeaders:
        client.GetBinaryFile(url.c_str(), false, 0, 0);
        return Text(client.rawHeaders);
    case HttpProbeKind::ServerInfo:
        client.GetBinaryFile(url.c_str(), false, 0, 0);
        if (client.status != 200) return StatusLine(client.status);
        return "IP Address: " + Text(client.serverAddress) + "\r\n" +
               ServerLine(Text(client.rawHeaders)) + "\n";
    case HttpProbeKind::MetaTags:
    case HttpProbeKind::PageText: {
        client.GetTextFile(url.c_str(), true, 0, 0);
        if (client.status != 200) return StatusLine(client.status);
        const std::string_view body(client.data ? client.data : "",
                                    client.data ? static_cast<size_t>(client.length) : 0);
        std::string result = kind == HttpProbeKind::MetaTags ? HeadSection(body) : PageText(body);
        return result.empty() ? kNoHtmlHeader : result;
    }
    }
    return {};
}
