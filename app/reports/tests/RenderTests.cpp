// Renders the project summary in headless chromium and checks the picture is not blank.
#include "ReportFixture.h"

#include "app/reports/Reports.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string FindChromium() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (std::filesystem::exists(candidate)) return candidate;
    return "";
}

std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    status = pclose(pipe);
    return output;
}

} // namespace

class RenderedReport : public ReportFixture {};

TEST_F(RenderedReport, ProjectSummaryRendersInChromium) {
    const std::string chromium = FindChromium();
    ASSERT_FALSE(chromium.empty())
        << "chromium is not installed: install the Debian package 'chromium' "
           "(scripts/install-deps.sh) to render the reports";
    const ReportResult report = WriteReport(*project, ReportKind::kProjectSummary, {});
    ASSERT_EQ(report.status, ReportStatus::kWritten);
    const std::string png = dir + "/summary.png";
    const std::string command =
        chromium +
        " --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run"
        " --disable-background-networking --disable-component-update --disable-sync"
        " --user-data-dir='" +
        dir + "/chromium-profile' --screenshot='" + png + "' --window-size=1200,900 'file://" +
        report.path + "' 2>&1";
    int status = 0;
    const std::string output = RunCommand(command, status);
    ASSERT_TRUE(std::filesystem::exists(png)) << "chromium wrote no screenshot:\n" << output;
    if (const char* keep = std::getenv("LINKMOOR_KEEP_RENDER"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);

    const std::string colours =
        RunCommand("python3 '" LINKMOOR_PNG_CHECK "' '" + png + "'", status);
    ASSERT_EQ(status, 0) << colours;
    // A white page, or one in a single colour, is a failed render; the
    // summary shows black text, blue headings and grey section rows.
    int distinct = 0, dark = 0, blue = 0;
    ASSERT_EQ(std::sscanf(colours.c_str(), "%d %d %d", &distinct, &dark, &blue), 3) << colours;
    EXPECT_GE(distinct, 8) << colours;
    EXPECT_GT(dark, 500) << "too little text drawn: " << colours;
    EXPECT_GT(blue, 5000) << "the heading cells are missing: " << colours;
}
