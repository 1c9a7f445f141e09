// Rules added from a file list, downloads on demand and what opening a file reads of it.
#include "app/engine/access/SiteBrowse.h"
#include "app/engine/access/SiteEdits.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "tests/server/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

std::vector<std::string> Names(const List& list) {
    std::vector<std::string> names;
    for (Node* n = list.head; n; n = n->next)
        names.push_back(static_cast<NamedNode*>(n)->GetName());
    return names;
}

TEST(SiteEdits, RulesAreAddedOnceAndAnIncludeReleasesWhatWasDiscarded) {
    Project project;
    auto* site = new WebSite(&project, "http://www.example.com/", true);
    project.AddWebSite(site);
    site->Reset(true);
    site->settings.discardedlinks = true;
    FileNode* page = site->AddFileNode("http://www.example.com/index.html");
    site->AddFile("http://www.example.com/index.html", 2, true, true);
    site->AddDiscardedLink(page, "http://www.example.com/Private/a.htm", "a", "File Not Included");
    site->AddDiscardedLink(page, "http://www.example.com/public/b.htm", "b", "File Not Included");
    site->AddDiscardedLink(page, "http://elsewhere.example.org/private/c.htm", "c", "x");
    ASSERT_EQ(site->discardedlist.count, 3);

    bool added = false;
    ASSERT_EQ(SiteEdits::AddInclude(project, site->id, "private/", milliseconds(0), added),
              SiteAccess::Done);
    EXPECT_TRUE(added);
    // Not case-sensitive: the rule matches "Private/" too, and only the site's own link is
    // queued again.
    EXPECT_EQ(Names(site->discardedlist),
              (std::vector<std::string>{"http://www.example.com/public/b.htm"}));
    SiteFile* queued = site->FindFile("http://www.example.com/Private/a.htm");
    ASSERT_NE(queued, nullptr);
    EXPECT_FALSE(queued->processed);
    EXPECT_EQ(queued->linklevel, 3);
    EXPECT_EQ(site->FindFile("http://elsewhere.example.org/private/c.htm"), nullptr);

    ASSERT_EQ(SiteEdits::AddInclude(project, site->id, "PRIVATE/", milliseconds(0), added),
              SiteAccess::Done);
    EXPECT_FALSE(added);
    for (int i = 0; i < 2; ++i)
        SiteEdits::AddExclude(project, site->id, "zz.htm", milliseconds(0), added);
    EXPECT_FALSE(added);
    SiteEdits::AddExclude(project, site->id, "aa.htm", milliseconds(0), added);
    EXPECT_TRUE(added);
    EXPECT_EQ(Names(site->includes), (std::vector<std::string>{"private/"}));
    EXPECT_EQ(Names(site->excludes), (std::vector<std::string>{"aa.htm", "zz.htm"}));
}

TEST(SiteEdits, DownloadsOffTheCallingThreadAndFactsFollow) {
    char served[] = "/tmp/linkmoor-edits-XXXXXX";
    char local[] = "/tmp/linkmoor-editslocal-XXXXXX";
    const std::string dir = mkdtemp(served);
    const std::string root = mkdtemp(local);
    std::ofstream(dir + "/notes.txt") << "plain words";
    TestServer server(LINKMOOR_TEST_SERVER, {"--root", dir});
    ASSERT_TRUE(server.Ok());
    Project project;
    project.localpath = root.c_str();
    project.outsidepathsallowed = true;
    auto* site = new WebSite(&project, server.Url("/").c_str(), true);
    project.AddWebSite(site);
    site->Reset(true);
    const std::string url = server.Url("/notes.txt");
    site->AddFileNode(url.c_str());

    DirListing listing;
    ASSERT_EQ(SiteBrowse::ListDirectory(project, site->id, "", milliseconds(0), listing),
              SiteAccess::Done);
    ASSERT_EQ(listing.files.size(), 1u);
    const NodeRef file{site->id, listing.url, listing.files[0].name};
    FileFacts facts;
    ASSERT_EQ(SiteBrowse::ReadFileFacts(project, file, milliseconds(0), facts), SiteAccess::Done);
    EXPECT_FALSE(facts.row.downloaded);
    EXPECT_EQ(facts.localpath.rfind(facts.localroot, 0), 0u) << facts.localpath;
    EXPECT_NE(facts.localpath.find("notes.txt"), std::string::npos);

    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    SiteEdits::DownloadOutcome got;
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    long inFlightWhileDone = 0;
    ASSERT_TRUE(SiteEdits::StartDownload(project, site->id, url,
                                         [&](const SiteEdits::DownloadOutcome& outcome) {
                                             std::lock_guard guard(m);
                                             got = outcome;
                                             ranOn = std::this_thread::get_id();
                                             inFlightWhileDone = SiteEdits::DownloadsInFlight();
                                             finished = true;
                                             cv.notify_all();
                                         }));
    {
        std::unique_lock guard(m);
        ASSERT_TRUE(cv.wait_for(guard, std::chrono::seconds(30), [&] { return finished; }));
    }
    EXPECT_TRUE(ranOn != caller) << "the fetch ran on the calling thread";
    EXPECT_EQ(inFlightWhileDone, 1) << "a project deleted now would pull the site from under it";
    for (int i = 0; i < 1000 && SiteEdits::DownloadsInFlight() > 0; ++i)
        std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(SiteEdits::DownloadsInFlight(), 0);
    EXPECT_TRUE(got.recorded);
    EXPECT_TRUE(got.downloaded);
    EXPECT_EQ(got.httpstatus, 200);
    ASSERT_EQ(SiteBrowse::ReadFileFacts(project, file, milliseconds(0), facts), SiteAccess::Done);
    EXPECT_TRUE(facts.row.downloaded);
    std::ifstream copy(facts.localpath);
    std::string text;
    std::getline(copy, text);
    EXPECT_EQ(text, "plain words");

    EXPECT_FALSE(SiteEdits::StartDownload(project, SiteId::None, url, nullptr));
    fs::remove_all(dir);
    fs::remove_all(root);
}

