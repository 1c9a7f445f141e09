// The steps around a crawl: robots.txt rules, ToDo files, retries and saving, and the loop's
// limits.
#include "../../../tests/server/TestServer.h"
#include "app/engine/Project.h"
#include "app/engine/SiteRules.h"
#include "app/engine/WebSite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a comparison with expected content fails
// instead of throwing.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A served folder with the given files, and a project whose local root is a
// second temporary folder.
using Files = std::vector<std::pair<std::string, std::string>>;

// The files are written before the server starts, and project is declared after server, so it is
// destroyed first, while the server still runs.
struct Served {
    explicit Served(const Files& files, const std::string& routes = "") {
        char served[] = "/tmp/linkmoor-served-XXXXXX";
        char local[] = "/tmp/linkmoor-local-XXXXXX";
        dir = mkdtemp(served);
        root = mkdtemp(local);
        for (const auto& [name, content] : files) {
            // Names may contain folders, as "docs/drafts/plan.html" does, and an ofstream does not
            // create them.
            fs::create_directories((fs::path(dir) / name).parent_path());
            std::ofstream(fs::path(dir) / name, std::ios::binary) << content;
        }
        std::vector<std::string> args = {"--root", dir};
        if (!routes.empty()) {
            // The path leads through the served folder to its parent, so the routes file lies
            // beside the folder and is not itself part of what is served.
            std::ofstream(dir + "/../" + fs::path(dir).filename().string() + ".json") << routes;
            args.push_back("--routes");
            args.push_back(dir + "/../" + fs::path(dir).filename().string() + ".json");
        }
        server = std::make_unique<TestServer>(LINKMOOR_TEST_SERVER, args);
        project.localpath = root.c_str();
    }
    ~Served() {
        // Has to come before the folder is removed, because the path runs through dir and "..",
        // which resolves only while dir exists. Without a routes file this does nothing.
        fs::remove(dir + "/../" + fs::path(dir).filename().string() + ".json");
        fs::remove_all(dir);
        fs::remove_all(root);
    }
    // Makes a site for a path on the test server and adds it to the project. The full URL is built
    // from Base().
    WebSite* Site(const std::string& path, bool serverAsRoot = false) {
        auto* site = new WebSite(&project, (server->Base() + path).c_str(), serverAsRoot);
        project.AddWebSite(site);
        return site;
    }
    std::string dir;
    std::string root;
    std::unique_ptr<TestServer> server;
    Project project;
};

// Keeps to the rules marked fromrobots, in list order, so rules that the user added do not show up
// in the comparisons.
std::vector<std::string> RobotRules(const WebSite& site) {
    std::vector<std::string> rules;
    for (Node* n = site.excludes.head; n; n = n->next) {
        auto* rule = static_cast<ExcludeFile*>(n);
        if (rule->fromrobots) rules.push_back(rule->GetName());
    }
    return rules;
}

