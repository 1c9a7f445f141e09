// FrameObserver: waits for the window on state changes and new sites, posts and folds the rest.
#include "FrameObserver.h"

#include "app/engine/run/CrossThread.h"
#include "app/engine/model/WebSite.h"

#include <QMetaObject>
#include <QThread>

FrameObserver::FrameObserver(QObject* owner, Handler handle)
    : window(owner), handler(std::move(handle)) {}

void FrameObserver::SiteStateChanged(WebSite* site) {
    Deliver(SiteEvent::StateChanged, site->id);
}

void FrameObserver::WebSiteCreated(WebSite* created) {
    Deliver(SiteEvent::WebSiteCreated, created->id);
}

void FrameObserver::FileProcessed(WebSite* site, SiteFile*) {
    if (QThread::currentThread() == window->thread()) {
        handler(SiteEvent::FileProcessed, site->id);
        return;
    }
    {
        std::lock_guard guard(filesLock);
        const bool first = filesDone.empty();
        filesDone.insert(site->id);
        if (!first) return;
    }
    QMetaObject::invokeMethod(
        window,
        [this] {
            std::set<SiteId> sites;
            {
                std::lock_guard guard(filesLock);
                sites.swap(filesDone);
            }
            for (SiteId id : sites)
                handler(SiteEvent::FileProcessed, id);
        },
        Qt::QueuedConnection);
}

void FrameObserver::LogLineWritten(WebSite*) {
    if (statusQueued.exchange(true)) return;
    QMetaObject::invokeMethod(
        window,
        [this] {
            statusQueued = false;
            handler(SiteEvent::LogLineWritten, SiteId::None);
        },
        Qt::QueuedConnection);
}

void FrameObserver::Deliver(SiteEvent event, SiteId site) {
    RunOnThreadAndWait(window, [this, event, site] { handler(event, site); });
}
