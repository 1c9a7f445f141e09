// End to end: sites that lie and trap, crawled within what the site's limits allow.
#include "FixtureCrawl.h"
#include "app/persist/ProjectFile.h"

#include <map>

namespace {

using namespace fixture;

// A site of one start page served from a folder of its own, beside the server's scripted cases.
class OnePageSite {
public:
    explicit OnePageSite(const std::string& page) {
        char pattern[] = "/tmp/linkmoor-hostile-XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir + "/index.html", std::ios::binary) << page;
        std::ofstream(dir + "/routes.json") << R"({"routes": []})";
    }
    ~OnePageSite() { fs::remove_all(dir); }
    std::string Dir() const { return dir; }
    std::string Routes() const { return dir + "/routes.json"; }

private:
    std::string dir;
};

// A file's size is what arrived: a body cut short under its Content-Length counts the bytes that
// came, while a file fetched for its headers alone keeps the length announced.
TEST(HostileSite, SizeIsWhatArrived) {
    const std::string cut = "__case/body.html?size=120&declared=1000000&type=text/html";
    const std::map<std::string, long> sizes = {
        {cut, 120},
        {"__case/body.html?size=300&type=text/html", 300},
        {"__case/body.gif?size=500&type=image/gif", 500},
    };
    std::string page = "<html><body>";
    for (const auto& [name, size] : sizes)
        page += "<a href='/" + name + "'>x</a>";
    OnePageSite site(page + "</body></html>");
    Crawl crawl(Mode::Map, site.Dir(), site.Routes(), "/index.html",
                [](WebSiteSettings& settings) { settings.timeout = 5; });
    ASSERT_TRUE(crawl.server.Ok());
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        FileNode* file = crawl.Details(name.c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size, size);
    }
    EXPECT_EQ(crawl.Details(cut.c_str())->httpstatus, InetFile::kInetError)
        << "and the file is an error";
}

// A random-link trap: every page links twenty pages never linked before. The queue holds at most
// a session's worth of files, the links it drops are neither queued nor recorded, and the log
// says so; a user who raises the limit and continues gets a full session more.
TEST(HostileSite, TrapQueueStaysWithinTheFileLimit) {
    TestServer server(LINKMOOR_TEST_SERVER);
    ASSERT_TRUE(server.Ok());
    char pattern[] = "/tmp/linkmoor-maze-XXXXXX";
    const std::string root = mkdtemp(pattern);
    Project project;
    project.localpath = root.c_str();
    auto* site = new WebSite(&project, server.Url("/__case/maze/20/").c_str(), false);
    site->settings.downloadfiles = false;
    site->settings.maxfiles = 10;
    project.AddWebSite(site);
    site->Reset(true);
    site->OpenLog();
    auto session = [site] {
        WebSite::CrawlResult result = WebSite::CrawlResult::FileDone;
        for (int step = 0; step < 100 && result == WebSite::CrawlResult::FileDone; ++step)
            result = site->Crawl(true);
        return result;
    };
    auto waiting = [site] {
        long count = 0;
        for (Node* n = site->filelist.head; n; n = n->next) {
            auto* entry = static_cast<SiteFile*>(n);
            count += !entry->processed && !entry->excluded;
        }
        return count;
    };
    for (const long maxfiles : {10L, 25L}) {
        SCOPED_TRACE(maxfiles);
        site->settings.maxfiles = maxfiles;
        site->RestartQueueScan();
        const long before = site->files;
        EXPECT_EQ(session(), WebSite::CrawlResult::SessionDone);
        EXPECT_EQ(site->files - before, maxfiles) << "a whole session, however often it was cut";
        EXPECT_LE(waiting(), maxfiles);
        EXPECT_LE(site->filelist.count, site->files + maxfiles);
        EXPECT_LE(site->linkslist.count, site->filelist.count) << "dropped links are not kept";
    }
    site->CloseLog();
    const std::string log = Read(site->GetLogPath().GetString());
    EXPECT_NE(log.find("Queue Limit Reached: 11 Links Not Queued"), std::string::npos)
        << "the start page waits, and its twenty links find nine places: " << log.substr(0, 2000);
    fs::remove_all(root);
}

// An ordinary site bigger than its sessions: the links the full queue refused are not lost. The
// page they were on is read again once the queue has room, here after the project was saved,
// reopened and its limit raised, and every link is recorded once.
TEST(HostileSite, RefusedLinksAreReadAgainWhenThereIsRoom) {
    std::string page = "<html><body>";
    for (int i = 0; i < 12; ++i)
        page += "<a href='p" + std::to_string(i) + ".html'>x</a>";
    OnePageSite site(page + "</body></html>");
    for (int i = 0; i < 12; ++i)
        std::ofstream(site.Dir() + "/p" + std::to_string(i) + ".html") << "<p>page</p>";
    Crawl crawl(Mode::Map, site.Dir(), site.Routes(), "/index.html",
                [](WebSiteSettings& settings) { settings.maxfiles = 4; });
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.result, WebSite::CrawlResult::SessionDone);
    EXPECT_EQ(crawl.site->filelist.count, 4) << "the home page and the three links it had room for";
    auto* home = static_cast<SiteFile*>(crawl.site->filelist.FindNode("index.html", 1, 0));
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->linksleft);

    const std::string path = crawl.root + "/Sessions.lmp";
    crawl.project.projectname = "Sessions";
    ASSERT_TRUE(SaveProject(crawl.project, path.c_str()));
    Project reopened;
    ASSERT_TRUE(LoadProject(reopened, path.c_str()));
    auto* again = static_cast<WebSite*>(reopened.websites.head);
    ASSERT_NE(again, nullptr);
    again->settings.maxfiles = 100;
    again->RestartQueueScan();
    WebSite::CrawlResult result = WebSite::CrawlResult::FileDone;
    for (int step = 0; step < 50 && result == WebSite::CrawlResult::FileDone; ++step)
        result = again->Crawl(true);
    EXPECT_EQ(result, WebSite::CrawlResult::SiteDone);
    EXPECT_EQ(again->files, 13) << "the home page and all twelve pages it links";
    EXPECT_EQ(again->links, 12) << "each link counted once";
    for (Node* n = again->linkslist.head; n; n = n->next)
        EXPECT_EQ(static_cast<LinkNode*>(n)->count, 1) << static_cast<LinkNode*>(n)->GetName();
    home = static_cast<SiteFile*>(again->filelist.FindNode("index.html", 1, 0));
    EXPECT_FALSE(home->linksleft);
}

} // namespace