// The expected names show the form the rules take: the leading slash is dropped, "/" alone becomes
// "*", an empty Disallow adds nothing and a trailing comment is cut off.
TEST(CrawlSteps, RobotsRules) {
    struct Case {
        const char* robots;
        std::vector<std::string> rules;
    } cases[] = {
        {"User-agent: *\nDisallow: /cgi-bin/\n", {"cgi-bin/"}},
        {"User-agent: Linkmoor\nDisallow: /\n", {"*"}},
        {"User-agent: linkmoor/2.0\nDisallow: /x\n", {}},
        {"User-agent: *\nUser-agent: otherbot\nDisallow: /x\n", {}},
        {"User-agent: *\nDisallow:\n", {}},
        {"User-agent: *\nDisallow: /Private/Data  # note\n", {"Private/Data"}},
        {"User-agent:*\nDisallow:/a\n", {"a"}},
        {"# only a comment\n\nUser-agent: *\r\nDisallow: /b/\r\nDisallow: /a/\r\n", {"a/", "b/"}},
    };
    Served served(Files{{"index.html", "<html></html>"}});
    ASSERT_TRUE(served.server->Ok());
    for (const auto& c : cases) {
        // Written anew for each case while the same server keeps running.
        std::ofstream(served.dir + "/robots.txt", std::ios::binary) << c.robots;
        WebSite* site = served.Site("/index.html", true);
        // A rule of the user's own, which ProcessRobots must neither remove nor count as one from
        // robots.txt.
        site->excludes.AddTail(new ExcludeFile("mine"));
        EXPECT_TRUE(site->ProcessRobots()) << c.robots;
        EXPECT_EQ(RobotRules(*site), c.rules) << c.robots;
        EXPECT_EQ(site->excludes.count, static_cast<long>(c.rules.size()) + 1)
            << "the user's own rules stay";
        EXPECT_TRUE(site->ProcessRobots());
        EXPECT_EQ(RobotRules(*site), c.rules) << "read anew, not added twice";
        served.project.websites.RemoveNode(site, 1);
    }
    // A site that covers one folder still obeys the server's robots.txt.
    {
        Served scoped(Files{{"robots.txt", "User-agent: *\nDisallow: /docs/drafts/\n"},
                            {"docs/robots.txt", "User-agent: *\nDisallow: /nothing\n"},
                            {"docs/index.html", "<a href='drafts/plan.html'>plan</a>"},
                            {"docs/drafts/plan.html", "<html></html>"}});
        // The site starts in /docs/, where another robots.txt lies. Its "nothing" rule must not
        // appear, which shows that the file at the server's root was read.
        WebSite* site = scoped.Site("/docs/index.html");
        // Makes the crawl keep a record of refused links, which the last check of this block looks
        // for.
        site->settings.discardedlinks = true;
        EXPECT_TRUE(site->ProcessRobots());
        EXPECT_EQ(RobotRules(*site), std::vector<std::string>{"docs/drafts/"});
        site->Reset(true);
        // Crawl returns 0 as long as there is more to do, so the empty loop runs until the crawl
        // ends.
        while (site->Crawl(true) == 0) {
        }
        EXPECT_EQ(site->FindFile((scoped.server->Base() + "/docs/drafts/plan.html").c_str()),
                  nullptr)
            << "the disallowed page is never queued";
        EXPECT_NE(site->discardedlist.FindNode(
                      (scoped.server->Base() + "/docs/drafts/plan.html").c_str(), 1, 0),
                  nullptr);
    }
    Served missing(Files{{"index.html", "<html></html>"}});
    WebSite* site = missing.Site("/index.html", true);
    EXPECT_FALSE(site->ProcessRobots()) << "no robots.txt";
    // When robots.txt is not to be obeyed, its absence no longer counts as a failure.
    site->settings.obeyrobots = false;
    EXPECT_TRUE(site->ProcessRobots());
}

// Mixes a trailing comment, an empty line, a comment line, a foreign URL, a full URL of the site
// and a padded name, and expects three entries in the list.
TEST(CrawlSteps, ToDoFile) {
    Served served(Files{{"a/index.html", "x"}});
    WebSite* site = served.Site("/a/index.html");
    std::string todo = served.root + "/list.todo";
    std::ofstream(todo) << "docs/index.htm # start\n\n# a comment\nhttp://other.test/x\n"
                        << served.server->Base() << "/a/index.html\n"
                        << "  sub/page.htm  \n";
    site->OpenLog();
    EXPECT_TRUE(site->LoadToDoFile(todo.c_str()));
    site->CloseLog();
    std::vector<std::string> queued;
    for (Node* n = site->filelist.head; n; n = n->next) {
        queued.push_back(static_cast<SiteFile*>(n)->GetName());
        EXPECT_EQ(static_cast<SiteFile*>(n)->linklevel, 0);
    }
    // The full URL lies under the site's root /a/, so it is shortened to "index.html", while the
    // foreign URL is logged and not queued.
    EXPECT_EQ(queued, (std::vector<std::string>{"docs/index.htm", "index.html", "sub/page.htm"}));
    std::string log = Read(site->GetLogPath().GetString());
    EXPECT_NE(log.find("ERROR: External URL in ToDo File: http://other.test/x"), std::string::npos)
        << log;
    EXPECT_FALSE(site->LoadToDoFile((served.root + "/none.todo").c_str()));
}

TEST(CrawlSteps, RetriesAndFailedPages) {
    Served served(Files{{"index.html", "<a href='busy.htm'>b</a> <a href='gone.htm'>g</a>"}},
                  R"({"routes": [
                      {"path": "/busy.htm", "status": 503, "body": "busy"},
                      {"path": "/gone.htm", "status": 404, "body": "<html>gone</html>",
                       "headers": {"Content-Type": "text/html"}}]})");
    ASSERT_TRUE(served.server->Ok());
    WebSite* site = served.Site("/index.html");
    // Two retries come on top of the first request, which gives the three requests counted below.
    site->settings.retries = 2;
    site->settings.localizefiles = false;

    FileNode* busy = site->AddFileNode((served.server->Base() + "/busy.htm").c_str());
    // A client of its own for the statistics, so that the site's httpclient is left alone.
    InetFile stats;
    stats.GetTextFile((served.server->Base() + "/__stats?reset=1").c_str(), true, 0, 0);
    // The return value is true although the server answered 503; the failure shows in httpstatus
    // and errors instead.
    EXPECT_TRUE(site->ProcessFile(busy, (served.server->Base() + "/busy.htm").c_str()));
    stats.GetTextFile((served.server->Base() + "/__stats?again=1").c_str(), true, 0, 0);
    EXPECT_NE(std::string(stats.data).find("\"requests\": 3"), std::string::npos)
        << "asked three times: " << stats.data;
    EXPECT_EQ(busy->httpstatus, 503);
    // One failed file counts once, however often it was requested.
    EXPECT_EQ(site->errors, 1);

    FileNode* gone = site->AddFileNode((served.server->Base() + "/gone.htm").c_str());
    EXPECT_TRUE(site->ProcessFile(gone, (served.server->Base() + "/gone.htm").c_str()));
    EXPECT_EQ(gone->httpstatus, 404);
    EXPECT_EQ(site->errors, 2);
    EXPECT_EQ(site->linkslist.count, 0) << "a failed page is not parsed";
    String path;
    ASSERT_TRUE(site->GetLocalPath((served.server->Base() + "/gone.htm").c_str(), path));
    EXPECT_EQ(Read(path.GetString()), "<html>gone</html>") << "the server's error page is kept";
}

