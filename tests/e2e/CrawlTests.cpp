// End to end: a whole fixture site crawled from its starting URL in each mode, with known results.
#include "FixtureCrawl.h"

#include <algorithm>
#include <map>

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
    EXPECT_EQ(crawl.result, WebSite::CrawlResult::SiteDone);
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

// Traps that lead one folder deeper on every page end by themselves: a folder name that comes
// back ("./more/") and new folder names that only make the URL longer. The links past the
// site's bounds are discarded with their reasons, and every page within them is saved.
TEST(CrawlEndToEnd, TrapEnds) {
    fixture::Crawl crawl(Mode::Download, kFixture + "/site", kFixture + "/routes.json",
                         "/__case/trap/index.htm");
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.result, WebSite::CrawlResult::SiteDone)
        << "the site is done, not stopped by the step limit";
    EXPECT_LT(crawl.Processed().size(), 30u);
    EXPECT_EQ(crawl.site->errors, 0) << "deep pages are saved too";
    std::set<std::string> folders;
    size_t longest = 0;
    for (const std::string& name : crawl.Processed()) {
        const size_t more = name.find("more/");
        if (more != std::string::npos && name.back() == '/') folders.insert(name.substr(more));
        longest = std::max(longest, name.size());
    }
    EXPECT_EQ(folders, (std::set<std::string>{"more/", "more/more/", "more/more/more/"}))
        << "a folder name may come three times";
    EXPECT_GT(longest, 1800u) << "the growing folders went on up to the limit";
    std::map<std::string, int> reasons;
    for (Node* n = crawl.site->discardedlist.head; n; n = n->next) {
        const std::string info = static_cast<LinkNode*>(n)->info.GetString();
        ++reasons[info.substr(info.rfind(" (") + 2)];
    }
    EXPECT_EQ(reasons, (std::map<std::string, int>{{"Repeating Path)", 1}, {"URL Too Long)", 1}}));
    EXPECT_NE(crawl.Discarded(crawl.server.Base() + "/__case/trap/more/more/more/more/"), nullptr);
}

// Names longer than the file system takes: two pages whose names differ only past byte 255, a
// long folder and a long query each get a file of their own, and the localized links find them.
struct LongNames {
    LongNames() {
        char pattern[] = "/tmp/linkmoor-e2e-routes-XXXXXX";
        dir = mkdtemp(pattern);
        // One JSON route: an HTML page with a word and one link.
        auto route = [](const std::string& path, const std::string& word, const std::string& href) {
            return "{\"path\": \"/long/" + path +
                   "\", \"headers\": {\"Content-Type\": \"text/html\"}, \"body\": "
                   "\"<html><body>" +
                   word + " <a href=\\\"" + href + "\\\">link</a></body></html>\"}";
        };
        std::ofstream(dir + "/routes.json")
            << "{\"routes\": [\n"
            << route("index.htm", "home", one) << ",\n"
            << route(one, "one", two) << ",\n"
            << route(two, "two", folder + "/page.htm") << ",\n"
            << route(folder + "/page.htm", "in a long folder", "../list.htm?" + query) << ",\n"
            << route("list.htm", "list {{query}}", "short.htm") << ",\n"
            << route("short.htm", "short", "index.htm") << "\n]}\n";
    }
    ~LongNames() { fs::remove_all(dir); }

    const std::string one = std::string(300, 'n') + "1.htm";
    const std::string two = std::string(300, 'n') + "2.htm";
    const std::string folder = std::string(300, 'f');
    const std::string query = "q=" + std::string(400, 'q');
    std::string dir;
};

TEST(CrawlEndToEnd, LongNamesLocalized) {
    LongNames names;
    fixture::Crawl crawl(Mode::Localize, kFixture + "/site", names.dir + "/routes.json",
                         "/long/index.htm");
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.Processed(),
              (std::set<std::string>{"index.htm", names.one, names.two, names.folder + "/page.htm",
                                     "list.htm", "list.htm?" + names.query, "short.htm"}));
    EXPECT_EQ(crawl.site->errors, 0);
    std::set<std::string> saved;
    for (const auto& entry : fs::recursive_directory_iterator(crawl.Local("long"))) {
        EXPECT_LE(entry.path().filename().string().size(), 255u);
        if (entry.is_regular_file() && entry.path().extension() == ".htm")
            saved.insert(Read(entry.path()).substr(12, 4));
    }
    EXPECT_EQ(saved, (std::set<std::string>{"home", "one ", "two ", "in a", "list", "shor"}))
        << "every page in a file of its own";
    crawl.ExpectLocalLinksResolve({});
}

} // namespace
