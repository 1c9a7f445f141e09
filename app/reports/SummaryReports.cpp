// SummaryReports: the project summary and the web site summary.
#include "app/engine/access/SiteSummary.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/reports/ElapsedTime.h"
#include "app/reports/HtmlText.h"
#include "app/reports/ReportBuilders.h"

namespace {

std::string Text(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

std::string Kilobytes(std::int64_t bytes) {
    return FormatText("%.1f", static_cast<double>(bytes) / 1024.0);
}

std::string LabelHtml(const char* label, bool first) {
    return std::string("<td nowrap class='SMALLBODY' align='right'") +
           (first ? " width='25%'" : "") + "><b>" + label + "</b></td>";
}

std::string ValueHtml(const std::string& html, bool first) {
    return std::string("<td nowrap class='SMALLBODY'") + (first ? " width='25%%'" : "") + ">" +
           html + "</td>";
}

void OverviewRow(ReportPage& page, bool first, const char* label1, const std::string& value1,
                 const char* label2, const std::string& value2) {
    page.Row({LabelHtml(label1, first), ValueHtml(value1, first), LabelHtml(label2, first),
              ValueHtml(value2, first)});
}

void Overview(ReportPage& page, const Project& project, const SiteSummary& summary) {
    const std::int64_t percent =
        summary.listedFiles == 0 ? 0 : summary.processedFiles * 100 / summary.listedFiles;
    const std::string saved = Text(project.savedate);
    page.TableStart();
    OverviewRow(page, true, "Date Created:", EscapeHtml(Text(project.datecreated)),
                "Date Saved:", saved.empty() ? "Not Saved" : EscapeHtml(saved));
    OverviewRow(page, false, "Run Time:", EscapeHtml(Text(project.rundate)),
                "End Time:", EscapeHtml(Text(project.enddate)));
    const std::string elapsed = ElapsedText(Text(project.rundate), Text(project.enddate));
    OverviewRow(page, false, "Elapsed Time:", elapsed.empty() ? "&nbsp;" : elapsed, "&nbsp;",
                "&nbsp;");
    OverviewRow(page, false, "Files:",
                FormatText("%lld of %lld (%lld%%)", static_cast<long long>(summary.processedFiles),
                           static_cast<long long>(summary.listedFiles),
                           static_cast<long long>(percent)),
                "Bytes:",
                FormatText("%lld (%sK)", static_cast<long long>(summary.totalBytes),
                           Kilobytes(summary.totalBytes).c_str()));
    OverviewRow(page, false,
                "Links:", FormatText("%lld", static_cast<long long>(summary.linkCount)), "Errors:",
                summary.errorCount != 0 ? FormatText("<font color='darkred'>%lld</font>",
                                                     static_cast<long long>(summary.errorCount))
                                        : "None");
    page.TableEnd();
}

// where is "Project", "Web Site" or "All Web Sites"; the project summary's
// texts read "in Project", the others "in %s".
void FileSummaryTable(ReportPage& page, const SiteSummary& summary, const std::string& where) {
    static const char* const kLabels[SiteSummary::kFileRows] = {
        "Text", "Graphics", "Sound", "Video", "Application", "Unknown", "Total"};
    static const char* const kDescriptions[SiteSummary::kFileRows] = {
        "Text Files in %s (.htm, .txt, etc.)",
        "Graphics Files in %s (.jpg, .gif, etc.)",
        "Sound Files in %s (.mp3, .wav, etc.)",
        "Video Files in %s (.avi, .mpg, etc.)",
        "Application Files in %s (.doc, .pdf, etc.)",
        "Unknown Files in %s",
        "Total Files in %s"};
    page.TableStart();
    page.SectionRow("File Summary");
    page.HeadingRow({{"10%", "File Type"},
                     {"10%", "Processed"},
                     {"10%", "Total"},
                     {"10%", "Bytes"},
                     {"10%", "KB"},
                     {"50%", "Description"}});
    for (int row = 0; row < SiteSummary::kFileRows; ++row) {
        const SiteSummary::FileCounts& counts = summary.files[row];
        std::string description = kDescriptions[row];
        description.replace(description.find("%s"), 2, where);
        page.Row({ReportPage::LabelCell(kLabels[row]), ReportPage::NumberCell(counts.processed),
                  ReportPage::NumberCell(counts.total), ReportPage::NumberCell(counts.bytes),
                  ReportPage::FormattedNumberCell(Kilobytes(counts.bytes)),
                  ReportPage::LabelCell(description)});
    }
    page.TableEnd();
}

void LinkSummaryTable(ReportPage& page, const SiteSummary& summary, const std::string& where) {
    static const char* const kLabels[SiteSummary::kLinkRows] = {"Internal", "External", "E-Mails",
                                                                "Total"};
    static const char* const kDescriptions[SiteSummary::kLinkRows] = {
        "Hyper-Links That Point Within %s", "Hyper-Links That Point Outside %s",
        "E-Mail Addresses in %s", "Total Hyper-Links in %s"};
    page.TableStart();
    page.SectionRow("Link Summary");
    page.HeadingRow(
        {{"10%", "Link Type"}, {"10%", "Unique"}, {"10%", "Total"}, {"70%", "Description"}});
    for (int row = 0; row < SiteSummary::kLinkRows; ++row) {
        std::string description = kDescriptions[row];
        description.replace(description.find("%s"), 2, where);
        page.Row(
            {ReportPage::LabelCell(kLabels[row]), ReportPage::NumberCell(summary.links[row].unique),
             ReportPage::NumberCell(summary.links[row].total), ReportPage::LabelCell(description)});
    }
    page.TableEnd();
}

} // namespace

void BuildProjectSummary(ReportPage& page, const Project& project) {
    const SiteSummary summary = SiteSummary::Count(ProjectSites(project));
    Overview(page, project, summary);
    FileSummaryTable(page, summary, "Project");
    LinkSummaryTable(page, summary, "Project");
}

void BuildWebSiteSummary(ReportPage& page, const std::vector<const WebSite*>& sites) {
    const SiteSummary summary = SiteSummary::Count(sites);
    const std::string where = sites.size() == 1 ? "Web Site" : "All Web Sites";
    FileSummaryTable(page, summary, where);
    LinkSummaryTable(page, summary, where);
}
