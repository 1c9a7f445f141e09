// linkmoor-cli report: writes HTML reports of a saved project into its project folder.
#include "Commands.h"

#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/persist/ProjectFile.h"
#include "app/reports/Reports.h"
#include "app/server/InternalServer.h"

#include <cstdio>
#include <string>

namespace {

// "--site URL" arrives as a pair; "--site=URL" as one word.
bool ReportOptionsOf(const CommandOptions& options, std::string& site, unsigned short& port,
                     std::string& problem) {
    for (const auto& [name, value] : options) {
        if (name == "--port") {
            if (!ParsePort(value, port)) {
                problem = "--port needs a number from 1 to 65535";
                return false;
            }
        } else if (name == "--site") {
            if (value.empty()) {
                problem = "--site needs a URL (--site=URL)";
                return false;
            }
            site = value;
        } else if (name.rfind("--site=", 0) == 0) {
            site = name.substr(7);
        } else {
            problem = "report does not take " + name;
            return false;
        }
    }
    return true;
}

void ListKinds() {
    std::fprintf(stderr, "Reports:");
    for (int k = 0; k < kReportKindCount; ++k)
        std::fprintf(stderr, " %s", ReportKinds()[k].cliName);
    std::fprintf(stderr, "\n");
}

} // namespace

int ReportCommand(const std::vector<std::string>& positional, const CommandOptions& options) {
    if (positional.empty()) {
        std::fprintf(stderr, "linkmoor-cli: report takes a project file and report names\n");
        ListKinds();
        return 1;
    }
    std::string siteUrl, problem;
    unsigned short port = InternalServer::kDefaultPort;
    if (!ReportOptionsOf(options, siteUrl, port, problem)) {
        std::fprintf(stderr, "linkmoor-cli: %s\n", problem.c_str());
        return 1;
    }
    std::vector<ReportKind> kinds;
    for (size_t i = 1; i < positional.size(); ++i) {
        const ReportKindInfo* info = FindReportKind(positional[i]);
        if (!info) {
            std::fprintf(stderr, "linkmoor-cli: no report named '%s'\n", positional[i].c_str());
            ListKinds();
            return 1;
        }
        kinds.push_back(info->kind);
    }
    if (kinds.empty())
        for (int k = 0; k < kReportKindCount; ++k)
            kinds.push_back(ReportKinds()[k].kind);

    Project project;
    if (!LoadProject(project, positional[0].c_str())) {
        std::fprintf(stderr, "linkmoor-cli: cannot read project %s\n", positional[0].c_str());
        return 1;
    }
    ReportOptions reportOptions;
    reportOptions.serverport = port;
    if (!siteUrl.empty()) {
        reportOptions.site = FindReportSite(project, siteUrl);
        if (!reportOptions.site) {
            std::fprintf(stderr, "linkmoor-cli: the project has no web site %s\n", siteUrl.c_str());
            return 1;
        }
    }
    int status = 0;
    for (ReportKind kind : kinds) {
        const ReportResult result = WriteReport(project, kind, reportOptions);
        if (result.status == ReportStatus::kWritten) {
            std::printf("%s\n", result.path.c_str());
        } else {
            std::fprintf(stderr, "%s: %s\n", ReportKindDetails(kind).cliName,
                         result.message.c_str());
            status = 1;
        }
    }
    return status;
}
