// FrameObserver: the crawl's reports, carried to the window's thread as site events.
#pragma once

#include "app/engine/model/SiteObserver.h"
#include "app/engine/model/SiteSnapshot.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

class QObject;

// What a worker reported, as the window handles it on its own thread: the site by its identity,
// which names nothing once the site is gone.
enum class SiteEvent { WebSiteCreated, StateChanged, FileProcessed, LogLineWritten };

// State changes and new sites wait until the window has handled them, in the order sent; files
// done and log lines are posted and folded, so that a worker never waits for the window between
// files. The window never waits for a worker while it handles a report. A report names its site
// by identity and the worker has published the site's snapshot before it: the window reads that,
// never the site, which may be gone by the time a report is handled.
class FrameObserver : public SiteObserver {
public:
    using Handler = std::function<void(SiteEvent event, SiteId site)>;
    // handler runs on window's thread, and only while window lives.
    FrameObserver(QObject* window, Handler handler);

    void SiteStateChanged(WebSite* site) override;
    void WebSiteCreated(WebSite* created) override;
    void FileProcessed(WebSite* site, SiteFile* file) override;
    // A worker may write its log while holding a lock the window takes for the status line, so
    // this one is posted, and folded while one waits.
    void LogLineWritten(WebSite* site) override;

private:
    void Deliver(SiteEvent event, SiteId site);

    QObject* window;
    Handler handler;
    std::atomic<bool> statusQueued{false};
    std::mutex filesLock;
    std::set<SiteId> filesDone; // sites with files done since the window last looked
};
