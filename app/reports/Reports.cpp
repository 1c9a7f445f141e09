// Reports: the frame every report shares, from choosing the sites to writing the file.
#include "app/reports/Reports.h"

#include "app/engine/access/SiteChoices.h"
#include "app/engine/access/SiteSummary.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/reports/ReportBuilders.h"
#include "core/File.h"

#include <string_view>

namespace {

std::string Text(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

// The one site reported on: the one chosen, or a project's only site, which needs no choosing.
const WebSite* ReportedSite(const Project& project, const ReportOptions& options) {
    if (options.site) return options.site;
    const std::vector<const WebSite*> sites = ProjectSites(project);
    return sites.size() == 1 ? sites.front() : nullptr;
}

std::vector<const WebSite*> IncludedSites(const Project& project, const WebSite* only) {
    std::vector<const WebSite*> sites;
    for (const WebSite* site : ProjectSites(project))
        if (!only || only == site) sites.push_back(site);
    return sites;
}

// A project's name as part of a file name: no folder separator, nothing a file system or a shell
// reads otherwise, no control character. "../x" cannot climb out of the project folder.
std::string SafeFileNamePart(const std::string& name) {
    constexpr std::string_view kUnsafe = "/\\:*?\"<>|";
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kUnsafe.find(c) != std::string_view::npos) continue;
        safe += c;
    }
    return safe;
}

} // namespace

std::string ReportPath(const Project& project, ReportKind kind) {
    std::string dir = Text(project.projectdir);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + SafeFileNamePart(Text(project.projectname)) + ReportKindDetails(kind).fileSuffix;
}

std::string BuildReport(const Project& project, ReportKind kind, const ReportOptions& options) {
    const std::string title =
        options.programtitle + " " + options.version + ReportKindDetails(kind).titleSuffix;
    ReportPage page(title);
    if (kind == ReportKind::kProjectSummary) {
        page.Heading(title, Text(project.projectname) + " Project");
        BuildProjectSummary(page, project);
        return page.Finish();
    }
    const WebSite* only = ReportedSite(project, options);
    const std::vector<const WebSite*> sites = IncludedSites(project, only);
    page.Heading(title, only ? Text(only->name) : "All Web Sites");
    switch (kind) {
    case ReportKind::kWebSiteSummary:
        BuildWebSiteSummary(page, sites);
        break;
    case ReportKind::kFiles:
    case ReportKind::kPageErrors:
    case ReportKind::kKeywords:
        BuildFileReport(page, kind, sites, options);
        break;
    default:
        BuildLinkReport(page, kind, sites);
        break;
    }
    return page.Finish();
}

ReportResult WriteReport(const Project& project, ReportKind kind, const ReportOptions& options) {
    ReportResult result;
    if (kind != ReportKind::kProjectSummary && project.websites.count == 0) {
        result.status = ReportStatus::kNoWebSites;
        result.message = "No Web Sites";
        return result;
    }
    result.path = ReportPath(project, kind);
    const std::string html = BuildReport(project, kind, options);
    File file;
    if (!file.Open(result.path.c_str(), File::kWrite, File::kShareNone, false)) {
        result.status = ReportStatus::kCouldNotOpen;
        result.message = "Could Not Open File " + result.path;
        return result;
    }
    file.Write(html.data(), static_cast<long>(html.size()));
    file.Close();
    return result;
}

const WebSite* FindReportSite(const Project& project, const std::string& url) {
    return FindSiteByURL(project, url);
}
