// SiteEdits: include and exclude rules added from a file list, and downloads on demand.
#include "app/engine/access/SiteEdits.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/run/SiteThread.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Adds include and exclude rules to a site, and runs single downloads and link checks in the
// background. Rule edits reach the site through Project::UseWebSite with a limited wait, and an
// include also puts matching discarded links back among the site's files. StartDownload and
// StartLinkCheck return once the work is handed over and report later through done, on the thread
// that did the work. Both share one counter, raised before the handover and lowered after done
// returns.
std::string Lower(std::string text) {
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

// Adds a rule made by make unless list holds one of that text; the caller holds the lock.
template <typename Make>
bool AddRule(WebSite& web, List& list, const std::string& rule, Make make) {
    const bool withCase = web.settings.casesensitiveurls;
    // Tested before make runs, so no node is created for a rule the list already holds.
    if (list.FindNode(rule.c_str(), withCase, 0)) return false;
    list.AddNode(make(rule.c_str()), withCase ? kAddSorted : kAddSortedNoCase);
    return true;
}

// The link level a discarded URL is queued at: one below the page that found it, which the
// record's information names first.
long LevelAfter(WebSite& web, const LinkNode& record) {
    std::string info = record.info.GetString() ? record.info.GetString() : "";
    // The last " (" is cut, so a page name with its own bracket survives: "a (1).html (reason)"
    // leaves "a (1).html".
    const size_t reason = info.rfind(" (");
    if (reason != std::string::npos) info.erase(reason);
    const auto* page = static_cast<SiteFile*>(web.filelist.FindNode(info.c_str(), 0, 0));
    // A page at level 2 queues the link at 3; a page no longer in the file list gives 1.
    return page ? page->linklevel + 1 : 1;
}

// Discarded links the new include rule lets in are looked at again by the next run.
void ReleaseDiscards(WebSite& web, const std::string& rule) {
    const bool withCase = web.settings.casesensitiveurls;
    // Plain substring matching: the rule "docs/" releases any discarded URL that contains it,
    // wherever it stands.
    const std::string needle = withCase ? rule : Lower(rule);
    std::vector<LinkNode*> released;
    for (Node* n = web.discardedlist.head; n; n = n->next) {
        auto* record = static_cast<LinkNode*>(n);
        std::string url = record->GetName() ? record->GetName() : "";
        if (!withCase) url = Lower(url);
        // Matches are gathered first and removed afterwards, because removing a node during the
        // walk would upset the n->next it depends on.
        if (url.find(needle) != std::string::npos) released.push_back(record);
    }
    const char* root = web.rooturl.GetString() ? web.rooturl.GetString() : "";
    for (LinkNode* record : released) {
        const std::string url = record->GetName() ? record->GetName() : "";
        // The URL and the level are both read from the record, so they must be taken before
        // RemoveNode.
        const long level = LevelAfter(web, *record);
        web.discardedlist.RemoveNode(record, 1);
        if (InetFile::IsLinkExternal(url.c_str(), root)) continue;
        // A URL the site already has is reset to be processed again rather than added a second
        // time.
        if (SiteFile* entry = web.FindFile(url.c_str())) {
            entry->excluded = false;
            entry->processed = false;
        } else {
            web.AddFile(url.c_str(), level, web.IsPageType(url.c_str()), false);
        }
    }
    if (!released.empty()) web.RestartQueueScan();
}

SiteAccess EditRules(const Project& project, SiteId site, std::string_view rule,
                     std::chrono::milliseconds wait, bool& added, bool include) {
    // Cleared first so that it reads false when the site can't be reached and the edit below never
    // runs.
    added = false;
    const std::string text(rule);
    return project.UseWebSite(site, wait, [&](WebSite& web) {
        if (!include) {
            added = AddRule(web, web.excludes, text,
                            [](const char* name) { return new ExcludeFile(name); });
            return;
        }
        added = AddRule(web, web.includes, text,
                        [](const char* name) { return new IncludeFile(name); });
        // Runs even when the rule was there already, so links discarded since then are released
        // too.
        ReleaseDiscards(web, text);
    });
}

// Matches by site pointer; null means that no thread in the project's list works on this site.
CWebSiteThread* RunningThreadOf(const Project& project, const WebSite* site) {
    for (Node* n = project.threads.head; n; n = n->next) {
        auto* thread = static_cast<CWebSiteThread*>(n);
        if (thread->site == site) return thread;
    }
    return nullptr;
}

} // namespace

