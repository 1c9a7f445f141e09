// FileReports: the files, page errors and keyword matches reports.
#include "app/engine/FileNode.h"
#include "app/engine/SiteFile.h"
#include "app/engine/WebSite.h"
#include "app/reports/HtmlText.h"
#include "app/reports/ReportBuilders.h"
#include "inet/InetFile.h"

namespace {

std::string Text(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

// base and name with exactly one "/" between them.
std::string JoinPath(std::string base, const std::string& name) {
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + (!name.empty() && name[0] == '/' ? name.substr(1) : name);
}

std::string FileTarget(const WebSite& site, const std::string& name, bool downloaded, long port) {
    if (!downloaded) return JoinPath(Text(site.rooturl), name);
    String host;
    InetFile::StripServiceType(site.rooturl.GetString(), host);
    return JoinPath(FormatText("http://127.0.0.1:%ld/", port) + Text(host), name);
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

void ProcessedRow(ReportPage& page, const WebSite& site, const FileNode& file, long port) {
    const std::string name = Text(file.name);
    page.Row(FileCells(HtmlLink(FileTarget(site, name, file.downloaded, port), name),
                       file.linklevel, ContentTypeText(Text(file.contenttype)), file.size,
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
            ProcessedRow(page, *site, *entry->file, options.serverport);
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
                    HtmlLink(FileTarget(*site, name, false, 0), name), entry->linklevel, "", 0,
                    entry->excluded ? "<font color='#800000'>EXCLUDED</font>" : "&nbsp;",
                    Text(entry->dateprocessed)));
                ++waiting;
            }
            page.SectionRow(FormatText("%ld Files Queued or Excluded", waiting));
        }
        page.TableEnd();
    }
}
