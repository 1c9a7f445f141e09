// ReportKind: the ten HTML reports, with their file names, titles and command-line names.
#pragma once

#include "LinkmoorReportsExport.h"

#include <string>

enum class ReportKind {
    kProjectSummary,
    kWebSiteSummary,
    kFiles,
    kPageErrors,
    kKeywords,
    kLinks,
    kBrokenLinks,
    kDiscardedLinks,
    kEmailAddresses,
    kExternalLinks,
};

struct ReportKindInfo {
    ReportKind kind;
    const char* cliName;     // e.g. "broken-links"
    const char* fileSuffix;  // appended to the project name, e.g. "FilesReport.htm"
    const char* titleSuffix; // appended to the program title and version
};

inline constexpr int kReportKindCount = 10;

// All kinds in menu order.
LINKMOOR_REPORTS_API const ReportKindInfo* ReportKinds();
LINKMOOR_REPORTS_API const ReportKindInfo& ReportKindDetails(ReportKind kind);
// Null when name is no kind's command-line name.
LINKMOOR_REPORTS_API const ReportKindInfo* FindReportKind(const std::string& name);
