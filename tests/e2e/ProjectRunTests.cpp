// Whole projects on worker threads: thread limits, retiring, pausing, and reports on the main
// thread.
#include "../server/TestServer.h"
#include "app/engine/CrossThread.h"
#include "app/engine/Project.h"
#include "app/engine/ProjectRunner.h"
#include "app/engine/SiteEdits.h"
#include "app/engine/SiteObserver.h"
#include "app/engine/SiteThread.h"
#include "app/engine/WebSite.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Handles the workers' reports on the main thread, as a front end must, and leaves the end of
// crawling to the runner, as the front ends do.
struct Frontend : SiteObserver {
    explicit Frontend(Project& watched)
        : project(watched), runner(
                                watched,
                                [this](SaveReason reason) {
                                    saves.push_back(reason);
                                    return saveSucceeds;
                                },
                                [this](const RunEnd& end) {
                                    ends.push_back(end);
                                    QCoreApplication::quit();
                                }) {
        project.observer = this;
    }
    ~Frontend() override { project.observer = nullptr; }

    void SiteStateChanged(WebSite* site) override {
        bool onWorker = QThread::currentThread() != App().thread();
        RunOnThreadAndWait(&App(), [this, site, onWorker] {
            reportsFromWorkers += onWorker;
            states.push_back(std::string(site->GetName()) + " " + site->GetStateName());
            const auto shown = project.SnapshotOf(site->id);
            published.push_back(std::string(site->GetName()) + " " +
                                (shown ? shown->StateName() : "missing"));
            maxRunning = std::max(maxRunning, project.threads.count);
            runner.SiteReported();
        });
    }
    void FileProcessed(WebSite*, SiteFile*) override { ++files; }

    // Runs the event loop until no thread is left, within a generous bound.
    void RunUntilIdle() {
        QTimer::singleShot(60000, &App(), [] { QCoreApplication::quit(); });
        if (!project.IsIdle()) QCoreApplication::exec();
        runner.Stop();
        for (int i = 0; i < 500 && CWebSiteThread::LiveCount() > 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    Project& project;
    ProjectRunner runner;
    std::vector<std::string> states;
    // The state each report's site had published by the time the report was handled.
    std::vector<std::string> published;
    std::vector<SaveReason> saves;
    std::vector<RunEnd> ends;
    bool saveSucceeds = true;
    std::atomic<int> files{0};
    long maxRunning = 0;
    int reportsFromWorkers = 0;
};

struct Fixture {
    Fixture() : server(LINKMOOR_TEST_SERVER, {"--root", std::string(LINKMOOR_E2E_DIR) + "/site"}) {
        App();
        char pattern[] = "/tmp/linkmoor-run-XXXXXX";
        root = mkdtemp(pattern);
        project.localpath = root.c_str();
    }
    ~Fixture() { std::filesystem::remove_all(root); }
    WebSite* AddSite(const std::string& path) {
        auto* site = new WebSite(&project, (server.Base() + path).c_str(), false);
        site->settings.downloadfiles = false;
        project.AddWebSite(site);
        return site;
    }
    TestServer server;
    std::string root;
    Project project;
};

TEST(ProjectRun, ThreadLimitAndRetiring) {
    Fixture f;
    ASSERT_TRUE(f.server.Ok());
    WebSite* a = f.AddSite("/index.html");
    WebSite* b = f.AddSite("/sub/page.htm");
    WebSite* c = f.AddSite("/frames.htm");
    auto* templ = new WebSite(&f.project, "[template]", false);
    f.project.AddWebSite(templ);
    f.project.maxthreads = 2;
    Frontend frontend(f.project);
    EXPECT_TRUE(frontend.runner.Start());
    EXPECT_EQ(f.project.threads.count, 2) << "no more threads than the limit";
    EXPECT_EQ(templ->state, kStateIdle) << "a template is never started";
    frontend.RunUntilIdle();

    for (WebSite* site : {a, b, c})
        EXPECT_EQ(site->state, kStateSiteDone) << site->GetName();
    EXPECT_LE(frontend.maxRunning, 2);
    EXPECT_GT(frontend.files.load(), 3);
    EXPECT_GT(frontend.reportsFromWorkers, 0);
    EXPECT_TRUE(f.project.IsIdle());
    EXPECT_EQ(CWebSiteThread::LiveCount(), 0) << "ended threads delete themselves";

    EXPECT_FALSE(frontend.runner.Continue());
    EXPECT_TRUE(f.project.IsIdle()) << "resuming skips sites that are done";
}

// A download asked for while the site crawls is done by its own worker between two files, and
// finishes before the worker ends.
TEST(ProjectRun, DownloadWhileTheSiteCrawls) {
    Fixture f;
    ASSERT_TRUE(f.server.Ok());
    WebSite* site = f.AddSite("/index.html");
    Frontend frontend(f.project);
    ASSERT_TRUE(frontend.runner.Start());
    ASSERT_EQ(f.project.threads.count, 1);
    std::atomic<bool> done{false};
    std::atomic<bool> onMain{true};
    SiteEdits::DownloadOutcome outcome;
    ASSERT_TRUE(SiteEdits::StartDownload(f.project, site->id, f.server.Url("/nav.htm"),
                                         [&](const SiteEdits::DownloadOutcome& got) {
                                             outcome = got;
                                             onMain = QThread::currentThread() == App().thread();
                                             done = true;
                                         }));
    frontend.RunUntilIdle();
    ASSERT_TRUE(done.load());
    EXPECT_FALSE(onMain.load());
    EXPECT_TRUE(outcome.recorded);
    EXPECT_TRUE(outcome.downloaded);
    EXPECT_EQ(outcome.httpstatus, 200);
    EXPECT_EQ(site->state, kStateSiteDone);
}

TEST(ProjectRun, PauseAndContinue) {
    Fixture f;
    ASSERT_TRUE(f.server.Ok());
    WebSite* site = f.AddSite("/index.html");
    site->settings.maxfiles = 2;
    Frontend frontend(f.project);
    frontend.runner.Start();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->state, kStateSessionDone);
    EXPECT_EQ(site->files, 2);

    frontend.runner.Continue();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->files, 4) << "the next session continues where the last one ended";

