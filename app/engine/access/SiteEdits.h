// SiteEdits: the changes a front end makes to a site at the user's word: rules and downloads.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/access/SiteBrowse.h"
#include "app/engine/model/SiteSnapshot.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class Project;

namespace SiteEdits {

// Adds an include rule, sorted into the list, unless one with that text exists (compared with
// case only on a case-sensitive site). Every discarded link whose URL contains the text then
// loses its record and is queued again, so the next run fetches it. added tells whether a rule
// was added; nothing changes unless the lock was had within wait.
LINKMOOR_ENGINE_API SiteAccess AddInclude(const Project& project, SiteId site,
                                          std::string_view rule, std::chrono::milliseconds wait,
                                          bool& added);
// The same for an exclude rule, which changes nothing else.
LINKMOOR_ENGINE_API SiteAccess AddExclude(const Project& project, SiteId site,
                                          std::string_view rule, std::chrono::milliseconds wait,
                                          bool& added);

struct LINKMOOR_ENGINE_API DownloadOutcome {
    bool recorded = false; // the site had (or made) a record for the URL
    bool downloaded = false;
    long httpstatus = 0;
};

// Fetches one URL of a site now and saves its copy, never on the calling thread: on the
// site's own worker between two files when it runs, else on a thread of its own. done runs on
// that thread once the fetch is over. False, with done never called, when the project has no
// such site. Call it on the thread that owns the project, which must not delete the site
// before done has run.
LINKMOOR_ENGINE_API bool StartDownload(Project& project, SiteId site, std::string url,
                                       std::function<void(const DownloadOutcome&)> done);

struct LINKMOOR_ENGINE_API LinkCheckOutcome {
    bool recorded = false; // a link of the URL was there to take the result
    long status = 0;       // the HTTP status; 0 when nothing answered
    std::string date;
};

// Fetches a link's URL (its bookmark left out) again on a thread of its own, with no lock held,
// then writes the status and today's date into the site's link of that URL and, when from names
// a page, into that page's link too; each is looked up again by URL, so a list changed or a
// site deleted meanwhile takes nothing. done runs on that thread at the end. False, with done
// never called, when the project has no such site. Counted with the downloads below.
LINKMOOR_ENGINE_API bool StartLinkCheck(Project& project, const NodeRef& from, std::string url,
                                        std::function<void(const LinkCheckOutcome&)> done);

// Downloads started and not yet over, done included. Whoever deletes a project waits for none
// to be left, as it waits for the site threads: a fetch of its own still uses its site.
LINKMOOR_ENGINE_API long DownloadsInFlight();

} // namespace SiteEdits
