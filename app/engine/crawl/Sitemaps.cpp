// Sitemaps read without an XML library: a tolerant scan for <loc>, gzip inflated with a bound, and
// the URLs handed to link processing within the site's scope.
#include "app/engine/crawl/Sitemaps.h"
#include "app/engine/parse/CharacterReferences.h"

#include "app/engine/model/EngineText.h"
#include "app/engine/model/FileNode.h"
#include "app/engine/model/WebSite.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>

using namespace engine_text;

namespace sitemaps {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";
// A <loc> longer than this is no URL anyone can fetch.
constexpr size_t kMaxUrlBytes = 64 * 1024;

std::string_view Trim(std::string_view text) {
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// XML's five named escapes and character references; anything else stays as written.
void AppendDecoded(std::string& out, std::string_view text) {
    static constexpr struct {
        std::string_view name;
        char value;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    size_t at = 0;
    while (at < text.size()) {
        const size_t amp = text.find('&', at);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(at, amp - at));
        at = amp + 1;
        const size_t semi = text.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 10) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(amp + 1, semi - amp - 1);
        bool done = false;
        for (const auto& named : kNamed) {
            if (name == named.name) {
                out += named.value;
                done = true;
            }
        }
        if (!done && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (!digits.empty() && end && *end == '\0' && code > 0 && code <= 0x10FFFF) {
                AppendUtf8(out, static_cast<char32_t>(code));
                done = true;
            }
        }
        if (done) {
            at = semi + 1;
        } else {
            out += '&';
        }
    }
    out.append(text.substr(std::min(at, text.size())));
}

std::string_view LocalName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The ">" that ends the tag whose name ends at from, quoted attribute values stepped over.
size_t TagEnd(std::string_view text, size_t from) {
    char quote = 0;
    for (size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string_view::npos;
}

// Where a markup declaration, processing instruction, comment or CDATA section that starts at lt
// ends (past its last byte), or npos when it runs to the end of the body.
size_t SkipSpecial(std::string_view text, size_t lt) {
    auto past = [&](std::string_view closing, size_t from) {
        const size_t end = text.find(closing, from);
        return end == std::string_view::npos ? end : end + closing.size();
    };
    if (text.substr(lt, 4) == "<!--") return past("-->", lt + 4);
    if (text.substr(lt, 9) == "<![CDATA[") return past("]]>", lt + 9);
    if (text.substr(lt, 2) == "<?") return past("?>", lt + 2);
    // A document type declaration may carry an internal subset in brackets; its entities are
    // never expanded here.
    const size_t close = text.find('>', lt);
    const size_t bracket = text.find('[', lt);
    if (bracket != std::string_view::npos && bracket < close) return past("]>", bracket);
    return close == std::string_view::npos ? close : close + 1;
}

// The text of an element whose start tag ended just before at: character data decoded, CDATA
// sections as written, comments left out. at moves to the "<" that ends it.
std::string ElementText(std::string_view text, size_t& at) {
    std::string out;
    for (;;) {
        const size_t lt = text.find('<', at);
        AppendDecoded(out,
                      text.substr(at, lt == std::string_view::npos ? text.size() - at : lt - at));
        if (lt == std::string_view::npos) {
            at = text.size();
            return out;
        }
        if (text.substr(lt, 9) == "<![CDATA[") {
            const size_t end = text.find("]]>", lt + 9);
            out.append(text.substr(lt + 9, end == std::string_view::npos ? std::string_view::npos
                                                                         : end - lt - 9));
            at = end == std::string_view::npos ? text.size() : end + 3;
        } else if (text.substr(lt, 4) == "<!--") {
            const size_t end = text.find("-->", lt + 4);
            at = end == std::string_view::npos ? text.size() : end + 3;
        } else {
            at = lt;
            return out;
        }
        if (out.size() > kMaxUrlBytes) return out;
    }
}

void AddUrl(Listing& listing, std::string_view url) {
    url = Trim(url);
    if (url.empty() || url.size() > kMaxUrlBytes) return;
    listing.urls.emplace_back(url);
}

Listing ScanText(std::string_view text, size_t maxUrls) {
    Listing listing;
    size_t at = 0;
    while (at < text.size() && listing.urls.size() < maxUrls) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(at, end - at));
        at = end + 1;
        // One URL a line: a line with blanks inside is something else.
        if (line.find_first_of(kBlanks) == std::string_view::npos) AddUrl(listing, line);
    }
    return listing;
}

} // namespace

