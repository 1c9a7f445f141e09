// End to end: a whole fixture site crawled from its starting URL in each mode, with known results.
#include "FixtureCrawl.h"

namespace {

using namespace fixture;

const std::string kFixture = LINKMOOR_E2E_DIR;

// The fixture site of every mode, from its home page.
struct Crawl : fixture::Crawl {
    explicit Crawl(Mode mode)
        : fixture::Crawl(mode, kFixture + "/site", kFixture + "/routes.json", "/index.html") {}
};

const std::set<std::string> kAllFiles = {
    "index.html", "sub/page.htm", "sub/other.htm", "list.asp", "list.asp?id=1", "list.asp?id=2",
    "frames.htm", "nav.htm",      "missing.htm",   "old.htm",  "img/logo.gif"};

TEST(CrawlEndToEnd, MapOnly) {
    Crawl crawl(Mode::Map);
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.result, -3);
    EXPECT_EQ(crawl.site->state, kStateSiteDone);
    EXPECT_EQ(crawl.Processed(), kAllFiles);
    EXPECT_EQ(crawl.site->errors, 1) << "the missing page";
    ASSERT_NE(crawl.Details("missing.htm"), nullptr);
    EXPECT_EQ(crawl.Details("missing.htm")->httpstatus, 404);
    EXPECT_EQ(crawl.Details("old.htm")->httpstatus, 200) << "the client follows the redirect";
    EXPECT_NE(
        crawl.site->linkslist.FindNode((crawl.server.Base() + "/sub/other.htm").c_str(), 1, 0),
        nullptr)
        << "and its target becomes a link";
    EXPECT_STREQ(crawl.Details("index.html")->title.GetString(), "Fixture Home");

    // robots.txt kept the spider out of /private/.
    std::string secret = crawl.server.Base() + "/private/secret.htm";
    auto* refused =
        static_cast<LinkNode*>(crawl.site->discardedlist.FindNode(secret.c_str(), 1, 0));
    ASSERT_NE(refused, nullptr);
    EXPECT_STREQ(refused->info.GetString(), "index.html (Excluded File)");
    EXPECT_NE(crawl.site->linkslist.FindNode("mailto:webmaster@example.test", 1, 0), nullptr);
    EXPECT_NE(crawl.site->linkslist.FindNode("javascript:void(0)", 1, 0), nullptr);
    auto* external = static_cast<LinkNode*>(
        crawl.site->linkslist.FindNode("http://external.invalid/page.htm", 1, 0));
    ASSERT_NE(external, nullptr);
    EXPECT_TRUE(external->external);
    EXPECT_FALSE(fs::exists(crawl.Local("index.html"))) << "nothing is saved when only mapping";
}

TEST(CrawlEndToEnd, Download) {
    Crawl crawl(Mode::Download);
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.Processed(), kAllFiles);
    EXPECT_EQ(Read(crawl.Local("index.html")), Read(kFixture + "/site/index.html"))
        << "saved as received";
    EXPECT_EQ(Read(crawl.Local("img/logo.gif")), Read(kFixture + "/site/img/logo.gif"));
    EXPECT_TRUE(fs::exists(crawl.Local("Kelp/list.asp@id=1.htm")));
    EXPECT_TRUE(fs::exists(crawl.Local("sub/Kelp"))) << "every folder gets its Kelp folder";
    EXPECT_FALSE(fs::exists(crawl.Local("private")));
    EXPECT_TRUE(crawl.Details("index.html")->downloaded);
}

TEST(CrawlEndToEnd, Localize) {
    Crawl crawl(Mode::Localize);
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.Processed(), kAllFiles);
    std::string home = Read(crawl.Local("index.html"));
    EXPECT_NE(home.find("href=\"list.asp@id=1.htm\""), std::string::npos) << home;
    EXPECT_NE(home.find("href=\"sub/page.htm\""), std::string::npos);
    EXPECT_TRUE(fs::exists(crawl.Local("list.asp@id=1.htm")));
    EXPECT_TRUE(fs::exists(crawl.Local("list.asp.htm"))) << "an HTML page under another extension";
    std::string page = Read(crawl.Local("sub/page.htm"));
    EXPECT_NE(page.find("href=\"other.htm\""), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"../index.html\""), std::string::npos);

    // Every rewritten link of every saved page points at a file that exists. Not on the
    // server, moved (the target is saved under its own name), or kept out by robots.txt:
    crawl.ExpectLocalLinksResolve({"missing.htm", "old.htm", "private/secret.htm"});
}

} // namespace
