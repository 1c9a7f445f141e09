// Whole projects on worker threads: thread limits, retiring, pausing, reports on the main
// thread, and the polite crawling that spans sites: a shared pace per host, and sitemaps.
#include "../server/TestServer.h"
#include "app/engine/access/SiteEdits.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteObserver.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/run/CrossThread.h"
#include "app/engine/run/ProjectRunner.h"
#include "app/engine/run/SiteThread.h"
#include "inet/InetFile.h"
#include "tests/support/Gzip.h"
#include "tests/support/ShortMinute.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Qt keeps references to argc and argv for the life of the application object, so they are static
// like the object itself. It is made on the first call and belongs to the thread that makes it;
// the fixtures call this in their constructors, before a worker runs, so that thread is the test's
// own.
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
    // The runner's callbacks write to saves and ends, which are declared after it and so
    // constructed later; they may run only once this constructor is over. The project gets its
    // observer in the body for the same reason, when the members a report touches exist.
    explicit Frontend(Project& watched)
        : project(watched), runner(
                                watched,
                                [this](SaveReason reason) {
                                    // Nothing is written to disk. The reason is recorded before
                                    // the answer is given, so a save that is made to fail still
                                    // shows up as one that was asked for.
                                    saves.push_back(reason);
                                    return saveSucceeds;
                                },
                                [this](const RunEnd& end) {
                                    ends.push_back(end);
                                    // Leaves the loop that RunUntilIdle entered. Without a running
                                    // loop quit does nothing, which is why RunUntilIdle looks at
                                    // the project before it enters one.
                                    QCoreApplication::quit();
                                }) {
        project.observer = this;
    }
    // The tests declare the front end after the fixture, so it is destroyed first and the project
    // still exists here. Clearing the pointer keeps the project from reporting to an observer that
    // is gone.
    ~Frontend() override { project.observer = nullptr; }

    void SiteStateChanged(WebSite* site) override {
        // This has to be read before the hop below: inside that function the current thread is the
        // main one, whoever reported.
        bool onWorker = QThread::currentThread() != App().thread();
        // The states, the published states and the plain counters are touched on the main thread
        // alone, so they need no lock. A worker's report is handled once the main thread runs its
        // event loop, so right after Start a test can look at the project before any such report
        // has changed it.
        RunOnThreadAndWait(&App(), [this, site, onWorker] {
            reportsFromWorkers += onWorker;
            states.push_back(std::string(site->GetName()) + " " + site->GetStateName());
            // A site without a snapshot is noted as "missing", which makes this list differ from
            // states where a test compares the two.
            const auto shown = project.SnapshotOf(site->id);
            published.push_back(std::string(site->GetName()) + " " +
                                (shown ? shown->StateName() : "missing"));
            maxRunning = std::max(maxRunning, project.threads.count);
            // This comes last because the runner may answer a report by starting another site or
            // ending the run, and what the test records must describe the moment of the report.
            runner.SiteReported();
        });
    }
    // Unlike a state report this stays on the calling thread, so several workers may add at once
    // and the counter is atomic.
    void FileProcessed(WebSite*, SiteFile*) override { ++files; }

    // Runs the event loop until no thread is left, within a generous bound.
    void RunUntilIdle() {
        // A crawl that hangs is left after a minute, and the test then fails on its own checks
        // instead of blocking the whole test program.
        QTimer::singleShot(60000, &App(), [] { QCoreApplication::quit(); });
        // A run that is already over has called quit to no effect, and entering the loop now would
        // wait for the timer above.
        if (!project.IsIdle()) QCoreApplication::exec();
        runner.Stop();
        // Ended threads may outlive the loop for a moment. Processing events lets through what
        // they still have for the main thread, and 500 rounds with a pause of 5 ms each give them
        // at least 2.5 seconds before the wait is given up.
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
    // The highest thread count seen when a report was handled, not a continuous measurement.
    long maxRunning = 0;
    int reportsFromWorkers = 0;
};