Listing ScanSitemap(std::string_view body, size_t maxUrls) {
    std::string_view text = body;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    if (text[first] != '<') return ScanText(text, maxUrls);

    Listing listing;
    bool rootSeen = false;
    long depth = 0;       // elements open before the tag at hand
    long entryDepth = -1; // where the <url> or <sitemap> at hand was opened, -1 outside one
    size_t at = first;
    while (listing.urls.size() < maxUrls) {
        const size_t lt = text.find('<', at);
        if (lt == std::string_view::npos || lt + 1 >= text.size()) break;
        if (text[lt + 1] == '!' || text[lt + 1] == '?') {
            at = SkipSpecial(text, lt);
            if (at == std::string_view::npos) break;
            continue;
        }
        const bool closing = text[lt + 1] == '/';
        const size_t nameStart = lt + 1 + (closing ? 1 : 0);
        const size_t nameEnd = text.find_first_of(" \t\r\n/>", nameStart);
        if (nameEnd == std::string_view::npos) break;
        const std::string_view name = LocalName(text.substr(nameStart, nameEnd - nameStart));
        const size_t end = TagEnd(text, nameEnd);
        if (end == std::string_view::npos) break;
        at = end + 1;
        if (closing) {
            --depth;
            if (entryDepth >= 0 && depth <= entryDepth) entryDepth = -1;
            continue;
        }
        const bool empty = text[end - 1] == '/';
        if (!rootSeen) {
            rootSeen = true;
            listing.index = name == "sitemapindex";
        }
        if (!empty) {
            if (name == (listing.index ? "sitemap" : "url")) {
                entryDepth = depth;
            } else if (name == "loc" && entryDepth >= 0 && depth == entryDepth + 1) {
                AddUrl(listing, ElementText(text, at));
            }
            ++depth;
        }
    }
    return listing;
}

bool IsGzip(std::string_view body) {
    return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1f &&
           static_cast<unsigned char>(body[1]) == 0x8b;
}

bool Gunzip(std::string_view body, size_t limit, std::string& out) {
    out.clear();
    if (!IsGzip(body) || body.size() > 0xFFFFFFFFu) return false;
    z_stream stream{};
    // 16 + the largest window: gzip's own header and trailer, checked.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    char piece[64 * 1024];
    bool ok = false;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = sizeof piece;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const size_t made = sizeof piece - stream.avail_out;
        if (out.size() + made > limit) break;
        out.append(piece, made);
        if (result == Z_STREAM_END) {
            const std::string_view rest(reinterpret_cast<const char*>(stream.next_in),
                                        stream.avail_in);
            // Members may follow each other; bytes after the last that are not one are ignored.
            if (!IsGzip(rest)) {
                ok = true;
                break;
            }
            if (inflateReset(&stream) != Z_OK) break;
            continue;
        }
        // Without progress the body was cut short.
        if (result != Z_OK || (made == 0 && stream.avail_in == 0)) break;
    }
    inflateEnd(&stream);
    if (!ok) out.clear();
    return ok;
}

std::vector<std::string> RobotsSitemaps(std::string_view robots) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < robots.size()) {
        size_t end = robots.find('\n', at);
        if (end == std::string_view::npos) end = robots.size();
        std::string_view line = robots.substr(at, end - at);
        at = end + 1;
        line = line.substr(0, line.find('#'));
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (Lower(std::string(Trim(line.substr(0, colon)))) != "sitemap") continue;
        const std::string_view value = Trim(line.substr(colon + 1));
        if (!value.empty()) found.emplace_back(value);
    }
    return found;
}

} // namespace sitemaps

