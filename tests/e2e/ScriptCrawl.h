// ScriptCrawl: a real crawl of the fixture site on the project's worker threads, with a site
// script.
#pragma once

#include "../server/TestServer.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/ScriptEngine.h"
#include "app/engine/model/SiteObserver.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/run/CrossThread.h"
#include "app/engine/run/ProjectRunner.h"
#include "app/engine/run/SiteThread.h"
#include "app/persist/FileTypesFile.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Qt's JavaScript engine needs the application object; made once per program.
inline QCoreApplication& ScriptTestApp() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Usage: ScriptCrawl crawl("crawl.js", "function OnFile(root, file) { ... }");
//        crawl.Bind(ScriptEngine::kOnFile, "OnFile"); crawl.Run();
//        then crawl.site, crawl.Log(), crawl.Processed() ...
// The site maps http://127.0.0.1:port/index.html of tests/e2e/site; its
// project allows scripts unless told otherwise.
class ScriptCrawl : public SiteObserver {
public:
    ScriptCrawl(const std::string& scriptName, const std::string& scriptText)
        : server(LINKMOOR_TEST_SERVER,
                 {"--root", std::string(LINKMOOR_E2E_DIR) + "/site", "--routes",
                  std::string(LINKMOOR_E2E_DIR) + "/routes.json"}) {
        ScriptTestApp();
        char pattern[] = "/tmp/linkmoor-script-XXXXXX";
        root = mkdtemp(pattern);
        LoadFileTypes(types, LINKMOOR_DATA_DIR "/Linkmoor.ext");
        WebSite::SetApplicationFileTypes(&types);
        project.localpath = root.c_str();
        project.projectdir = root.c_str();
        project.scriptsallowed = true;
        project.observer = this;
        site = new WebSite(&project, (server.Base() + "/index.html").c_str(), false);
        site->settings.downloadfiles = false;
        site->settings.discardedlinks = true;
        project.AddWebSite(site);
        site->Reset(true);
        scriptPath = root + "/" + scriptName;
        std::ofstream(scriptPath, std::ios::binary) << scriptText;
        site->scriptfilename = scriptPath.c_str();
    }
    ~ScriptCrawl() override {
        project.StopAll();
        WaitForThreads();
        project.observer = nullptr;
        WebSite::SetApplicationFileTypes(nullptr);
        std::filesystem::remove_all(root);
    }

    ScriptEvent* Bind(long kind, const char* routine, long filters = -1,
                      const char* filefilter = "", long enabled = 1) {
        auto* event = new ScriptEvent(routine);
        event->eventkind = kind;
        event->filters = filters;
        event->filefilter = filefilter;
        event->enabled = enabled;
        site->scriptevents.AddNode(event, -1);
        return event;
    }

    // Starts the project and runs the event loop until no thread is left.
    void Run() {
        project.Start();
        QTimer::singleShot(60000, &ScriptTestApp(), [] { QCoreApplication::quit(); });
        if (!project.IsIdle()) QCoreApplication::exec();
        project.StopAll();
        WaitForThreads();
    }

    // Starts the project and drives it with the runner of both front ends, which retires ended
    // threads, gives one to the sites still waiting and ends the run; within 10 seconds.
    void RunWithRunner() {
        ProjectRunner driver(
            project, [](SaveReason) { return true; },
            [this](const RunEnd& end) {
                ends.push_back(end);
                QCoreApplication::quit();
            });
        runner = &driver;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::quit(); });
        guard.start(10000);
        if (driver.Start()) QCoreApplication::exec();
        runner = nullptr;
        driver.Stop();
        WaitForThreads();
    }

    // How many reports said that a site went to state (a name as "Paused").
    long Reported(const std::string& site, const std::string& state) const {
        return std::count(reported.begin(), reported.end(), site + " " + state);
    }

    // The site log, line by line (its lines end in CR LF; a file's header
    // line brings blank lines around it).
    std::vector<std::string> Log() const {
        std::ifstream in(site->GetLogPath().GetString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string all = text.str();
        size_t from = 0;
        for (size_t at; (at = all.find("\r\n", from)) != std::string::npos; from = at + 2)
            lines.push_back(all.substr(from, at - from));
        if (from < all.size()) lines.push_back(all.substr(from));
        return lines;
    }
    // The whole log, for the messages of failed expectations.
    std::string LogText() const {
        std::string text;
        for (const std::string& line : Log())
            text += line + "\n";
        return text;
    }
    bool Logged(const std::string& line) const {
        std::vector<std::string> lines = Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // How many log lines begin with prefix.
    long CountLogged(const std::string& prefix) const {
        long count = 0;
        for (const std::string& line : Log())
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    // The position of the first line beginning with prefix, or -1.
    long Where(const std::string& prefix) const {
        std::vector<std::string> lines = Log();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
        return -1;
    }
    // The line after the first line that is exactly `line`.
    std::string LineAfter(const std::string& line) const {
        std::vector<std::string> lines = Log();
        auto found = std::find(lines.begin(), lines.end(), line);
        return found != lines.end() && found + 1 != lines.end() ? *(found + 1) : "";
    }

    std::set<std::string> Entries(bool processed) const {
        std::set<std::string> names;
        for (Node* n = site->filelist.head; n; n = n->next) {
            auto* entry = static_cast<SiteFile*>(n);
            if (processed ? entry->processed : entry->excluded) names.insert(entry->GetName());
        }
        return names;
    }
    std::set<std::string> Processed() const { return Entries(true); }
    std::set<std::string> Excluded() const { return Entries(false); }
    SiteFile* Entry(const char* name) const {
        return static_cast<SiteFile*>(site->filelist.FindNode(name, 1, 0));
    }
    std::string Root() const { return site->rooturl.GetString(); }
    std::string Url(const std::string& path) const { return server.Base() + "/" + path; }

    // ---- SiteObserver: reports handled on the main thread, as a front end must ----
    void SiteStateChanged(WebSite* changed) override {
        auto handle = [this, changed] {
            reported.push_back(std::string(changed->GetName()) + " " + changed->GetStateName());
            if (runner) {
                runner->SiteReported();
                return;
            }
            // Sites made for external links are not crawled here.
            project.ManageThreads(false);
            if (project.IsIdle()) QCoreApplication::quit();
        };
        RunOnThreadAndWait(&ScriptTestApp(), handle);
    }

    TestServer server;
    std::string root;
    std::string scriptPath;
    FileTypeList types;
    Project project;
    WebSite* site = nullptr;
    // The ends of the runs driven by RunWithRunner, and every state a site reported.
    std::vector<RunEnd> ends;
    std::vector<std::string> reported;

private:
    ProjectRunner* runner = nullptr;

    static void WaitForThreads() {
        for (int i = 0; i < 500 && CWebSiteThread::LiveCount() > 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
};

// The files of the fixture site that a map-only crawl processes.
inline const std::set<std::string>& FixtureFiles() {
    static const std::set<std::string> files = {
        "index.html", "sub/page.htm", "sub/other.htm", "list.asp", "list.asp?id=1", "list.asp?id=2",
        "frames.htm", "nav.htm",      "missing.htm",   "old.htm",  "img/logo.gif"};
    return files;
}