namespace SiteEdits {

SiteAccess AddInclude(const Project& project, SiteId site, std::string_view rule,
                      std::chrono::milliseconds wait, bool& added) {
    return EditRules(project, site, rule, wait, added, true);
}

SiteAccess AddExclude(const Project& project, SiteId site, std::string_view rule,
                      std::chrono::milliseconds wait, bool& added) {
    return EditRules(project, site, rule, wait, added, false);
}

namespace {
// Link checks are counted here as well as downloads.
std::atomic<long> inflight{0};
} // namespace

long DownloadsInFlight() {
    return inflight.load();
}

// False means the site is unknown and done is never called. The work keeps a plain pointer to the
// site, so the site has to outlive it.
bool StartDownload(Project& project, SiteId site, std::string url,
                   std::function<void(const DownloadOutcome&)> done) {
    WebSite* web = project.FindWebSite(site);
    if (!web) return false;
    auto fetch = [web, url = std::move(url), done = std::move(done)] {
        DownloadOutcome outcome;
        if (FileNode* node = web->FetchFile(url.c_str())) {
            // Taken only after FetchFile returns, to copy the record's fields together. Without a
            // record the outcome keeps its defaults.
            std::lock_guard guard(web->lock);
            outcome.recorded = true;
            outcome.downloaded = node->downloaded;
            outcome.httpstatus = node->httpstatus;
        }
        done(outcome);
        // Lowered last, so a count of zero means that the callbacks have returned too.
        inflight.fetch_sub(1);
    };
    // Raised before the handover; otherwise a quick fetch could lower the count first and take it
    // below zero.
    inflight.fetch_add(1);
    // The worker is the site's one writer while it runs; between files it takes this too.
    if (CWebSiteThread* thread = RunningThreadOf(project, web)) {
        // fetch is passed without a move, so it is still whole for the thread below when PostWork
        // refuses it.
        if (thread->PostWork(fetch)) return true;
    }
    std::thread(std::move(fetch)).detach();
    return true;
}

bool StartLinkCheck(Project& project, const NodeRef& from, std::string url,
                    std::function<void(const LinkCheckOutcome&)> done) {
    const WebSite* web = project.FindWebSite(from.site);
    if (!web) return false;
    // The crawl never changes a site's settings; only the fetch's own copy of them is used
    // once this returns.
    const long timeout = web->settings.timeout;
    // Carries the site's id rather than a pointer: the site is looked up again after the request,
    // when it may be gone.
    auto check = [&project, from, url = std::move(url), timeout, done = std::move(done)] {
        String target;
        // The request goes out without the bookmark, but the records below are looked up by the
        // URL as given.
        InetFile::StripBookmarks(url.c_str(), target);
        InetFile client(nullptr, InetFile::kDefaultBufferSize);
        client.timeout = timeout;
        client.GetBinaryFile(target.GetString(), false, 0, 0);
        LinkCheckOutcome outcome;
        outcome.status = client.status;
        String date;
        InetFile::GetDateString(date);
        outcome.date = date.GetString() ? date.GetString() : "";
        // If the site can't be had within ten seconds, recorded stays false and done still
        // receives the status and date.
        project.UseWebSite(from.site, std::chrono::seconds(10), [&](WebSite& site) {
            const bool withCase = site.settings.casesensitiveurls;
            // Used for the site's list and then for the page's own list; a match in either one
            // sets recorded.
            auto write = [&](const List& links) {
                auto* link = static_cast<LinkNode*>(links.FindNode(url.c_str(), withCase, 0));
                if (!link) return;
                link->status = outcome.status;
                link->date = outcome.date.c_str();
                outcome.recorded = true;
            };
            write(site.linkslist);
            if (!from.IsFile()) return;
            // FindFileNode needs the site's lock, which is why the page is looked up inside this
            // callback.
            if (FileNode* page = SiteBrowse::FindFileNode(site, from)) write(page->PageLinks());
        });
        if (done) done(outcome);
        inflight.fetch_sub(1);
    };
    inflight.fetch_add(1);
    std::thread(std::move(check)).detach();
    return true;
}

} // namespace SiteEdits
