// Site identities and snapshots: lasting ids, published copies, and lookups that never wait long.
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

TEST(SiteIdentity, IdsAreUniqueLastingAndNeverReused) {
    Project project;
    std::set<SiteId> seen;
    std::vector<WebSite*> sites;
    for (const char* url : {"http://b.example/", "http://a.example/", "http://c.example/"}) {
        auto* site = new WebSite(&project, url, true);
        project.AddWebSite(site);
        EXPECT_NE(site->id, SiteId::None);
        EXPECT_TRUE(seen.insert(site->id).second) << url;
        sites.push_back(site);
    }
    WebSite* b = sites[0];
    const SiteId bId = b->id;

    // A new URL, a reset and a move in the list keep the identity.
    ASSERT_EQ(project.UnlinkWebSite(bId), b);
    EXPECT_FALSE(project.SnapshotOf(bId)) << "unlinked";
    b->SetURL("http://z.example/");
    project.AddWebSite(b);
    b->Reset(true);
    EXPECT_EQ(b->id, bId);
    ASSERT_TRUE(project.SnapshotOf(bId));
    EXPECT_EQ(project.SnapshotOf(bId)->name, "http://z.example");
    EXPECT_EQ(project.FindWebSite(bId), b);

    // Gone is gone: nothing answers to the id, and no later site takes it.
    EXPECT_TRUE(project.DeleteWebSite(bId));
    EXPECT_FALSE(project.DeleteWebSite(bId));
    EXPECT_FALSE(project.SnapshotOf(bId));
    EXPECT_EQ(project.FindWebSite(bId), nullptr);
    bool used = false;
    EXPECT_EQ(project.UseWebSite(bId, milliseconds(0), [&](WebSite&) { used = true; }),
              SiteAccess::NotFound);
    EXPECT_FALSE(used);
    auto* later = new WebSite(&project, "http://z.example/", true);
    project.AddWebSite(later);
    EXPECT_TRUE(seen.insert(later->id).second) << "an id is never handed out twice";
    EXPECT_EQ(project.FindWebSite(SiteId::None), nullptr);

    std::vector<std::string> names;
    for (const SiteSnapshot& site : project.Snapshots())
        names.push_back(site.name);
    EXPECT_EQ(names, (std::vector<std::string>{"http://a.example", "http://c.example",
                                               "http://z.example"}));
    EXPECT_EQ(project.SiteCount(), 3);
    project.DeleteAllWebSites();
    EXPECT_TRUE(project.Snapshots().empty());
}

// Readers see what was published, not the fields as they are changing.
TEST(SiteIdentity, SnapshotIsThePublishedCopy) {
    Project project;
    auto* site = new WebSite(&project, "http://h.example/a/start.htm", false);
    project.AddWebSite(site);
    site->files = 3;
    site->errors = 1;
    site->state = kStateMapping;
    EXPECT_EQ(site->Snapshot().files, 0) << "not yet published";
    site->PublishSnapshot();
    SiteSnapshot copy = site->Snapshot();
    EXPECT_EQ(copy.id, site->id);
    EXPECT_EQ(copy.files, 3);
    EXPECT_EQ(copy.errors, 1);
    EXPECT_EQ(copy.entries, 1) << "the starting URL";
    EXPECT_STREQ(copy.StateName(), "Mapping");
    EXPECT_EQ(copy.rooturl, "http://h.example/a");
    EXPECT_TRUE(copy.currentfile.empty());

    auto* entry = static_cast<SiteFile*>(site->filelist.head);
    site->currentfile = entry;
    site->PublishSnapshot();
    EXPECT_EQ(site->Snapshot().currentfile, "start.htm");
    EXPECT_FALSE(site->Snapshot().currentfetched) << "no record fetched yet";
    entry->file = site->AddFileNode("http://h.example/a/start.htm");
    ASSERT_NE(entry->file, nullptr);
    entry->file->httpstatus = 404;
    site->PublishSnapshot();
    copy = site->Snapshot();
    EXPECT_TRUE(copy.currentfetched);
    EXPECT_EQ(copy.currentrecord, "start.htm");
    EXPECT_EQ(copy.currentstatus, 404);

    // The engine's own resets and unloads publish what they did.
    site->Reset(false);
    EXPECT_EQ(site->Snapshot().files, 0);
    EXPECT_EQ(site->Snapshot().state, kStateIdle);
    site->files = 5;
    site->Unload();
    EXPECT_EQ(site->Snapshot().state, kStateUnloaded);
    EXPECT_EQ(site->Snapshot().files, 5);
    EXPECT_EQ(site->Snapshot().entries, 0);
}

// The snapshot is read while a worker holds the site; the lock is waited for only as long as
// the caller allows.
TEST(SiteIdentity, BusySiteIsReportedNotWaitedFor) {
    Project project;
    auto* site = new WebSite(&project, "http://h.example/", true);
    project.AddWebSite(site);
    std::promise<void> held;
    std::promise<void> release;
    std::thread worker([&] {
        std::lock_guard guard(site->lock);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    ASSERT_TRUE(project.SnapshotOf(site->id));
    EXPECT_EQ(project.Snapshots().size(), 1u);
    bool used = false;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(project.UseWebSite(site->id, milliseconds(50), [&](WebSite&) { used = true; }),
              SiteAccess::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(50));
    EXPECT_FALSE(used);
    release.set_value();
    worker.join();
    EXPECT_EQ(
        project.UseWebSite(site->id, milliseconds(50), [&](WebSite& s) { used = &s == site; }),
        SiteAccess::Done);
    EXPECT_TRUE(used);
}

} // namespace
