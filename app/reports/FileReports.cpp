// FileReports: the files, page errors and keyword matches reports.
#include "app/engine/model/FileNode.h"
#include "app/engine/model/SiteFile.h"
#include "app/engine/model/WebSite.h"
#include "app/reports/HtmlText.h"
#include "app/reports/ReportBuilders.h"

#include <cctype>
#include <string_view>

namespace {

std::string Text(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

// base and name with exactly one "/" between them.
std::string JoinPath(std::string base, const std::string& name) {
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + (!name.empty() && name[0] == '/' ? name.substr(1) : name);
}

// A local path as the internal server reads its requests: every byte but the unreserved ones and
// the few a path shows as they are becomes %XX, so a blank, a "%" or a "#" in a name reach it.
std::string AddressPath(const std::string& path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    static constexpr std::string_view kPlain = "-._~/@=,;!$()+:*";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || kPlain.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}

// The internal server answers below the local root, where a downloaded file lies under its local
// name, which is not its URL: a port is part of the server's folder ("127.0.0.1.8080"), and a
// page with parameters has a name of its own ("list.php@p=2.htm" beside its page when links are
// localized, in "Kelp/" when not). Without a local copy to name, the file's web address.
std::string SavedFileTarget(const WebSite& site, const SiteFile& entry, long port) {
    const String url = site.BuildFileURL(entry.GetName(), entry.servicetype);
    // Working out a local name reads the site and changes nothing in it.
    auto& reading = const_cast<WebSite&>(site);
    String local;
    std::string root = Text(site.GetLocalRoot());
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root.empty() || !reading.GetLocalFilePath(url.GetString(), local)) return Text(url);
    const std::string path = Text(local);
    if (path.compare(0, root.size() + 1, root + "/") != 0) return Text(url);
    return FormatText("http://127.0.0.1:%ld/", port) + AddressPath(path.substr(root.size() + 1));
}

std::string ContentTypeText(const std::string& contentType) {
    return contentType.substr(0, contentType.find_first_of(" ;"));
}

std::string BlankOr(const std::string& html) {
    return html.empty() ? "&nbsp;" : html;
}

void FileHeadings(ReportPage& page) {
    page.HeadingRow({{"45%", "Filename"},
                     {"5%", "Level"},
                     {"10%", "Type"},
                     {"10%", "Size"},
                     {"10%", "Status"},
                     {"20%", "Processed"}});
}

std::vector<std::string> FileCells(const std::string& link, long level, const std::string& type,
                                   std::int64_t size, const std::string& statusHtml,
                                   const std::string& date) {
    return {
        "<td class='SMALLBODY' nowrap>" + link + "</td>",
        FormatText("<td class='SMALLBODY' align='right' nowrap>%ld</td>", level),
        "<td class='SMALLBODY' nowrap>" + BlankOr(EscapeHtml(type)) + "</td>",
        "<td class='SMALLBODY' align='right'>" +
            (size == 0 ? std::string("&nbsp;") : FormatText("%lld", static_cast<long long>(size))) +
            "</td>",
        "<td class='SMALLBODY' align='center' nowrap>" + statusHtml + "</td>",
        "<td class='SMALLBODY' align='right' nowrap>" + BlankOr(EscapeHtml(date)) + "</td>"};
}

void ProcessedRow(ReportPage& page, const WebSite& site, const SiteFile& entry, long port) {
    const FileNode& file = *entry.file;
    const std::string name = Text(file.name);
    const std::string target =
        file.downloaded ? SavedFileTarget(site, entry, port) : JoinPath(Text(site.rooturl), name);
    page.Row(FileCells(HtmlLink(target, name), file.linklevel,
                       ContentTypeText(Text(file.contenttype)), file.size,
                       StatusHtml(file.httpstatus), Text(file.dateprocessed)));
}

bool Wanted(ReportKind kind, const WebSite& site, const SiteFile& entry) {
    if (!entry.file) return false;
    switch (kind) {
    case ReportKind::kPageErrors:
        return entry.file->httpstatus != 200;
    case ReportKind::kKeywords:
        return site.keywords.count > 0 && entry.parsable && entry.file->httpstatus == 200;
    default:
        return true;
    }
}

} // namespace

std::string StatusHtml(std::int64_t status) {
    if (status == 0) return "&nbsp;";
    if (status == 200) return "<font color='#008000'>OK</font>";
    return FormatText("<font color='#800000'>%lld</font>", static_cast<long long>(status));
}

void BuildFileReport(ReportPage& page, ReportKind kind, const std::vector<const WebSite*>& sites,
                     const ReportOptions& options) {
    for (const WebSite* site : sites) {
        const std::string siteName = Text(site->name);
        page.TableStart();
        page.SectionRow(siteName + (kind == ReportKind::kPageErrors ? " Page Errors" : " Files"));
        FileHeadings(page);
        long rows = 0;
        for (const Node* n = site->filelist.head; n; n = n->next) {
            const auto* entry = static_cast<const SiteFile*>(n);
            if (!Wanted(kind, *site, *entry)) continue;
            ProcessedRow(page, *site, *entry, options.serverport);
            ++rows;
        }
        if (kind == ReportKind::kPageErrors) {
            page.SectionRow(FormatText("%ld Files", rows));
            page.TableEnd();
            continue;
        }
        page.SectionRow(FormatText("%ld Files Processed", rows));
        if (kind == ReportKind::kFiles) {
            long waiting = 0;
            for (const Node* n = site->filelist.head; n; n = n->next) {
                const auto* entry = static_cast<const SiteFile*>(n);
                if (entry->file) continue;
                const std::string name = Text(entry->name);
                page.Row(FileCells(
                    HtmlLink(JoinPath(Text(site->rooturl), name), name), entry->linklevel, "", 0,
                    entry->excluded ? "<font color='#800000'>EXCLUDED</font>" : "&nbsp;",
                    Text(entry->dateprocessed)));
                ++waiting;
            }
            page.SectionRow(FormatText("%ld Files Queued or Excluded", waiting));
        }
        page.TableEnd();
    }
}
