// SiteSnapshot: a site's identity and a copy of its figures, for readers on other threads.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/model/SiteState.h"

#include <ctime>
#include <string>

// Handed out once per WebSite made in this process and never again, so a
// list row or a queued report that names a deleted site finds nothing
// rather than another site.
enum class SiteId : unsigned long long { None = 0 };

// The figures of one site as its worker last published them. Readers get
// their own copy: nothing in it points into the site.
struct LINKMOOR_ENGINE_API SiteSnapshot {
    SiteId id = SiteId::None;
    std::string name;    // the root URL, or the template's name
    std::string rooturl; // as the site list shows it
    long state = kStateIdle;
    long files = 0;   // files done
    long entries = 0; // files known: the length of the file list
    long totalbytes = 0;
    long links = 0;
    long externallinks = 0;
    long errors = 0;
    long seconds = 0;            // time spent in earlier sessions
    std::time_t starttime = 0;   // start of the running session
    std::string currentfile;     // the file being fetched, below the root; empty for none
    bool currentfetched = false; // the current file has a record: the two below are its own
    std::string currentrecord;
    long currentstatus = 0;
    // A site done with this set throws its files away right after it reports.
    bool unloadwhendone = false;

    const char* StateName() const;
    bool IsTemplate() const;
};

// What a request for a site under its lock came to.
enum class SiteAccess {
    Done,     // the site was found and its lock taken in time
    NotFound, // the project has no site with that identity (any more)
    Busy,     // its worker kept the lock past the time limit
};