namespace {

// The level of the pages a sitemap lists: found as if on the start page.
constexpr long kListedLevel = 1;

struct UrlParts {
    unsigned long service = 0;
    std::string host;
    unsigned short port = 0;
    std::string object;
};

// An http or https URL without blanks, control codes or a user name, split.
bool SplitWebUrl(const std::string& url, UrlParts& parts) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const size_t end = url.find_first_of("/?#", scheme + 3);
    if (url.substr(scheme + 3, end == std::string::npos ? end : end - scheme - 3).find('@') !=
        std::string::npos)
        return false;
    String server, object;
    if (!InetFile::ParseURL(url.c_str(), parts.service, server, object, parts.port)) return false;
    if (parts.service != InetFile::kServiceHttp && parts.service != InetFile::kServiceHttps)
        return false;
    parts.host = Lower(Str(server));
    parts.object = Str(object);
    return !parts.host.empty();
}

bool SameServer(const UrlParts& a, const UrlParts& b) {
    return a.service == b.service && a.host == b.host && a.port == b.port;
}

// A sitemap is read only from the site's own server: a robots.txt or an index naming another
// server, or a local file, gets no request.
bool OnServer(const std::string& url, const UrlParts& server) {
    UrlParts parts;
    return SplitWebUrl(url, parts) && SameServer(parts, server);
}

// Is the listed URL, as link processing will read it (escapes decoded, backslashes made slashes),
// an absolute URL within the site: its server, and its root folder or below?
bool InsideSite(const WebSite& site, const std::string& listed) {
    String chars, escapes;
    InetFile::ConvertURLChars(listed.c_str(), chars);
    InetFile::ConvertURLEscChars(chars.GetString(), escapes);
    std::string link = Str(escapes);
    for (char& c : link)
        if (c == '\\') c = '/';
    UrlParts parts, root;
    if (!SplitWebUrl(link, parts) || !SplitWebUrl(Str(site.rooturl), root) ||
        !SameServer(parts, root))
        return false;
    std::string folder = root.object;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (parts.object.compare(0, folder.size(), folder) != 0) return false;
    if (parts.object.size() > folder.size() && parts.object[folder.size()] != '/' &&
        parts.object[folder.size()] != '?' && parts.object[folder.size()] != '#')
        return false;
    return !InetFile::IsLinkExternal(link.c_str(), site.rooturl.GetString());
}

// Fetches one sitemap or robots.txt; false, with the reason logged, unless it came with 200.
bool Fetch(WebSite& site, InetFile& client, const std::string& url, std::string& body) {
    body.clear();
    client.GetBinaryFile(url.c_str(), true, 0, 0);
    String statusText("");
    InetFile::GetHTTPStatusString(client.status, statusText);
    site.WriteLog(
        Format("HTTP Status: %d %s", static_cast<int>(client.status), statusText.GetString())
            .c_str());
    if (client.status != 200 || client.redirected || !client.data) return false;
    body.assign(client.data, static_cast<size_t>(client.length));
    return true;
}

// The name a sitemap's links are found on: its path below the site's root, or its whole URL
// when it lies above the root.
std::string PageName(const WebSite& site, const std::string& url) {
    String below;
    if (!InetFile::IsLinkExternal(url.c_str(), site.rooturl.GetString()) &&
        InetFile::StripRoot(url.c_str(), site.rooturl.GetString(), below))
        return Str(below);
    return url;
}

} // namespace

