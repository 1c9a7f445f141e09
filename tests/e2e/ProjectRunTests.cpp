// Whole projects on worker threads: thread limits, retiring, pausing, and reports on the main
// thread.
#include "../server/TestServer.h"
#include "app/engine/Project.h"
#include "app/engine/SiteObserver.h"
#include "app/engine/SiteThread.h"
#include "app/engine/WebSite.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Handles the workers' reports on the main thread, as a front end must, and
// reacts to the end of crawling the way the front ends do.
struct Frontend : SiteObserver {
    explicit Frontend(Project& watched) : project(watched) { project.observer = this; }
    ~Frontend() override { project.observer = nullptr; }

    void SiteStateChanged(WebSite* site) override {
        bool onWorker = QThread::currentThread() != App().thread();
        QMetaObject::invokeMethod(
            &App(),
            [this, site, onWorker] {
                reportsFromWorkers += onWorker;
                states.push_back(std::string(site->GetName()) + " " + site->GetStateName());
                maxRunning = std::max(maxRunning, project.threads.count);
                project.ManageThreads(!paused);
                if (project.IsIdle()) QCoreApplication::quit();
            },
            Qt::BlockingQueuedConnection);
    }
    void FileProcessed(WebSite*, SiteFile*) override { ++files; }

    // Runs the event loop until no thread is left, within a generous bound.
    void RunUntilIdle() {
        QTimer::singleShot(60000, &App(), [] { QCoreApplication::quit(); });
        if (!project.IsIdle()) QCoreApplication::exec();
        project.StopAll();
        for (int i = 0; i < 500 && CWebSiteThread::LiveCount() > 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    Project& project;
    std::vector<std::string> states;
    std::atomic<int> files{0};
    long maxRunning = 0;
    int reportsFromWorkers = 0;
    bool paused = false;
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
    f.project.Start();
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

    f.project.Resume();
    EXPECT_TRUE(f.project.IsIdle()) << "resuming skips sites that are done";
}

TEST(ProjectRun, PauseAndContinue) {
    Fixture f;
    ASSERT_TRUE(f.server.Ok());
    WebSite* site = f.AddSite("/index.html");
    site->settings.maxfiles = 2;
    Frontend frontend(f.project);
    f.project.Start();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->state, kStateSessionDone);
    EXPECT_EQ(site->files, 2);

    f.project.Resume();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->files, 4) << "the next session continues where the last one ended";

    site->settings.maxfiles = 0;
    frontend.paused = true;
    f.project.Resume();
    f.project.PauseAll();
    frontend.RunUntilIdle();
    EXPECT_EQ(site->state, kStatePaused);
    EXPECT_LT(site->files, 11);
}

} // namespace