// Serves the shared e2e site, which counts eleven files when crawled whole from index.html;
// several tests use that number. Each fixture has a local root of its own, so the log of one run
// never mixes with that of another.
struct Fixture {
    Fixture() : server(LINKMOOR_TEST_SERVER, {"--root", std::string(LINKMOOR_E2E_DIR) + "/site"}) {
        App();
        char pattern[] = "/tmp/linkmoor-run-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern is an array and not a string
        // literal.
        root = mkdtemp(pattern);
        project.localpath = root.c_str();
    }
    ~Fixture() { std::filesystem::remove_all(root); }
    // The path is the start page on the test server. Downloads are off, so a crawl maps the site
    // without keeping copies. Tests may change the settings of the returned site until the run
    // starts, and they leave the site to the project without deleting it.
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

// Three sites and a limit of two mean that the third can start only after one of the first two has
// ended, so all three reaching their end shows that a retired thread made room.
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
    // Three start pages alone would give three files, so a fourth shows that links were followed.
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
    // The worker exists before the download is asked for, so the request meets a site that is
    // being crawled rather than an idle one.
    ASSERT_EQ(f.project.threads.count, 1);
    std::atomic<bool> done{false};
    // Starts as true so that a callback that never ran cannot pass for one that ran on the worker.
    std::atomic<bool> onMain{true};
    SiteEdits::DownloadOutcome outcome;
    // The callback holds references to the locals above, so the run must be over before the test
    // leaves this scope. It sets done last: once the test has read done as true, the plain outcome
    // written before it can be read from this thread too.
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
    // The limit counts the files of one session while files counts over all of them, so the first
    // run stops at 2 and the next at 2 + 2 = 4.
    site->settings.maxfiles = 2;
    Frontend frontend(f.project);
    frontend.runner.Start();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->state, kStateSessionDone);
    EXPECT_EQ(site->files, 2);

    frontend.runner.Continue();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->files, 4) << "the next session continues where the last one ended";

    // Zero lifts the limit, so nothing but the pause can stop this third run before the site's
    // eleven files are done. The pause is asked for straight after the start, before the main
    // thread has handled a worker's report.
    site->settings.maxfiles = 0;
    frontend.runner.Continue();
    frontend.runner.Pause();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->state, kStatePaused);
    EXPECT_LT(site->files, 11);
}