// Waits for a link check's end and hands back what it reported.
SiteEdits::LinkCheckOutcome CheckAndWait(Project& project, const NodeRef& from,
                                         const std::string& url,
                                         const std::function<void()>& meanwhile = {}) {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    SiteEdits::LinkCheckOutcome got;
    EXPECT_TRUE(SiteEdits::StartLinkCheck(project, from, url,
                                          [&](const SiteEdits::LinkCheckOutcome& outcome) {
                                              std::lock_guard guard(m);
                                              got = outcome;
                                              finished = true;
                                              cv.notify_all();
                                          }));
    if (meanwhile) meanwhile();
    std::unique_lock guard(m);
    EXPECT_TRUE(cv.wait_for(guard, std::chrono::seconds(30), [&] { return finished; }));
    guard.unlock();
    for (int i = 0; i < 1000 && SiteEdits::DownloadsInFlight() > 0; ++i)
        std::this_thread::sleep_for(milliseconds(5));
    return got;
}

TEST(SiteEdits, ALinkCheckWritesTheSiteAndPageRecordsAndSurvivesItsSiteBeingDeleted) {
    TestServer server(LINKMOOR_TEST_SERVER, {});
    ASSERT_TRUE(server.Ok());
    Project project;
    auto* site = new WebSite(&project, server.Url("/").c_str(), true);
    project.AddWebSite(site);
    site->Reset(true);
    site->settings.detailedlinks = true;
    const std::string url = server.Url("/__case/status?code=503");
    FileNode* page = site->AddFileNode(server.Url("/index.html").c_str());
    ASSERT_NE(site->AddLink(page, (url + "#part").c_str(), "x"), nullptr);
    const NodeRef from{site->id, page->parent->GetName(), page->GetName()};
    const std::string recorded = static_cast<LinkNode*>(site->linkslist.head)->GetName();

    // The bookmark is left out of the fetch, and both records take the answer.
    const SiteEdits::LinkCheckOutcome got = CheckAndWait(project, from, recorded);
    EXPECT_TRUE(got.recorded);
    EXPECT_EQ(got.status, 503);
    auto* master = static_cast<LinkNode*>(site->linkslist.head);
    auto* own = static_cast<LinkNode*>(page->PageLinks().head);
    EXPECT_EQ(master->status, 503);
    EXPECT_EQ(own->status, 503);
    EXPECT_FALSE(master->date.IsEmpty());
    EXPECT_STREQ(own->date.GetString(), master->date.GetString());

    // A site deleted while its check waits on the network takes nothing and nothing breaks.
    const SiteId id = site->id;
    const SiteEdits::LinkCheckOutcome late =
        CheckAndWait(project, NodeRef{id, {}, {}}, server.Url("/__case/status?code=200&delay=1"),
                     [&] { EXPECT_TRUE(project.DeleteWebSite(id)); });
    EXPECT_FALSE(late.recorded);
    EXPECT_EQ(late.status, 200);
    EXPECT_FALSE(SiteEdits::StartLinkCheck(project, NodeRef{id, {}, {}}, url, nullptr));
}

} // namespace