    site->settings.maxfiles = 0;
    frontend.runner.Continue();
    frontend.runner.Pause();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->state, kStatePaused);
    EXPECT_LT(site->files, 11);
}

// What the end of a run does, for every combination of the project's switches and the outcome:
// the one place both front ends take it from.
TEST(ProjectRun, EndOfRunTable) {
    const struct {
        bool pause; // paused by the user, else every site ends its session
        bool autosavedone, autosavepaused, autoquit, saveSucceeds;
        RunOutcome outcome;
        bool saved, saveFailed, quit;
    } cases[] = {
        {false, true, false, false, true, RunOutcome::Done, true, false, false},
        {false, false, true, false, true, RunOutcome::Done, false, false, false},
        {false, true, true, true, true, RunOutcome::Done, true, false, true},
        {false, false, false, true, true, RunOutcome::Done, false, false, true},
        {false, true, false, false, false, RunOutcome::Done, false, true, false},
        {true, false, true, false, true, RunOutcome::Paused, true, false, false},
        {true, true, false, false, true, RunOutcome::Paused, false, false, false},
        {true, true, true, true, true, RunOutcome::Paused, true, false, false},
        {true, false, false, true, true, RunOutcome::Paused, false, false, false},
        {true, false, true, false, false, RunOutcome::Paused, false, true, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.server.Ok());
        WebSite* site = f.AddSite("/index.html");
        site->settings.maxfiles = c.pause ? 0 : 2;
        f.project.autosavedone = c.autosavedone;
        f.project.autosavepaused = c.autosavepaused;
        f.project.autoquit = c.autoquit;
        Frontend frontend(f.project);
        frontend.saveSucceeds = c.saveSucceeds;
        ASSERT_TRUE(frontend.runner.Start());
        EXPECT_FALSE(frontend.runner.IsPaused());
        if (c.pause) frontend.runner.Pause();
        frontend.RunUntilIdle();
        const int row = static_cast<int>(&c - cases);
        ASSERT_EQ(frontend.ends.size(), 1u) << row;
        const RunEnd& end = frontend.ends[0];
        EXPECT_EQ(end.outcome, c.outcome) << row;
        EXPECT_EQ(end.saved, c.saved) << row;
        EXPECT_EQ(end.saveFailed, c.saveFailed) << row;
        EXPECT_EQ(end.quit, c.quit) << row;
        const bool asked = c.saved || c.saveFailed;
        EXPECT_EQ(frontend.saves,
                  asked ? std::vector<SaveReason>{SaveReason::RunEnded} : std::vector<SaveReason>{})
            << row;
        EXPECT_TRUE(frontend.runner.IsPaused()) << row;
        EXPECT_FALSE(f.project.enddate.IsEmpty()) << row;
    }
}

