// The report frame, the project summary and the web site summary.
#include "ReportFixture.h"

#include "app/engine/access/SiteSummary.h"
#include "app/engine/model/SiteFile.h"
#include "app/reports/ElapsedTime.h"
#include "app/reports/Reports.h"

#include <filesystem>

namespace {

// The text of one summary row: label, then the numeric cells in order.
std::string SummaryRow(const char* label, std::vector<std::string> numbers) {
    std::string row = std::string("<tr>\r\n<td nowrap class='SMALLBODY'>") + label + "</td>\r\n";
    for (const std::string& n : numbers)
        row += "<td class='SMALLBODY' align='right'>" + n + "</td>\r\n";
    return row;
}

} // namespace

class SummaryReports : public ReportFixture {};

TEST_F(SummaryReports, FrameHeadAndFileNames) {
    const std::string html = BuildReport(*project, ReportKind::kProjectSummary, {});
    const std::string head =
        "<html>\r\n<head>\r\n<title>Linkmoor Spider 2.1 Project Summary Report</title>\r\n"
        "<style>\r\n"
        ".BIGBODY {FONT-SIZE: 12pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}\r\n"
        ".NORMBODY {FONT-SIZE: 10pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}\r\n"
        ".SMALLBODY {FONT-SIZE: 8pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}\r\n"
        "A {COLOR: #203870; FONT-FAMILY: Verdana, Arial; TEXT-DECORATION: none;}\r\n"
        "A:visited {COLOR: #203870; FONT-FAMILY: Verdana, Arial; TEXT-DECORATION: none;}\r\n"
        "A:hover {COLOR: steelblue; FONT-FAMILY: Verdana, Arial; TEXT-DECORATION: underline;}\r\n"
        "TD {FONT-SIZE: 10pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}\r\n"
        "</style>\r\n</head>\r\n<body>\r\n"
        "<p class='BIGBODY'><b>Linkmoor Spider 2.1 Project Summary Report</b><br>\r\n"
        "<small><b>Site Project</b></small></p>\r\n";
    EXPECT_EQ(html.substr(0, head.size()), head);
    EXPECT_EQ(html.substr(html.size() - 18), "</body>\r\n</html>\r\n");

    const std::pair<ReportKind, const char*> names[] = {
        {ReportKind::kProjectSummary, "SiteProjectSummaryReport.htm"},
        {ReportKind::kWebSiteSummary, "SiteWebSiteSummaryReport.htm"},
        {ReportKind::kFiles, "SiteFilesReport.htm"},
        {ReportKind::kPageErrors, "SitePageErrorsReport.htm"},
        {ReportKind::kKeywords, "SiteKeywordsReport.htm"},
        {ReportKind::kLinks, "SiteLinkSummaryReport.htm"},
        {ReportKind::kBrokenLinks, "SiteBrokenLinksReport.htm"},
        {ReportKind::kDiscardedLinks, "SiteDiscardedLinksReport.htm"},
        {ReportKind::kEmailAddresses, "SiteEmailAddressesReport.htm"},
        {ReportKind::kExternalLinks, "SiteExternalLinksReport.htm"},
    };
    for (const auto& [kind, name] : names) {
        ReportResult result = WriteReport(*project, kind, {});
        EXPECT_EQ(result.status, ReportStatus::kWritten) << name;
        EXPECT_EQ(result.path, dir + "/" + name);
        EXPECT_EQ(ReadFile(result.path), BuildReport(*project, kind, {})) << name;
    }
}

// A project name comes from the project file, which may come from anyone.
TEST_F(SummaryReports, ReportsLandInTheProjectFolderWhateverTheName) {
    const std::pair<const char*, const char*> names[] = {
        {"../../escaped", "....escapedFilesReport.htm"},
        {"/abs/olute", "absoluteFilesReport.htm"},
        {"a\\b:c*d?e\"f<g>h|i", "abcdefghiFilesReport.htm"},
        {"tab\tline\r\nend\x7f", "tablineendFilesReport.htm"},
        {"Site 'map' & \xc3\xa9t\xc3\xa9", "Site 'map' & \xc3\xa9t\xc3\xa9"
                                           "FilesReport.htm"},
        {"", "FilesReport.htm"},
    };
    for (const auto& [name, file] : names) {
        project->projectname = name;
        EXPECT_EQ(ReportPath(*project, ReportKind::kFiles), dir + "/" + file) << name;
        const ReportResult result = WriteReport(*project, ReportKind::kFiles, {});
        EXPECT_EQ(result.status, ReportStatus::kWritten) << name;
        EXPECT_EQ(std::filesystem::path(result.path).parent_path(), dir) << name;
    }
}