long ReadSitemaps(WebSite& site) {
    site.WriteLog("Processing sitemaps...");
    String siteUrl, serverRoot;
    UrlParts server;
    if (!WebSite::NormalizeSiteURL(site.rooturl.GetString(), true, siteUrl, serverRoot) ||
        !SplitWebUrl(Str(serverRoot), server))
        return 0;
    InetFile client(nullptr, InetFile::kDefaultBufferSize);
    site.PrepareClient(client);
    client.SetUserAgent(site.settings.useragent.GetString());
    // Only the site's own server is asked, so its credentials may go along.
    client.userName = site.settings.username;
    client.password = site.settings.password;
    client.maxFileSize = static_cast<long>(sitemaps::kMaxBodyBytes);

    std::deque<std::string> queue;
    std::set<std::string> seen;
    long notRead = 0;
    auto enqueue = [&](const std::string& url) {
        if (!OnServer(url, server)) {
            site.WriteLog(Format("Sitemap Outside Site Not Read: %s", url.c_str()).c_str());
            return;
        }
        if (seen.count(url) != 0) return;
        // The bound holds for what is kept as well as for what is read.
        if (seen.size() == static_cast<size_t>(sitemaps::kMaxSitemaps)) {
            ++notRead;
            return;
        }
        seen.insert(url);
        queue.push_back(url);
    };
    std::string body;
    const std::string robots = Str(serverRoot) + "/robots.txt";
    site.WriteLog(Format("Reading Sitemap Lines: %s", robots.c_str()).c_str());
    if (Fetch(site, client, robots, body)) {
        for (const std::string& url : sitemaps::RobotsSitemaps(body))
            enqueue(url);
    }
    enqueue(Str(serverRoot) + "/sitemap.xml");

    long read = 0;
    long handed = 0;
    // What sitemaps list is queued like any page's links, within the queue's room: once it is
    // full, no further sitemap is read, for nothing more it lists could be queued. The next run
    // goes on from the URL where this one stopped.
    const long resume = site.sitemapresume;
    long listedAt = 0;
    bool full = false;
    while (!queue.empty() && !site.stoprequest && !full) {
        const std::string url = queue.front();
        queue.pop_front();
        ++read;
        site.WriteLog(Format("Reading Sitemap: %s", url.c_str()).c_str());
        if (!Fetch(site, client, url, body)) continue;
        if (sitemaps::IsGzip(body)) {
            std::string inflated;
            if (!sitemaps::Gunzip(body, sitemaps::kMaxBodyBytes, inflated)) {
                site.WriteLog(Format("ERROR: Sitemap Not Inflated: %s", url.c_str()).c_str());
                continue;
            }
            body.swap(inflated);
        }
        const sitemaps::Listing listing = sitemaps::ScanSitemap(body);
        body.clear();
        if (listing.index) {
            for (const std::string& child : listing.urls)
                enqueue(child);
            continue;
        }
        // Found as if on the start page: level 0, so the listed pages are at level 1.
        FileNode page(PageName(site, url).c_str());
        page.servicetype = server.service;
        for (const std::string& listed : listing.urls) {
            if (site.stoprequest) break;
            // Handed on by an earlier run.
            if (listedAt < resume) {
                ++listedAt;
                continue;
            }
            if (!site.QueueHasRoom(kListedLevel)) {
                full = true;
                break;
            }
            ++listedAt;
            if (!InsideSite(site, listed)) {
                site.AddDiscardedLink(&page, listed.c_str(), listed.c_str(),
                                      "Sitemap URL Outside Site");
                continue;
            }
            site.ProcessLink(&page, listed.c_str(), false, 0);
            ++handed;
        }
    }
    {
        // A run stopped on request goes on from there too.
        std::lock_guard guard(site.lock);
        site.sitemapresume = full || site.stoprequest ? listedAt : 0;
    }
    site.ReportNotQueued();
    if (full) site.WriteLog("Queue Limit Reached: Sitemaps Not Read Further");
    if (notRead != 0)
        site.WriteLog(Format("Sitemap Limit Reached: %ld Sitemaps Not Read", notRead).c_str());
    site.WriteLog(Format("Sitemaps Read: %ld, URLs: %ld", read, handed).c_str());
    return handed;
}
