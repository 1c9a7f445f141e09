// DirListing: the HTML listing of a local folder and the find highlighting of a served page.
#include "DirListing.h"
#include "ServerText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

const char* const kStyle =
    "<style>\r\n"
    ".BIGBODY\r\n{\r\n    FONT-SIZE: 12pt;\r\n    COLOR: #000000;\r\n"
    "    FONT-FAMILY: Verdana,Arial;\r\n}\r\n"
    ".NORMBODY\r\n{\r\n    FONT-SIZE: 10pt;\r\n    COLOR: #000000;\r\n"
    "    FONT-FAMILY: Verdana,Arial;\r\n}\r\n"
    ".SMALLBODY\r\n{\r\n   FONT-SIZE: 8pt;\r\n   COLOR: #000000;\r\n"
    "    FONT-FAMILY: Verdana,Arial;\r\n}\r\n"
    "A\r\n{\r\n    COLOR: #203870;\r\n    FONT-FAMILY: Verdana, Arial;\r\n"
    "    TEXT-DECORATION: none;\r\n}\r\n"
    "A:visited\r\n{\r\n    COLOR: #203870;\r\n    FONT-FAMILY: Verdana, Arial;\r\n"
    "    TEXT-DECORATION: none;\r\n}\r\n"
    "A:hover\r\n{\r\n   COLOR: steelblue;\r\n    FONT-FAMILY: Verdana, Arial;\r\n"
    "    TEXT-DECORATION: underline;\r\n}\r\n"
    "TD\r\n{\r\n    FONT-SIZE: 10pt;\r\n\t  COLOR: #000000;\r\n"
    "    FONT-FAMILY: Verdana, Arial;\r\n}\r\n"
    "</style>\r\n";

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Resolved(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : WithoutTrailingSlash(path);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Entry {
    std::string name;
    long long size = 0;
    std::time_t modified = 0;
};

} // namespace

void DirListing::ListDirectory(const RequestContext* context, const std::string& path,
                               const std::string& folder, std::string& out) {
    if (!context) return;
    // Either root: climbing above it would only be refused. Compared resolved,
    // as the server hands over the folder with its links resolved.
    const std::string here = Resolved(folder);
    const bool projectRoot = !context->localRoot.empty() && here == Resolved(context->localRoot);
    const bool isRoot =
        projectRoot || (!context->docRoot.empty() && here == Resolved(context->docRoot));
    const std::string base =
        "http://127.0.0.1:" + std::to_string(context->port) + "/linkmoordefault/";
    const std::string shownPath = ServerText::HtmlEscape(path);

    std::vector<Entry> folders;
    std::vector<Entry> files;
    bool hasParent = false;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* item = ::readdir(dir)) {
            std::string name = item->d_name;
            if (name == "." || ServerText::IsProgramsOwnFile(name)) continue;
            if (name == "..") {
                hasParent = !isRoot;
                continue;
            }
            std::string full = folder;
            if (full.empty() || full.back() != '/') full += '/';
            full += name;
            struct stat info {};
            if (::stat(full.c_str(), &info) != 0 && ::lstat(full.c_str(), &info) != 0) continue;
            // The local root holds the project's own files beside the sites' folders.
            if (projectRoot && (!S_ISDIR(info.st_mode) || !context->IsSiteFolder(name))) continue;
            Entry entry{name, static_cast<long long>(info.st_size), info.st_mtime};
            (S_ISDIR(info.st_mode) ? folders : files).push_back(entry);
        }
        ::closedir(dir);
    }

    out = "<html>\r\n<head>\r\n<title>Dir Listing for " + shownPath + "</title>\r\n";
    out += kStyle;
    out += "</head>\r\n<body class='NORMBODY'>\r\n<p class='BIGBODY'><b>" + shownPath +
           "</b><hr size='1'></p>\r\n<table border='0' cellpadding='2' cellspacing='0'>\r\n";
    if (hasParent) {
        out += "<tr>\r\n<td nowrap><a href='../'><img src='" + base +
               "doc/images/shared/tree/up1.jpg' width='15' height='13' border='0'></a></td>\r\n"
               "<td nowrap colspan='3'><a href='../'>[Parent Dir]</a></td>\r\n</td>\r\n</tr>\r\n";
    }
    for (const Entry& entry : folders) {
        const std::string href = ServerText::PercentEncode(entry.name);
        out += "<tr>\r\n<td nowrap><a href='" + href + "/'><img src='" + base +
               "doc/images/shared/tree/folder.jpg' width='17' height='14' border='0'></a></td>\r\n"
               "<td nowrap><a href='" +
               href + "/'>" + ServerText::HtmlEscape(entry.name) +
               "</a></td>\r\n<td nowrap>&nbsp;</td>\r\n<td nowrap>" +
               ServerText::FormatTime(entry.modified, false) + "</td>\r\n</tr>\r\n";
    }
    for (const Entry& entry : files) {
        const std::string href = ServerText::PercentEncode(entry.name);
        out += "<tr>\r\n<td nowrap><a href='" + href + "'><img src='" + base +
               "doc/images/shared/tree/file.jpg' width='14' height='17' border='0'></a></td>\r\n"
               "<td nowrap><a href='" +
               href + "'>" + ServerText::HtmlEscape(entry.name) +
               "</a></td>\r\n<td nowrap align='right'>" + std::to_string(entry.size) +
               "</td>\r\n<td nowrap>" + ServerText::FormatTime(entry.modified, false) +
               "</td>\r\n</tr>\r\n";
    }
    out += "</table>\r\n<hr size='1'><small><i>";
    out += ServerText::kServerName;
    out += "</i></small>\r\n</body>\r\n</html>\r\n";
}

bool DirListing::IsInsideTag(const std::string& text, size_t position) {
    if (text.empty()) return false;
    if (position >= text.size()) position = text.size() - 1;
    for (size_t i = position + 1; i-- > 0;) {
        if (text[i] == '<') return true;
        if (text[i] == '>') return false;
    }
    return false;
}

void DirListing::Highlight(std::string& text, const std::string& find, bool caseSensitive) {
    if (find.empty()) return;
    const std::string haystack = caseSensitive ? text : Lower(text);
    const std::string needle = caseSensitive ? find : Lower(find);
    std::string out;
    size_t last = 0;
    size_t from = 0;
    for (;;) {
        size_t at = haystack.find(needle, from);
        if (at == std::string::npos) break;
        if (!IsInsideTag(haystack, at)) {
            out.append(text, last, at - last);
            out += "<span style='background-color: #FFFF00'>";
            out.append(text, at, needle.size());
            out += "</span>";
            last = at + needle.size();
        }
        from = at + needle.size();
    }
    out.append(text, last, std::string::npos);
    text = std::move(out);
}
