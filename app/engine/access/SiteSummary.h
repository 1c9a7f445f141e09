// SiteSummary: the file, byte and link counts the summaries show, over a set of web sites.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/model/SiteSnapshot.h"

#include <chrono>
#include <cstdint>
#include <vector>

class Project;
class WebSite;

struct LINKMOOR_ENGINE_API SiteSummary {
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

    // Counts over sites, in the given order, without their locks: only while nothing crawls.
    static SiteSummary Count(const std::vector<const WebSite*>& sites);
    // Counts over the project's sites, or only over one when only names one, each under its own
    // lock held at most wait; Busy when a site stayed locked, NotFound when only is gone.
    static SiteAccess CountLocked(const Project& project, SiteId only,
                                  std::chrono::milliseconds wait, SiteSummary& out);

    FileCounts files[kFileRows];
    LinkCounts links[kLinkRows];

    // The overview figures: processed files, listed files (an unloaded site
    // counts its processed ones), bytes, links and errors.
    std::int64_t processedFiles = 0;
    std::int64_t listedFiles = 0;
    std::int64_t totalBytes = 0;
    std::int64_t linkCount = 0;
    std::int64_t errorCount = 0;
    // How many sites were counted, and how many of them keep their links list.
    int sites = 0;
    int sitesSavingLinks = 0;

private:
    void Add(const WebSite& site);
    void Finish();
    std::int64_t savedLinks = 0;
};

// Every web site of the project, in project order.
LINKMOOR_ENGINE_API std::vector<const WebSite*> ProjectSites(const Project& project);