TEST_F(SummaryReports, FailuresWriteNothing) {
    project->projectdir = (dir + "/no/such/folder").c_str();
    ReportResult result = WriteReport(*project, ReportKind::kFiles, {});
    EXPECT_EQ(result.status, ReportStatus::kCouldNotOpen);
    EXPECT_EQ(result.message, "Could Not Open File " + dir + "/no/such/folder/SiteFilesReport.htm");

    Project empty;
    empty.projectdir = dir.c_str();
    empty.projectname = "Empty";
    result = WriteReport(empty, ReportKind::kLinks, {});
    EXPECT_EQ(result.status, ReportStatus::kNoWebSites);
    EXPECT_EQ(result.message, "No Web Sites");
    EXPECT_FALSE(std::filesystem::exists(dir + "/EmptyLinkSummaryReport.htm"));
    // The project summary needs no site.
    EXPECT_EQ(WriteReport(empty, ReportKind::kProjectSummary, {}).status, ReportStatus::kWritten);
}

// Processed 4 + 1 + 7 of 6 + 1 + 7 listed (the unloaded site counts its
// processed files); bytes past 2 GiB; 26 h 5 min of run time.
TEST_F(SummaryReports, OverviewCountsLargeSitesAndLongRuns) {
    const std::string html = BuildReport(*project, ReportKind::kProjectSummary, {});
    EXPECT_NE(html.find("<td nowrap class='SMALLBODY' align='right' width='25%'><b>Date Created:"
                        "</b></td>\r\n<td nowrap class='SMALLBODY' width='25%%'>1/2/2024 9:00:00 "
                        "AM</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<b>Date Saved:</b></td>\r\n<td nowrap class='SMALLBODY' "
                        "width='25%%'>Not Saved</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<b>Elapsed Time:</b></td>\r\n<td nowrap class='SMALLBODY'>1 day "
                        "02:05:00</td>"),
              std::string::npos);
    EXPECT_NE(html.find(">12 of 14 (85%)</td>"), std::string::npos);
    EXPECT_NE(html.find(">3221227108 (3145729.6K)</td>"), std::string::npos);
    EXPECT_NE(html.find("<b>Links:</b></td>\r\n<td nowrap class='SMALLBODY'>17</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td nowrap class='SMALLBODY'><font color='darkred'>2</font></td>"),
              std::string::npos);

    project->savedate = "1/4/2024 8:00:00 AM";
    for (Node* n = project->websites.head; n; n = n->next)
        static_cast<WebSite*>(n)->errors = 0;
    const std::string saved = BuildReport(*project, ReportKind::kProjectSummary, {});
    EXPECT_NE(saved.find("width='25%%'>1/4/2024 8:00:00 AM</td>"), std::string::npos);
    EXPECT_NE(saved.find("<b>Errors:</b></td>\r\n<td nowrap class='SMALLBODY'>None</td>"),
              std::string::npos);
}

