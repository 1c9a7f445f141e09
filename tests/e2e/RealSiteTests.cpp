// End to end: a site built the way today's generators and web applications build them, with
// "./" links, extensionless pages with parameters and ":80" inside a query.
#include "FixtureCrawl.h"

#include <utility>
#include <vector>

namespace {

using namespace fixture;

const std::string kFixture = LINKMOOR_E2E_DIR;

struct RealSite : fixture::Crawl {
    explicit RealSite(Mode mode)
        : fixture::Crawl(mode, kFixture + "/realsite", kFixture + "/realsite.json", "/index.html") {
    }
};

TEST(RealSiteEndToEnd, LinksResolveAsInABrowser) {
    RealSite crawl(Mode::Map);
    ASSERT_TRUE(crawl.server.Ok());
    const std::set<std::string> processed = crawl.Processed();
    for (const char* name :
         {"guide/install/", "guide/install/linux.html", "guide/install/windows.html",
          "assets/site.css", "search?q=1", "search?q=2", "other/list?page=3"}) {
        EXPECT_TRUE(processed.count(name)) << name;
        if (FileNode* file = crawl.Details(name)) {
            EXPECT_EQ(file->httpstatus, 200) << name;
        }
    }
    EXPECT_EQ(crawl.site->errors, 0);
    for (Node* n = crawl.site->filelist.head; n; n = n->next) {
        auto* entry = static_cast<SiteFile*>(n);
        EXPECT_TRUE(entry->file && entry->file->httpstatus == 200) << entry->GetName();
    }
    LinkNode* outside = crawl.Discarded("../../../../outside.html");
    ASSERT_NE(outside, nullptr);
    EXPECT_STREQ(outside->info.GetString(), "guide/install/ (Link Below Root 1)");

    // The query keeps its ":80" and ":8045"; the server saw the link as written.
    const std::string echo = "__case/echo.htm?t=10:80/x&h=h:8045";
    EXPECT_TRUE(processed.count(echo));
}

TEST(RealSiteEndToEnd, QueryPagesGetLocalNamesOfTheirOwn) {
    RealSite crawl(Mode::Localize);
    ASSERT_TRUE(crawl.server.Ok());
    const std::string home = Read(crawl.Local("index.html"));
    for (const char* href :
         {"href=\"search@q=1.htm\"", "href=\"search@q=2.htm\"", "href=\"other/list@page=3.htm\""})
        EXPECT_NE(home.find(href), std::string::npos) << href << "\n" << home;
    EXPECT_NE(Read(crawl.Local("search@q=1.htm")).find("Results for q=1"), std::string::npos);
    EXPECT_NE(Read(crawl.Local("search@q=2.htm")).find("Results for q=2"), std::string::npos);
    EXPECT_NE(Read(crawl.Local("other/list@page=3.htm")).find("List page=3"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(crawl.root) / ".htm"))
        << "nothing lands in the project folder";
    EXPECT_NE(Read(crawl.Local("guide/install/linux.html")).find("Linux"), std::string::npos);
    crawl.ExpectLocalLinksResolve({"../../../../outside.html"});
    EXPECT_NE(home.find("href=\"LinkmoorSpider@.log\""), std::string::npos)
        << "the page named like the site log keeps out of its way";
    EXPECT_NE(Read(crawl.Local("LinkmoorSpider@.log")).find("Not the log"), std::string::npos);

    const std::string echo = Read(crawl.Local("__case/echo.htm@t=10%3A80%2Fx&h=h%3A8045.htm"));
    EXPECT_NE(echo.find("/__case/echo.htm?t=10:80/x&h=h:8045 "), std::string::npos) << echo;
}

TEST(RealSiteEndToEnd, ResponseHeadersAreKeptWithTheProject) {
    RealSite crawl(Mode::Map);
    ASSERT_TRUE(crawl.server.Ok());
    FileNode* about = crawl.Details("about");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->responseheaders.Find("Cache-Control"), "max-age=600");
    EXPECT_EQ(about->responseheaders.Find("X-Served-By"), "cache-fra 'edge' <1>");

    Project reread;
    ASSERT_TRUE(crawl.SaveAndRead("Real", reread));
    FileNode* read = Crawl::FirstSiteFile(reread, "about");
    ASSERT_NE(read, nullptr);
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<std::pair<std::string, std::string>> after;
    for (const auto& [name, value] : about->responseheaders)
        before.emplace_back(name, value);
    for (const auto& [name, value] : read->responseheaders)
        after.emplace_back(name, value);
    EXPECT_EQ(after, before);
    EXPECT_GE(after.size(), 5u) << "the server's own headers come along";
}

TEST(RealSiteEndToEnd, QueryPagesKeptAsReceivedGoToKelp) {
    RealSite crawl(Mode::Download);
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_NE(Read(crawl.Local("Kelp/search@q=1.htm")).find("Results for q=1"), std::string::npos);
    EXPECT_NE(Read(crawl.Local("Kelp/search@q=2.htm")).find("Results for q=2"), std::string::npos);
    EXPECT_NE(Read(crawl.Local("other/Kelp/list@page=3.htm")).find("List page=3"),
              std::string::npos);
}

} // namespace
