// InternalServer request handling: reading a request, mapping its path below a root, and answering.
#include "DirListing.h"
#include "InternalServer.h"
#include "ServerReply.h"
#include "ServerText.h"

#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kPage400 =
    "<HEAD><TITLE>400 Badly Formed Request</TITLE></HEAD>\n<BODY><H1>400 Badly Formed "
    "Request</H1>\nThe request had bad syntax or was inherently impossible to be "
    "satisfied.<BR>\n</BODY>\r\n";
constexpr const char* kPage401 = "<HEAD><TITLE>401 Accessed Denied</TITLE></HEAD>\n<BODY><H1>401 "
                                 "Acess Denied</H1>\nServer does not allow directory "
                                 "listings.<BR>\n</BODY>\r\n";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Str(const String& text) {
    return text.GetString() ? text.GetString() : "";
}

// The value of a header line, names compared without case; empty when absent.
std::string HeaderValue(const std::string& request, const std::string& name) {
    const std::string wanted = Lower(name) + ":";
    size_t line = request.find('\n');
    while (line != std::string::npos) {
        size_t start = line + 1;
        size_t end = request.find('\n', start);
        std::string text = request.substr(start, end == std::string::npos ? end : end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) break;
        if (Lower(text.substr(0, wanted.size())) == wanted) {
            std::string value = text.substr(wanted.size());
            size_t first = value.find_first_not_of(" \t");
            size_t last = value.find_last_not_of(" \t");
            return first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
        line = end;
    }
    return "";
}

bool IsLoopbackName(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost";
}

// A page on another origin, or a name that resolves to us through DNS
// rebinding, must not be able to read local copies.
bool HostAllowed(const std::string& hostHeader, unsigned short port) {
    const std::string host = Lower(hostHeader);
    const std::string suffix = ":" + std::to_string(port);
    if (host.size() > suffix.size() &&
        host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0)
        return IsLoopbackName(host.substr(0, host.size() - suffix.size()));
    return port == 80 && IsLoopbackName(host);
}

std::string PathPart(const std::string& path) {
    return path.substr(0, path.find('?'));
}

// Refuses what could climb out of a root or be read differently by the file system.
bool PathRefused(const std::string& path, bool sawNul) {
    if (sawNul || path.empty() || path[0] != '/') return true;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return true;
    const std::string bare = PathPart(path);
    size_t start = 0;
    while (start <= bare.size()) {
        size_t end = bare.find('/', start);
        if (end == std::string::npos) end = bare.size();
        const std::string segment = bare.substr(start, end - start);
        if (segment == "." || segment == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The path with every symbolic link resolved, when it exists below root.
bool ResolveBelow(const std::string& path, const std::string& realRoot, std::string& real) {
    real = RealPath(path);
    if (real.empty() || realRoot.empty()) return false;
    if (real == realRoot) return true;
    const std::string prefix = realRoot == "/" ? realRoot : realRoot + "/";
    return StartsWith(real, prefix);
}

// Below the local root only the sites' folders hold local copies; the project file, its
// backups, the reports and whatever else lies beside them are not served. real is resolved below
// realRoot.
bool InSiteFolder(const RequestContext& context, const std::string& real,
                  const std::string& realRoot) {
    if (real.size() <= realRoot.size()) return false;
    const std::string_view below =
        std::string_view(real).substr(realRoot == "/" ? 1 : realRoot.size() + 1);
    return context.IsSiteFolder(below.substr(0, below.find('/')));
}

bool IsKind(const std::string& path, mode_t kind) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Makes the one reply a request gets.
class Responder {
public:
    explicit Responder(const RequestContext& requestContext) : context(requestContext) {}

    ServerReply Take() { return std::move(reply); }

    void Status(long status, const std::string& path, unsigned long failure = 0) {
        std::string body;
        switch (status) {
        case 400:
            body = kPage400;
            break;
        case 401:
            body = kPage401;
            break;
        case 404:
            body = "<HEAD><TITLE>404 Not Found</TITLE></HEAD>\n<BODY><H1>404 Not "
                   "Found</H1>\nThe requested URL: " +
                   ServerText::HtmlEscape(path) + " was not found on this server.<BR>\n</BODY>\r\n";
            break;
        default:
            body = "<HEAD><TITLE>500 Unknown Server Error</TITLE></HEAD>\n<BODY><H1>500 Unknown "
                   "Server Error</H1>\nUnknown server error.  Failure code: " +
                   std::to_string(failure) + ".<BR>\n</BODY>\r\n";
        }
        body += ServerText::Footer();
        std::string header;
        InternalServer::BuildResponseHeader(context, path, "", status,
                                            static_cast<long long>(body.size()), header);
        reply = ServerReply(header + body);
    }

    // Replies with the file named by real; path decides its content type.
    void File(const std::string& path, const std::string& real, const std::string& find,
              bool caseSensitive) {
        // O_NONBLOCK: opening a FIFO planted in a downloaded tree must not hang.
        int file = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (file >= 0) ::close(file);
            Status(404, path);
            return;
        }
        ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
        const std::string lastModified = ServerText::FormatTime(info.st_mtime, true);
        const long long size = static_cast<long long>(info.st_size);
        std::string header;
        bool html =
            InternalServer::BuildResponseHeader(context, path, lastModified, 200, size, header);
        if (html && !find.empty() && size <= InternalServer::kMaxHighlightBytes) {
            std::string text(static_cast<size_t>(size), '\0');
            size_t got = 0;
            while (got < text.size()) {
                ssize_t n = ::read(file, text.data() + got, text.size() - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            ::close(file);
            if (got != text.size()) {
                Status(500, path, InternalServer::kErrReadFailed);
                return;
            }
            DirListing::Highlight(text, find, caseSensitive);
            InternalServer::BuildResponseHeader(context, path, lastModified, 200,
                                                static_cast<long long>(text.size()), header);
            reply = ServerReply(header + text);
            return;
        }
        reply = ServerReply(header, file, info.st_size);
    }

    // A folder asked for without its "/": where it is, as web servers answer.
    void Redirect(const std::string& to) {
        const std::string body = "<html><body>Moved</body></html>\r\n";
        std::string header;
        InternalServer::BuildResponseHeader(
            context, to, "", 301, static_cast<long long>(body.size()), header, "text/html");
        header.insert(header.size() - 2, "Location: " + to + "\r\n");
        reply = ServerReply(header + body);
    }

    void Listing(const std::string& path, const std::string& folder) {
        std::string body;
        DirListing::ListDirectory(&context, path, folder, body);
        std::string header;
        InternalServer::BuildResponseHeader(
            context, path, "", 200, static_cast<long long>(body.size()), header, "text/html");
        reply = ServerReply(header + body);
    }

private:
    const RequestContext& context;
    ServerReply reply;
};

// A built site: the path below its folder as it is, a folder's index.html.
void AnswerStatic(Responder& respond, const RequestContext& context, const std::string& path) {
    const std::string realRoot = RealPath(context.staticRoot);
    const std::string bare = PathPart(path);
    std::string real;
    if (realRoot.empty() || !ResolveBelow(context.staticRoot + bare, realRoot, real))
        return respond.Status(404, path);
    if (IsKind(real, S_IFDIR)) {
        if (bare.back() != '/') return respond.Redirect(bare + "/");
        std::string index;
        if (!ResolveBelow(real + "/index.html", realRoot, index) || !IsKind(index, S_IFREG))
            return respond.Status(404, path);
        return respond.File(bare + "index.html", index, "", false);
    }
    // "page.html/" names no file.
    if (bare.back() == '/') return respond.Status(404, path);
    respond.File(bare, real, "", false);
}

void Answer(Responder& respond, const RequestContext& context, const std::string& request) {
    const size_t lineEnd = request.find_first_of("\r\n");
    const std::string line = request.substr(0, lineEnd);
    if (!StartsWith(line, "GET ")) return respond.Status(400, "");
    if (!HostAllowed(HeaderValue(request, "Host"), context.port)) return respond.Status(400, "");

    const size_t targetEnd = line.find(' ', 4);
    const std::string target =
        line.substr(4, targetEnd == std::string::npos ? targetEnd : targetEnd - 4);
    // Path and query are decoded apart, so an encoded "?" stays in the name.
    bool sawNul = false;
    bool queryNul = false;
    const size_t query = target.find('?');
    std::string path = ServerText::DecodeOnce(target.substr(0, query), sawNul);
    if (query != std::string::npos)
        path += "?" + ServerText::DecodeOnce(target.substr(query + 1), queryNul);
    sawNul = sawNul || queryNul;
    if (path.empty()) return respond.Status(404, path);

    // A server-relative link in a served page, such as /images/a.gif, belongs
    // to the downloaded site of the page that referred to it.
    if (path[0] == '/' && !StartsWith(path, InternalServer::kDocPrefix)) {
        const std::string referer = HeaderValue(request, "Referer");
        unsigned long service = 0;
        String server, object;
        unsigned short port = 0;
        if (!referer.empty() &&
            InetFile::ParseURL(referer.c_str(), service, server, object, port) &&
            IsLoopbackName(Lower(Str(server))) && port == context.port) {
            bool refererNul = false;
            const std::string objectPath = ServerText::DecodeOnce(Str(object), refererNul);
            const size_t slash = objectPath.find('/', 1);
            if (!refererNul && slash != std::string::npos) {
                const std::string first = objectPath.substr(0, slash + 1);
                if (!StartsWith(path, first)) path = first.substr(0, first.size() - 1) + path;
            }
        }
    }

    std::string find;
    bool caseSensitive = false;
    const size_t findAt = path.find(InternalServer::kFindParameter);
    if (findAt != std::string::npos) {
        const std::string rest = path.substr(findAt + std::strlen(InternalServer::kFindParameter));
        path = path.substr(0, findAt > 0 ? findAt - 1 : 0);
        const size_t caseAt = rest.find(InternalServer::kCaseParameter);
        if (caseAt != std::string::npos) {
            find = rest.substr(0, caseAt);
            Replace(find, "%20", " ");
            caseSensitive =
                rest.substr(caseAt + std::strlen(InternalServer::kCaseParameter)) == "-1";
        }
        // Markup in the find text could only break the page.
        if (find.find_first_of("<>") != std::string::npos) find.clear();
    }

    if (PathRefused(path, sawNul)) return respond.Status(404, path);
    if (!context.staticRoot.empty()) return AnswerStatic(respond, context, path);

    std::string root;
    std::string relative;
    const bool documents = StartsWith(path, InternalServer::kDocPrefix);
    if (documents) {
        root = context.docRoot;
        relative = PathPart(path).substr(std::strlen(InternalServer::kDocPrefix));
    } else {
        if (!context.projectOpen) return respond.Status(404, path);
        root = context.localRoot;
        if (path.find('?') != std::string::npos) {
            if (!InternalServer::MapParamPath(path, relative)) return respond.Status(404, path);
        } else {
            relative = path.substr(1);
        }
    }
    const std::string realRoot = root.empty() ? std::string() : RealPath(root);
    if (realRoot.empty()) return respond.Status(404, path);
    std::string local = root;
    if (local.back() != '/') local += '/';
    const std::string below = local;
    local += relative;
    // A site that localizes its links keeps such a page beside its page instead.
    if (path.find('?') != std::string::npos && !IsKind(local, S_IFREG)) {
        for (const std::string& beside : InternalServer::LocalizedParamPaths(path)) {
            if (!IsKind(below + beside, S_IFREG)) continue;
            local = below + beside;
            break;
        }
    }

    // Asked of resolved paths, so a link in a site's folder leads nowhere else either.
    auto servable = [&](const std::string& real) {
        return documents ||
               (InSiteFolder(context, real, realRoot) && !ServerText::IsProgramsOwnFile(real));
    };
    std::string real;
    if (!InetFile::IsFile(path.c_str())) {
        // A directory's stored page, as the crawl saved it.
        if (ResolveBelow(local + ".htm", realRoot, real) && IsKind(real, S_IFREG) && servable(real))
            return respond.File(PathPart(path) + ".htm", real, find, caseSensitive);
        if (ResolveBelow(local, realRoot, real) && IsKind(real, S_IFDIR)) {
            // The local root itself lists only the sites' folders.
            if (!documents && real != realRoot && !InSiteFolder(context, real, realRoot))
                return respond.Status(404, path);
            if (context.projectOpen && context.allowDirListings) return respond.Listing(path, real);
            return respond.Status(401, path);
        }
    }
    if (!ResolveBelow(local, realRoot, real) || !servable(real)) return respond.Status(404, path);
    respond.File(path, real, find, caseSensitive);
}

} // namespace

bool InternalServer::RequestComplete(const std::string& request) {
    return request.size() >= kMaxRequest || request.find("\r\n\r\n") != std::string::npos ||
           request.find("\n\n") != std::string::npos;
}

bool RequestContext::IsSiteFolder(std::string_view name) const {
    if (name.empty() || !siteFolders) return false;
    for (const std::string& folder : *siteFolders)
        if (folder.size() == name.size() &&
            AsciiCompareNoCaseN(folder.data(), name.data(), name.size()) == 0)
            return true;
    return false;
}

ServerReply AnswerRequest(const RequestContext& context, const std::string& request) {
    Responder respond(context);
    Answer(respond, context, request);
    return respond.Take();
}

bool InternalServer::BuildResponseHeader(const RequestContext& context, const std::string& path,
                                         const std::string& lastModified, long status,
                                         long long length, std::string& out,
                                         const char* contentType) {
    String statusText;
    InetFile::GetHTTPStatusString(status, statusText);
    out = "HTTP/1.0 " + std::to_string(status) + " " + Str(statusText) + "\r\n";
    out += "Date: " + ServerText::FormatTime(std::time(nullptr), true) + "\r\n";
    out += "Server: ";
    out += ServerText::kServerName;
    out += "\r\nMIME-version: 1.0\r\n";
    std::string mime = contentType ? contentType : "";
    String ext;
    if (!contentType && !path.empty() && context.contentTypes &&
        InetFile::GetFilenameExt(path.c_str(), ext))
        mime = context.contentTypes(ext.GetString());
    if (!mime.empty()) out += "Content-type: " + mime + "\r\n";
    if (!lastModified.empty()) out += "Last-modified: " + lastModified + "\r\n";
    out += "Content-length: " + std::to_string(length) + "\r\n\r\n";
    return mime == "text/html";
}

std::vector<std::string> InternalServer::LocalizedParamPaths(const std::string& path) {
    std::string kelp;
    if (!MapParamPath(path, kelp)) return {};
    const size_t name = kelp.rfind(kKelpFolder);
    if (name == std::string::npos) return {};
    std::string page = kelp;
    page.erase(name, std::strlen(kKelpFolder));
    std::vector<std::string> paths{page};
    // A file that is no page keeps its own extension after the parameters.
    std::string extension;
    InetFile::GetFilenameExt(std::string_view(PathPart(path)), extension);
    constexpr std::string_view kPage = ".htm";
    if (!extension.empty() && extension != kPage && page.size() > kPage.size())
        paths.push_back(page.substr(0, page.size() - kPage.size()) + extension);
    return paths;
}

bool InternalServer::MapParamPath(const std::string& path, std::string& out) {
    std::string url = path;
    if (InetFile::GetServiceType(path.c_str()) == InetFile::kServiceUnknown) url = "http:/" + path;
    std::string queryFolder;
    std::string queryName;
    const bool queryPage = InetFile::SplitQueryPage(url, queryFolder, queryName);
    String folder;
    if (queryPage)
        folder = queryFolder.c_str();
    else
        InetFile::StripFilename(url.c_str(), folder);
    unsigned long service = 0;
    String server, object;
    unsigned short port = 0;
    if (!InetFile::ParseURL(folder.GetString(), service, server, object, port)) return false;
    std::string directory = Str(server);
    if (port != 80) directory += "." + std::to_string(port);
    directory += Str(object);
    if (directory.empty() || directory.back() != '/') directory += '/';
    directory += kKelpFolder;
    String name;
    if (queryPage)
        name = queryName.c_str();
    else
        InetFile::GetFilename(url.c_str(), name, false);
    std::string file;
    for (char c : Str(name) + ".htm") {
        if (c == '?')
            file += '@';
        else if (c == ':')
            file += "%3A";
        else if (c == '/')
            file += "%2F";
        else
            file += c;
    }
    out = directory + file;
    return true;
}