TEST_F(SummaryReports, FileAndLinkSummaries) {
    const std::string html = BuildReport(*project, ReportKind::kProjectSummary, {});
    EXPECT_NE(html.find(SummaryRow("Text", {"4", "6", "1124", "1.1"}) +
                        "<td nowrap class='SMALLBODY'>Text Files in Project (.htm, .txt, "
                        "etc.)</td>"),
              std::string::npos);
    EXPECT_NE(html.find(SummaryRow("Graphics", {"1", "1", "512", "0.5"})), std::string::npos);
    EXPECT_NE(html.find(SummaryRow("Unknown", {"0", "0", "0", "0.0"})), std::string::npos);
    EXPECT_NE(html.find(SummaryRow("Total", {"5", "7", "1636", "1.6"}) +
                        "<td nowrap class='SMALLBODY'>Total Files in Project</td>"),
              std::string::npos);
    // Only the first site saves its links: 7 unique, 1 e-mail (2 uses), 1
    // external (2 uses); the second's 5 links count in Total Total alone.
    EXPECT_NE(html.find(SummaryRow("Internal", {"5", "8"}) +
                        "<td nowrap class='SMALLBODY'>Hyper-Links That Point Within Project</td>"),
              std::string::npos);
    EXPECT_NE(html.find(SummaryRow("External", {"1", "2"})), std::string::npos);
    EXPECT_NE(html.find(SummaryRow("E-Mails", {"1", "2"})), std::string::npos);
    EXPECT_NE(html.find(SummaryRow("Total", {"7", "17"})), std::string::npos);

    ReportOptions one;
    one.site = second;
    const std::string site = BuildReport(*project, ReportKind::kWebSiteSummary, one);
    EXPECT_NE(site.find("<small><b>http://second.example.org</b></small></p>"), std::string::npos);
    EXPECT_NE(site.find(SummaryRow("Total", {"1", "1", "100", "0.1"}) +
                        "<td nowrap class='SMALLBODY'>Total Files in Web Site</td>"),
              std::string::npos);
    EXPECT_NE(site.find(SummaryRow("Internal", {"0", "0"})), std::string::npos);
    EXPECT_NE(site.find(SummaryRow("Total", {"0", "5"}) +
                        "<td nowrap class='SMALLBODY'>Total Hyper-Links in Web Site</td>"),
              std::string::npos);
    EXPECT_EQ(site.find("Date Created"), std::string::npos);
    const std::string all = BuildReport(*project, ReportKind::kWebSiteSummary, {});
    EXPECT_NE(all.find("<small><b>All Web Sites</b></small></p>"), std::string::npos);
    EXPECT_NE(all.find("E-Mail Addresses in All Web Sites"), std::string::npos);
}

TEST(SiteSummaryCount, PercentOfProcessedFiles) {
    struct Case {
        int processed;
        int listed;
        const char* text;
    } cases[] = {{3, 4, "3 of 4 (75%)"}, {1, 3, "1 of 3 (33%)"}, {0, 0, "0 of 0 (0%)"}};
    for (const Case& c : cases) {
        Project project;
        project.projectname = "P";
        auto* site = new WebSite(&project, "http://a.com/", true);
        site->filelist.Empty();
        for (int i = 0; i < c.listed; ++i)
            site->AddFile(("http://a.com/" + std::to_string(i) + ".htm").c_str(), 0, true, false);
        site->files = c.processed;
        project.AddWebSite(site);
        EXPECT_NE(BuildReport(project, ReportKind::kProjectSummary, {}).find(c.text),
                  std::string::npos)
            << c.text;
    }
}

TEST(ElapsedTime, DaysAreShownAndBadDatesLeaveItBlank) {
    EXPECT_EQ(FormatElapsed(0), "00:00:00");
    EXPECT_EQ(FormatElapsed(26 * 3600 + 5 * 60), "1 day 02:05:00");
    EXPECT_EQ(FormatElapsed(3 * 86400 + 59), "3 days 00:00:59");
    EXPECT_EQ(ElapsedText("1/1/2024 12:00:00 AM", "1/1/2024 12:00:00 PM"), "12:00:00");
    EXPECT_EQ(ElapsedText("1/1/2024 11:59:00 PM", "1/2/2024 12:01:30 AM"), "00:02:30");
    EXPECT_EQ(ElapsedText("1/1/2024 13:00:00", "1/1/2024 14:00:00"), "01:00:00");
    EXPECT_EQ(ElapsedText("", "1/1/2024 1:00:00 PM"), "");
    EXPECT_EQ(ElapsedText("yesterday", "1/1/2024 1:00:00 PM"), "");
    EXPECT_EQ(ElapsedText("1/1/2024 13:00:00 PM", "1/1/2024 1:00:00 PM"), "");
    EXPECT_EQ(ElapsedText("1/2/2024 1:00:00 PM", "1/1/2024 1:00:00 PM"), "");
}