// Another thread reads the sites' snapshots over and over while they map: each copy is whole,
// every report finds its state already published, and the last copies match the sites.
TEST(ProjectRun, SnapshotsAreWholeCopiesWhileSitesMap) {
    Fixture f;
    ASSERT_TRUE(f.server.Ok());
    const std::vector<WebSite*> sites = {f.AddSite("/index.html"), f.AddSite("/sub/page.htm")};
    std::vector<SiteId> ids;
    for (WebSite* site : sites)
        ids.push_back(site->id);
    Frontend frontend(f.project);
    std::atomic<bool> ended{false};
    long reads = 0;
    std::vector<std::string> faults;
    std::thread reader([&] {
        std::map<SiteId, long> lastFiles;
        while (!ended) {
            for (const SiteSnapshot& site : f.project.Snapshots()) {
                if (site.files < lastFiles[site.id]) faults.push_back(site.name + " went back");
                if (site.files > site.entries) faults.push_back(site.name + " did unknown files");
                if (site.errors > site.files) faults.push_back(site.name + " failed unknown files");
                lastFiles[site.id] = site.files;
            }
            ++reads;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    frontend.runner.Start();
    frontend.RunUntilIdle();
    ended = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(frontend.published, frontend.states);

    for (size_t i = 0; i < sites.size(); ++i) {
        const WebSite* site = sites[i];
        EXPECT_EQ(site->id, ids[i]) << "an identity lasts";
        const auto last = f.project.SnapshotOf(ids[i]);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->state, kStateSiteDone);
        EXPECT_GT(last->files, 0);
        EXPECT_EQ(last->files, site->files);
        EXPECT_EQ(last->entries, site->filelist.count);
        EXPECT_EQ(last->errors, site->errors);
        EXPECT_EQ(last->links, site->links);
        EXPECT_EQ(last->totalbytes, site->totalbytes);
        EXPECT_EQ(last->seconds, site->seconds);
    }
}

// Continuing a project whose sites have all ended starts it afresh only when it is set to reset;
// a long run is saved while it maps.
TEST(ProjectRun, ContinueResetsAndSavesWhileMapping) {
    for (bool autoreset : {false, true}) {
        Fixture f;
        ASSERT_TRUE(f.server.Ok());
        WebSite* site = f.AddSite("/index.html");
        f.project.autoreset = autoreset;
        Frontend frontend(f.project);
        frontend.runner.Start();
        frontend.RunUntilIdle();
        ASSERT_EQ(site->state, kStateSiteDone);
        const long files = site->files;
        EXPECT_EQ(frontend.runner.Continue(), autoreset);
        frontend.RunUntilIdle();
        EXPECT_EQ(site->files, files) << "afresh when reset, untouched when not";
        EXPECT_EQ(frontend.ends.size(), autoreset ? 2u : 1u);
    }
    Fixture f;
    ASSERT_TRUE(f.server.Ok());
    WebSite* site = f.AddSite("/index.html");
    site->settings.downloaddelay = 1;
    Frontend frontend(f.project);
    EXPECT_EQ(frontend.runner.AutosaveSeconds(), f.project.autosaveminutes * 60);
    frontend.runner.SetAutosaveSeconds(1);
    frontend.runner.Start();
    QTimer::singleShot(2500, &App(), [&] { frontend.runner.Pause(); });
    frontend.RunUntilIdle();
    ASSERT_FALSE(frontend.saves.empty());
    EXPECT_EQ(frontend.saves.front(), SaveReason::Periodic);
    EXPECT_EQ(frontend.saves.back(), SaveReason::RunEnded);
}

} // namespace
