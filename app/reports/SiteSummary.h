// SiteSummary: the file, byte and link counts the summary reports show, over a set of web sites.
#pragma once

#include "LinkmoorReportsExport.h"

#include <cstdint>
#include <vector>

class Project;
class WebSite;

struct LINKMOOR_REPORTS_API SiteSummary {
    // Rows of the file summary, in the order they are shown.
    enum FileRow {
        kText,
        kGraphics,
        kSound,
        kVideo,
        kApplication,
        kUnknown,
        kFileTotal,
        kFileRows
    };
    // Rows of the link summary.
    enum LinkRow { kInternal, kExternal, kEmails, kLinkTotal, kLinkRows };

    struct FileCounts {
        std::int64_t processed = 0;
        std::int64_t total = 0;
        std::int64_t bytes = 0;
    };
    struct LinkCounts {
        std::int64_t unique = 0;
        std::int64_t total = 0;
    };

    // Counts over sites, in the given order.
    static SiteSummary Count(const std::vector<const WebSite*>& sites);

    FileCounts files[kFileRows];
    LinkCounts links[kLinkRows];

    // The overview figures: processed files, listed files (an unloaded site
    // counts its processed ones), bytes, links and errors.
    std::int64_t processedFiles = 0;
    std::int64_t listedFiles = 0;
    std::int64_t totalBytes = 0;
    std::int64_t linkCount = 0;
    std::int64_t errorCount = 0;
};

// Every web site of the project, in project order.
LINKMOOR_REPORTS_API std::vector<const WebSite*> ProjectSites(const Project& project);
