// ReportKind: the table every report command and file name is read from.
#include "app/reports/ReportKind.h"

namespace {

const ReportKindInfo kKinds[kReportKindCount] = {
    {ReportKind::kProjectSummary, "project-summary", "ProjectSummaryReport.htm",
     " Project Summary Report"},
    {ReportKind::kWebSiteSummary, "site-summary", "WebSiteSummaryReport.htm",
     " WebSite Summary Report"},
    {ReportKind::kFiles, "files", "FilesReport.htm", " Files Report"},
    {ReportKind::kPageErrors, "page-errors", "PageErrorsReport.htm", " Page Errors Report"},
    {ReportKind::kKeywords, "keywords", "KeywordsReport.htm", " Keywords Report"},
    {ReportKind::kLinks, "links", "LinkSummaryReport.htm", " Links Report"},
    {ReportKind::kBrokenLinks, "broken-links", "BrokenLinksReport.htm", " Broken Links Report"},
    {ReportKind::kDiscardedLinks, "discarded-links", "DiscardedLinksReport.htm",
     " Discarded Links Report"},
    {ReportKind::kEmailAddresses, "email-addresses", "EmailAddressesReport.htm",
     " Email Addresses Report"},
    {ReportKind::kExternalLinks, "external-links", "ExternalLinksReport.htm",
     " External Links Report"},
};

} // namespace

const ReportKindInfo* ReportKinds() {
    return kKinds;
}

const ReportKindInfo& ReportKindDetails(ReportKind kind) {
    return kKinds[static_cast<int>(kind)];
}

const ReportKindInfo* FindReportKind(const std::string& name) {
    for (const ReportKindInfo& info : kKinds)
        if (name == info.cliName) return &info;
    return nullptr;
}