// The site log, whole.
std::string LogOf(WebSite* site) {
    // Read as bytes, so the carriage returns that the tests search for stay as they were written.
    std::ifstream in(site->GetLogPath().GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
long Count(const std::string& text, const std::string& part) {
    long count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The time limit counts a session from its first file to its end, the download delay's waits
// too: the site it pauses stays paused, with its log whole, until the user goes on. A minute lasts
// two seconds here.
TEST(ProjectRun, TheTimeLimitPausesUntilTheUserGoesOn) {
    // Shortens the minute for as long as it lives, so it stands before the loop and covers both
    // cases. A limit of one minute then ends a session after about two seconds.
    const test_support::ShortMinute minute(std::chrono::seconds(2));
    // A zero switches that kind of pacing off, so each case slows the crawl in one way only. Both
    // are slow enough to meet the limit first: eleven files at one a second need about ten
    // seconds, and at three a second, even with three at once at the start, the other eight need
    // more than 2.6.
    const struct {
        const char* what;
        long downloaddelay, hostrate;
    } cases[] = {
        {"one file a second, on the download delay's ticks", 1, 0},
        {"three files a second, one burst", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        ASSERT_TRUE(f.server.Ok());
        WebSite* site = f.AddSite("/index.html");
        site->settings.maxminutes = 1;
        site->settings.downloaddelay = c.downloaddelay;
        site->settings.hostrate = c.hostrate;
        Frontend frontend(f.project);
        frontend.runner.Start();
        frontend.RunUntilIdle();
        EXPECT_EQ(site->state, kStatePaused);
        // A second "Paused" in the list would mean that the runner had started the site again by
        // itself and the limit had stopped it once more.
        EXPECT_EQ(std::count(frontend.states.begin(), frontend.states.end(),
                             std::string(site->GetName()) + " Paused"),
                  1)
            << "not started again";
        ASSERT_EQ(frontend.ends.size(), 1u);
        EXPECT_EQ(frontend.ends[0].outcome, RunOutcome::Paused);
        EXPECT_GT(site->files, 1);
        EXPECT_LT(site->files, 11);
        EXPECT_GE(site->seconds, 2) << "the whole session";
        EXPECT_LE(site->seconds, 4);
        // Each file's entry in the log opens with this rule of equal signs, so a count below the
        // number of files would mean that the pause had cut the log short.
        EXPECT_EQ(Count(LogOf(site), "\r\n========== "), site->files)
            << "every file of the session in its log";

        // Copied because files goes on counting in the next session. The limits are lifted so that
        // the rest of the site is crawled in one go.
        const long paused = site->files;
        site->settings.maxminutes = 0;
        site->settings.downloaddelay = 0;
        site->settings.hostrate = 0;
        frontend.runner.Continue();
        frontend.RunUntilIdle();
        EXPECT_EQ(site->state, kStateSiteDone) << "the user went on";
        EXPECT_EQ(site->files, 11);
        EXPECT_GT(site->files, paused);
    }
}

// What the end of a run does, for every combination of the project's switches and the outcome:
// the one place both front ends take it from.
TEST(ProjectRun, EndOfRunTable) {
    // The rows follow a few rules. A finished run is saved if autosavedone is set, a paused one if
    // autosavepaused is set, and either one if always is set. Only a finished run quits, and only
    // with autoquit: the eighth row has every switch on but always, and is paused, so it saves and
    // stays open. A failing save turns saved into saveFailed.
    const struct {
        bool pause; // paused by the user, else every site ends its session
        bool autosavedone, autosavepaused, autoquit, saveSucceeds;
        bool always; // the command line's: every end saves
        RunOutcome outcome;
        bool saved, saveFailed, quit;
    } cases[] = {
        {false, true, false, false, true, false, RunOutcome::Done, true, false, false},
        {false, false, true, false, true, false, RunOutcome::Done, false, false, false},
        {false, true, true, true, true, false, RunOutcome::Done, true, false, true},
        {false, false, false, true, true, false, RunOutcome::Done, false, false, true},
        {false, true, false, false, false, false, RunOutcome::Done, false, true, false},
        {true, false, true, false, true, false, RunOutcome::Paused, true, false, false},
        {true, true, false, false, true, false, RunOutcome::Paused, false, false, false},
        {true, true, true, true, true, false, RunOutcome::Paused, true, false, false},
        {true, false, false, true, true, false, RunOutcome::Paused, false, false, false},
        {true, false, true, false, false, false, RunOutcome::Paused, false, true, false},
        {false, false, false, true, true, true, RunOutcome::Done, true, false, true},
        {true, false, false, false, true, true, RunOutcome::Paused, true, false, false},
        {true, false, false, false, false, true, RunOutcome::Paused, false, true, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.server.Ok());
        WebSite* site = f.AddSite("/index.html");
        // With two files a session the site stops long before its eleven are done, and the run
        // still counts as Done, since no user paused it. Without a limit the site is still busy
        // when the pause arrives.
        site->settings.maxfiles = c.pause ? 0 : 2;
        f.project.autosavedone = c.autosavedone;
        f.project.autosavepaused = c.autosavepaused;
        f.project.autoquit = c.autoquit;
        Frontend frontend(f.project);
        frontend.saveSucceeds = c.saveSucceeds;
        frontend.runner.SetSaveEveryRunEnd(c.always);
        ASSERT_TRUE(frontend.runner.Start());
        EXPECT_FALSE(frontend.runner.IsPaused());
        if (c.pause) frontend.runner.Pause();
        frontend.RunUntilIdle();
        // The row number is the distance of c from the start of the table, which works because c
        // is a reference to the element and not a copy.
        const int row = static_cast<int>(&c - cases);
        ASSERT_EQ(frontend.ends.size(), 1u) << row;
        const RunEnd& end = frontend.ends[0];
        EXPECT_EQ(end.outcome, c.outcome) << row;
        EXPECT_EQ(end.saved, c.saved) << row;
        EXPECT_EQ(end.saveFailed, c.saveFailed) << row;
        EXPECT_EQ(end.quit, c.quit) << row;
        // A failed save was asked for as well, so both results expect exactly one call with
        // RunEnded, and a row with neither expects none.
        const bool asked = c.saved || c.saveFailed;
        EXPECT_EQ(frontend.saves,
                  asked ? std::vector<SaveReason>{SaveReason::RunEnded} : std::vector<SaveReason>{})
            << row;
        // The runner calls itself paused after either outcome, so this holds for the finished rows
        // as well as for the paused ones.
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
    // Filled by the reader thread alone and looked at after join, so it needs no lock.
    std::vector<std::string> faults;
    std::thread reader([&] {
        std::map<SiteId, long> lastFiles;
        while (!ended) {
            for (const SiteSnapshot& site : f.project.Snapshots()) {
                // The three checks compare numbers within one copy or with the copy before it, so
                // they hold at any moment of the crawl. Five files done with four entries known,
                // for example, could only come from a copy taken halfway through an update. An id
                // not seen before starts at zero in lastFiles.
                if (site.files < lastFiles[site.id]) faults.push_back(site.name + " went back");
                if (site.files > site.entries) faults.push_back(site.name + " did unknown files");
                if (site.errors > site.files) faults.push_back(site.name + " failed unknown files");
                lastFiles[site.id] = site.files;
            }
            ++reads;
            // The short sleep leaves the workers time between reads while still giving thousands
            // of reads a second at most.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    frontend.runner.Start();
    frontend.RunUntilIdle();
    ended = true;
    // The reader uses locals of this test by reference, so it must have ended before they are
    // checked or go out of scope.
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(faults, std::vector<std::string>{});
    // Both lists grow by one entry in each report, so equal lists mean that each state was
    // published before its report was handled, in the same order.
    EXPECT_EQ(frontend.published, frontend.states);

    for (size_t i = 0; i < sites.size(); ++i) {
        const WebSite* site = sites[i];
        EXPECT_EQ(site->id, ids[i]) << "an identity lasts";
        const auto last = f.project.SnapshotOf(ids[i]);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->state, kStateSiteDone);
        EXPECT_GT(last->files, 0);
        // No worker is left by now, so the live fields can be read here without a snapshot and
        // compared with the last one.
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
        // Continue tells whether it started anything: with every site done that happens only when
        // the project resets them.
        EXPECT_EQ(frontend.runner.Continue(), autoreset);
        frontend.RunUntilIdle();
        EXPECT_EQ(site->files, files) << "afresh when reset, untouched when not";
        // The file count is the same in both cases, because a reset crawl counts up to the same
        // number again. The second end of a run is what shows that one took place.
        EXPECT_EQ(frontend.ends.size(), autoreset ? 2u : 1u);
    }
    Fixture f;
    ASSERT_TRUE(f.server.Ok());
    WebSite* site = f.AddSite("/index.html");
    // One file a second makes the eleven files last about ten seconds, so the site is still being
    // crawled when the periodic saves come after about one and two seconds and when the pause
    // comes at 2.5.
    site->settings.downloaddelay = 1;
    Frontend frontend(f.project);
    EXPECT_EQ(frontend.runner.AutosaveSeconds(), f.project.autosaveminutes * 60);
    frontend.runner.SetAutosaveSeconds(1);
    frontend.runner.Start();
    QTimer::singleShot(2500, &App(), [&] { frontend.runner.Pause(); });
    frontend.RunUntilIdle();
    ASSERT_FALSE(frontend.saves.empty());
    EXPECT_EQ(frontend.saves.front(), SaveReason::Periodic);
    // Nothing is switched on here for saving a paused run, so this also relies on autosavepaused
    // being set in a new project.
    EXPECT_EQ(frontend.saves.back(), SaveReason::RunEnded);
}

// A folder of files served on 127.0.0.1, written by the test, and a project whose local root is
// a second folder.
struct ServedFixture {
    explicit ServedFixture(const std::vector<std::pair<std::string, std::string>>& files,
                           const std::string& routes = "") {
        App();
        char served[] = "/tmp/linkmoor-served-XXXXXX";
        char local[] = "/tmp/linkmoor-run-XXXXXX";
        dir = mkdtemp(served);
        root = mkdtemp(local);
        Write(files);
        std::vector<std::string> args = {"--root", dir};
        if (!routes.empty()) {
            // Kept in the local root and not in the served folder, so the routes are not
            // themselves a file of the site.
            std::ofstream(root + "/routes.json") << routes;
            args.insert(args.end(), {"--routes", root + "/routes.json"});
        }
        // Made here and not in the initializer list because its arguments name folders that exist
        // only by now.
        server = std::make_unique<TestServer>(LINKMOOR_TEST_SERVER, args);
        project.localpath = root.c_str();
    }
    ~ServedFixture() {
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(root);
    }
    // Also used after the server has started, for files whose text holds its address, since the
    // port is known only then. A name written before is replaced.
    void Write(const std::vector<std::pair<std::string, std::string>>& files) const {
        for (const auto& [name, content] : files) {
            const std::filesystem::path path = std::filesystem::path(dir) / name;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << content;
        }
    }
    WebSite* Site(const std::string& path, bool serverAsRoot) {
        auto* site = new WebSite(&project, server->Url(path).c_str(), serverAsRoot);
        site->settings.downloadfiles = false;
        project.AddWebSite(site);
        return site;
    }
    // When the server's requests since the last call arrived, in seconds.
    std::vector<double> RequestTimes() const {
        InetFile stats;
        // The reset empties the server's list, so the next call sees later requests only. The
        // request for the list is not among the times: the rate test counts exactly the crawl's
        // own.
        stats.GetTextFile(server->Url("/__stats?times=1&reset=1").c_str(), true, 0, 0);
        const std::string text = stats.data ? stats.data : "";
        std::vector<double> times;
        size_t at = text.find("\"times\": [");
        if (at == std::string::npos) return times;
        // Skips the ten characters of the key and its bracket. Each number is then read by strtod,
        // which tells where it stopped, and the comma and space after it are stepped over: "[0.1,
        // 0.25]" gives two times. A reply without the key gives an empty list.
        at += 10;
        while (at < text.size() && text[at] != ']') {
            char* end = nullptr;
            times.push_back(std::strtod(text.c_str() + at, &end));
            at = static_cast<size_t>(end - text.c_str());
            while (at < text.size() && (text[at] == ',' || text[at] == ' '))
                ++at;
        }
        return times;
    }

    std::string dir;
    std::string root;
    std::unique_ptr<TestServer> server;
    Project project;
};

// The last link names page 1 again with a query, which counts as a file of its own. A count of 4
// therefore gives five links, and with the index page six files.
std::string Pages(const std::string& prefix, int count) {
    std::string html = "<!doctype html><html><body><nav>";
    for (int i = 1; i <= count; ++i)
        html += "<a href=\"./" + prefix + std::to_string(i) + ".html\">Page " + std::to_string(i) +
                "</a>";
    return html + "<a href=\"./" + prefix + "1.html?sort=new\">Newest</a></nav></body></html>";
}

// Two sites on one server, each on its own thread, share the strictest of their rates: counted at
// the server, no second holds more than the rate and one turn begun late.
TEST(ProjectRun, SitesOfOneHostShareItsRate) {
    std::vector<std::pair<std::string, std::string>> files = {{"a/index.html", Pages("a", 4)},
                                                              {"b/index.html", Pages("b", 4)}};
    for (int i = 1; i <= 4; ++i) {
        files.emplace_back("a/a" + std::to_string(i) + ".html", "<p>a</p>");
        files.emplace_back("b/b" + std::to_string(i) + ".html", "<p>b</p>");
    }
    ServedFixture run(files);
    ASSERT_TRUE(run.server->Ok());
    WebSite* a = run.Site("/a/index.html", false);
    WebSite* b = run.Site("/b/index.html", false);
    a->settings.hostrate = 5;
    b->settings.hostrate = 20;
    // Empties the server's list so that the times read after the run are those of the run.
    run.RequestTimes();
    Frontend frontend(run.project);
    frontend.runner.Start();
    frontend.RunUntilIdle();
    EXPECT_EQ(a->state, kStateSiteDone);
    EXPECT_EQ(b->state, kStateSiteDone);
    EXPECT_EQ(a->files, 6);
    EXPECT_EQ(b->files, 6);

    // Sorted because the window count below relies on ascending times, and two connections may be
    // noted out of order.
    std::vector<double> times = run.RequestTimes();
    std::sort(times.begin(), times.end());
    // robots.txt once a site, then its six files.
    ASSERT_EQ(times.size(), 14u);
    size_t most = 0;
    // Counts, from each request on, those that arrived less than a second after it. Starting a
    // window at each request is enough, since the fullest second can be moved to begin at one.
    for (size_t first = 0; first < times.size(); ++first) {
        size_t within = first;
        while (within < times.size() && times[within] < times[first] + 1.0)
            ++within;
        most = std::max(most, within - first);
    }
    EXPECT_LE(most, 6u) << "five a second, and one of slack";
    // Fourteen requests have 13 gaps, which at five a second take 2.6 seconds, less 0.15 for
    // timing. Had each site kept a pace of its own, the slower one would have needed only six
    // gaps, about 1.2 seconds.
    EXPECT_GE(times.back() - times.front(), 13 * 0.2 - 0.15)
        << "the faster site was held to the slower one's pace";
}

// The addresses go into the XML as given, so a caller escapes an ampersand itself and may also
// pass a CDATA section.
std::string UrlSet(const std::vector<std::string>& locs) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
                      "xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\">\n";
    for (const std::string& loc : locs)
        xml += "  <url><loc>" + loc + "</loc><changefreq>weekly</changefreq></url>\n";
    return xml + "</urlset>\n";
}

// The robots.txt names a sitemap index whose children are a gzipped and a plain sitemap; the
// server's /sitemap.xml adds one more. Their pages are crawled as links of the start page; what
// lies outside the site, what robots.txt disallows, and local files are not. They are read once
// a crawl, at its start.
TEST(ProjectRun, SitemapsQueueTheirPages) {
    ServedFixture run(
        {{"index.html", "<!doctype html><html><body><a href=\"./about.html\">About</a>"
                        "</body></html>"},
         {"about.html", "<p>about</p>"},
         {"products.html", "<p>products</p>"},
         {"news.html", "<p>news</p>"},
         {"from-root.html", "<p>listed in /sitemap.xml</p>"},
         {"private/secret.html", "<p>secret</p>"},
         {"img/hero.png", "png"}},
        R"({"routes": [{"path": "/guide/intro", "body": "<p>intro</p>",
                            "headers": {"Content-Type": "text/html"}}]})");
    ASSERT_TRUE(run.server->Ok());
    const std::string base = run.server->Base();
    // Written after the server has started, because the robots.txt and the sitemaps hold full
    // addresses with its port.
    run.Write(
        {{"robots.txt", "User-agent: *\nDisallow: /private/\n\nSitemap: " + base +
                            "/sitemaps/index.xml\nSitemap: http://elsewhere.invalid/sitemap.xml\n"
                            "Sitemap: file://" +
                            run.root + "/leaked.txt\n"},
         {"sitemaps/index.xml",
          "<?xml version=\"1.0\"?>\n<sitemapindex "
          "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
          "<sitemap><loc>" +
              base +
              "/sitemaps/pages.xml.gz</loc><lastmod>2024-05-01</lastmod></sitemap>\n"
              "<sitemap><loc>" +
              base + "/sitemaps/news.xml</loc></sitemap>\n<sitemap><loc>file://" + run.root +
              "/leaked.txt" +
              "</loc></sitemap>\n<sitemap><loc>http://elsewhere.invalid/child.xml</loc>"
              "</sitemap>\n</sitemapindex>\n"},
         {"sitemaps/pages.xml.gz",
          test_support::Gzip(
              UrlSet({base + "/guide/intro", base + "/products.html?id=7&amp;ref=sitemap",
                      base + "/private/secret.html", "http://elsewhere.invalid/page.html",
                      "file:///etc/passwd", base + "/../../etc/passwd"}) +
              "<url><loc>" + base + "/gallery.html</loc><image:image><image:loc>" + base +
              "/img/hero.png</image:loc></image:image></url>")},
         {"sitemaps/news.xml", UrlSet({"<![CDATA[" + base + "/news.html]]>"})},
         {"sitemap.xml", UrlSet({base + "/from-root.html"})},
         {"gallery.html", "<p>gallery</p>"}});
    // A local file that a sitemap names must never be read: were it, its page would be crawled.
    std::ofstream(run.root + "/leaked.txt") << base << "/leaked.html\n";
    run.Write({{"leaked.html", "<p>read from a local file</p>"}});
    WebSite* site = run.Site("/index.html", true);
    site->settings.parsesitemaps = true;
    // On so that the site count checked below means something: addresses on another host could now
    // lead to new sites. Recording discarded links lets the test find what was refused.
    site->settings.autowebsites = true;
    site->settings.discardedlinks = true;
    // In sessions of a few files: a session that continues the crawl does not read them again.
    site->settings.maxfiles = 4;
    Frontend frontend(run.project);
    frontend.runner.Start();
    frontend.RunUntilIdle();
    // The bound keeps a site that never finishes from holding the test here; the state check after
    // the loop then fails.
    for (int session = 0; session < 5 && site->state == kStateSessionDone; ++session) {
        frontend.runner.Continue();
        frontend.RunUntilIdle();
    }
    EXPECT_EQ(site->state, kStateSiteDone);
    auto* listed =
        static_cast<LinkNode*>(site->linkslist.FindNode((base + "/from-root.html").c_str(), 1, 0));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->count, 1) << "found once, whatever the sessions";

    // Level 1 is that of a page linked from the start page, and the pages from the sitemaps must
    // get it too. The query's escaped ampersand is expected back as a plain one.
    const struct {
        const char* name;
        long level; // -1: never queued
    } files[] = {
        {"about.html", 1},
        {"guide/intro", 1},
        {"products.html?id=7&ref=sitemap", 1},
        {"news.html", 1},
        {"from-root.html", 1},
        {"gallery.html", 1},
        {"private/secret.html", -1},
        {"img/hero.png", -1},
        {"etc/passwd", -1},
        {"leaked.html", -1},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        auto* entry = static_cast<SiteFile*>(site->filelist.FindNode(f.name, 0, 0));
        if (f.level < 0) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->processed);
        EXPECT_EQ(entry->linklevel, f.level);
        ASSERT_NE(entry->file, nullptr);
        EXPECT_EQ(entry->file->httpstatus, 200);
    }
    EXPECT_EQ(run.project.SiteCount(), 1) << "no site made for what a sitemap lists elsewhere";
    for (const char* outside : {"http://elsewhere.invalid/page.html", "file:///etc/passwd"})
        EXPECT_NE(site->discardedlist.FindNode(outside, 1, 0), nullptr) << outside;
    EXPECT_NE(site->discardedlist.FindNode((base + "/private/secret.html").c_str(), 1, 0), nullptr)
        << "robots.txt's rules apply";
}

// A site whose run has ended and that a link of another site gives a new file is crawled again
// in the same run.
TEST(ProjectRun, AnEndedSiteALinkWakesRunsInTheSameRun) {
    ServedFixture woken(std::vector<std::pair<std::string, std::string>>{
        {"index.html", "<p>first</p>"}, {"new.html", "<p>new</p>"}});
    ASSERT_TRUE(woken.server->Ok());
    char pattern[] = "/tmp/linkmoor-served-XXXXXX";
    // The linking page needs the address of the first server, so its folder is written after that
    // server is up. A second server on another port makes it a different site.
    const std::string linking = mkdtemp(pattern);
    std::ofstream(linking + "/index.html")
        << "<a href=\"" << woken.server->Url("/new.html") << "\">new</a>";
    TestServer other(LINKMOOR_TEST_SERVER, {"--root", linking});
    ASSERT_TRUE(other.Ok());
    WebSite* ended = woken.Site("/index.html", true);
    Frontend frontend(woken.project);
    frontend.runner.Start();
    frontend.RunUntilIdle();
    ASSERT_EQ(ended->state, kStateSiteDone);
    // The start page links nothing, so new.html is unknown to this site until the other one names
    // it.
    ASSERT_EQ(ended->files, 1);

    auto* finder = new WebSite(&woken.project, other.Url("/index.html").c_str(), true);
    finder->settings.downloadfiles = false;
    finder->settings.autowebsites = true;
    woken.project.AddWebSite(finder);
    // The new site is the one with work to do; the ended one is done and gets its second file only
    // through the link found during this run.
    frontend.runner.Continue();
    frontend.RunUntilIdle();
    EXPECT_EQ(woken.project.SiteCount(), 2) << "the site was found, not made again";
    auto* added = static_cast<SiteFile*>(ended->filelist.FindNode("new.html", 1, 0));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->processed) << "crawled in the run that found it";
    EXPECT_EQ(ended->state, kStateSiteDone);
    EXPECT_EQ(ended->files, 2);
    // One end for each of the two runs: waking the ended site prolongs the second run and does not
    // begin a third.
    ASSERT_EQ(frontend.ends.size(), 2u);
    EXPECT_EQ(frontend.ends[1].outcome, RunOutcome::Done);
    std::filesystem::remove_all(linking);
}

} // namespace