TEST(CrawlSteps, SessionsAndLevels) {
    Served served(
        Files{{"index.html", "<a href='a.htm'>a</a><a href='b.htm'>b</a><a href='c.htm'>c</a>"
                             "<a href='d.htm'>d</a>"},
              {"a.htm", "<a href='deep/x.htm'>x</a>"},
              {"b.htm", "b"},
              {"c.htm", "c"},
              {"d.htm", "d"},
              {"deep/x.htm", "x"}});
    ASSERT_TRUE(served.server->Ok());
    WebSite* site = served.Site("/index.html");
    site->settings.downloadfiles = false;
    site->settings.maxfiles = 3;
    // The start page links to four pages, and one of these links to deep/x.htm, a level further
    // than this limit allows.
    site->settings.maxlinklevel = 1;
    EXPECT_EQ(site->Crawl(true), 0);
    EXPECT_EQ(site->Crawl(true), 0);
    // The third file reaches maxfiles, so the session ends with -2 and the counter goes back to 0
    // for the next one.
    EXPECT_EQ(site->Crawl(true), -2);
    EXPECT_EQ(site->state, kStateSessionDone);
    EXPECT_EQ(site->sessionfiles, 0);
    long result = 0;
    // Two files are left, fewer than the limit of three, so this session ends with -3 because
    // nothing more can be crawled.
    while ((result = site->Crawl(true)) == 0) {
    }
    EXPECT_EQ(result, -3);
    EXPECT_EQ(site->files, 5) << "index and its four pages; deep/x.htm is beyond the level";
    // The link was found and added to the list, but the level limit keeps it from being crawled
    // without marking it excluded.
    auto* deep = static_cast<SiteFile*>(site->filelist.FindNode("deep/x.htm", 1, 0));
    ASSERT_NE(deep, nullptr);
    EXPECT_FALSE(deep->processed || deep->excluded) << "left in the list untouched";
}

// gone.htm is linked but not served, so the crawl ends with three files and one error, and only
// that one may be queued again.
TEST(CrawlSteps, ReprocessErrorsRequeuesOnlyFailedFiles) {
    Served served(
        Files{{"index.html", "<a href='ok.htm'>o</a> <a href='gone.htm'>g</a>"}, {"ok.htm", "ok"}});
    ASSERT_TRUE(served.server->Ok());
    WebSite* site = served.Site("/index.html");
    site->settings.localizefiles = false;
    long result = 0;
    while ((result = site->Crawl(true)) == 0) {
    }
    ASSERT_EQ(result, -3);
    ASSERT_EQ(site->files, 3);
    ASSERT_EQ(site->errors, 1);

    EXPECT_EQ(site->ReprocessErrors(), 1);
    // The requeued file is taken out of both totals, 3 files becoming 2 and 1 error becoming 0, so
    // it can be counted again when it is crawled once more.
    EXPECT_EQ(site->files, 2);
    EXPECT_EQ(site->errors, 0);
    EXPECT_EQ(site->state, kStatePaused);
    auto* gone = static_cast<SiteFile*>(site->filelist.FindNode("gone.htm", 1, 0));
    auto* ok = static_cast<SiteFile*>(site->filelist.FindNode("ok.htm", 1, 0));
    ASSERT_TRUE(gone && ok);
    EXPECT_FALSE(gone->processed);
    EXPECT_TRUE(ok->processed) << "a 200 file is left alone";
    EXPECT_EQ(site->NextFile(), gone) << "queued again";
    // The file is waiting and no longer marked processed, so a second call finds nothing to
    // requeue.
    EXPECT_EQ(site->ReprocessErrors(), 0) << "nothing failed twice over";
}

} // namespace
