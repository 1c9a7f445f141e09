// Reports: writing the ten HTML reports of a project into its project directory.
#pragma once

#include "LinkmoorReportsExport.h"
#include "LinkmoorVersion.h"
#include "app/reports/ReportKind.h"

#include <string>

class Project;
class WebSite;

struct ReportOptions {
    // The one web site to report on; null reports on all of them, or on the
    // only one a project has. The project summary always covers the whole project.
    const WebSite* site = nullptr;
    // The internal server's port, for links to downloaded files.
    long serverport = 800;
    std::string programtitle = "Linkmoor Spider";
    std::string version = LINKMOOR_VERSION;
};

enum class ReportStatus {
    kWritten,
    kNoWebSites,   // nothing to report on; nothing written
    kCouldNotOpen, // the file could not be created
};

struct ReportResult {
    ReportStatus status = ReportStatus::kWritten;
    std::string path;
    // The message to show the user: "No Web Sites" or "Could Not Open File <path>".
    std::string message;
};

// "<projectdir>/<projectname><suffix>" for the kind, the name kept to the characters
// a file name may safely hold, so the report always lands in the project folder.
LINKMOOR_REPORTS_API std::string ReportPath(const Project& project, ReportKind kind);

// The report's whole HTML text. The sites are read without their locks:
// call it only while the project is not being crawled.
LINKMOOR_REPORTS_API std::string BuildReport(const Project& project, ReportKind kind,
                                             const ReportOptions& options);

// Builds the report and writes it to ReportPath, replacing an earlier one.
LINKMOOR_REPORTS_API ReportResult WriteReport(const Project& project, ReportKind kind,
                                              const ReportOptions& options);

// The project's web site named by url: its root URL as stored, or any URL
// that normalises to it. Null when no site matches.
LINKMOOR_REPORTS_API const WebSite* FindReportSite(const Project& project, const std::string& url);
