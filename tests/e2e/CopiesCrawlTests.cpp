// End to end: offline copies of a site shaped like today's documentation: a reference page of
// megabytes, fragments that hold "/", folder links with fragments, a page with a base, a moved
// page that ends in a 404, a page and an image moved within the site, and titles, meta tags and
// link texts written with character references after a charset tag.
#include "FixtureCrawl.h"
#include "app/engine/model/MetaInfo.h"
#include "app/reports/Reports.h"

#include <fstream>
#include <string>

namespace {

using namespace fixture;

const std::string kFixture = LINKMOOR_E2E_DIR;

// The fixture folder copied, with a 2 MB index page whose only link stands near its end.
struct CopiesSite {
    CopiesSite() {
        char pattern[] = "/tmp/linkmoor-e2e-copies-XXXXXX";
        dir = mkdtemp(pattern);
        fs::copy(kFixture + "/copies", dir, fs::copy_options::recursive);
        std::ofstream page(dir + "/reference/genindex-all.html", std::ios::binary);
        page << "<html><head><title>Index &#8212; all</title></head><body><dl>\n";
        for (long n = 0; static_cast<long>(page.tellp()) < kBigPage; ++n)
            page << "<dt>entry " << n << " (in module asyncio.events), a method of the loop</dt>\n";
        page << "</dl><p><a href=\"last.html\">The last entry</a></p>\n</body></html>\n";
    }
    ~CopiesSite() { fs::remove_all(dir); }

    static constexpr long kBigPage = 2L << 20;
    std::string dir;
};

struct Copies : CopiesSite, fixture::Crawl {
    explicit Copies(const std::function<void(WebSiteSettings&)>& configure = nullptr)
        : fixture::Crawl(Mode::Localize, dir, kFixture + "/copies.json", "/index.html", configure) {
    }
    LinkNode* Link(const std::string& path) const {
        return static_cast<LinkNode*>(
            site->linkslist.FindNode((server.Base() + path).c_str(), 1, 0));
    }
    std::string Copy(const std::string& path) const { return Read(Local(path)); }
};

void ExpectHas(const std::string& text, const std::string& part) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text.substr(0, 2000);
}

TEST(CopiesEndToEnd, BigPagesFragmentsFoldersAndBases) {
    Copies crawl;
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.result, WebSite::CrawlResult::SiteDone);

    // The reference page of megabytes is kept and parsed by default: its one link is followed.
    FileNode* big = crawl.Details("reference/genindex-all.html");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->httpstatus, 200);
    EXPECT_GT(big->size, CopiesSite::kBigPage);
    EXPECT_TRUE(big->downloaded);
    ASSERT_NE(crawl.Details("reference/last.html"), nullptr);
    EXPECT_EQ(crawl.Details("reference/last.html")->httpstatus, 200);

    // A moved page that ends in a 404: one error, under the link the page has; no copy.
    EXPECT_EQ(crawl.site->errors, 1);
    ASSERT_NE(crawl.Details("moved.html"), nullptr);
    EXPECT_EQ(crawl.Details("moved.html")->httpstatus, 404);
    EXPECT_FALSE(crawl.Details("moved.html")->downloaded);
    EXPECT_EQ(crawl.site->filelist.FindNode("gone.html", 1, 0), nullptr)
        << "the 404 is not asked for again under its own name";
    EXPECT_FALSE(fs::exists(crawl.Local("moved.html")));
    EXPECT_FALSE(fs::exists(crawl.Local("gone.html")));

    const std::string home = crawl.Copy("index.html");
    ExpectHas(home, "href=\"vim/pattern.html#/\"");
    ExpectHas(home, "href=\"vim/os_os2.html#OS/2\"");
    ExpectHas(home, "href=\"user-guide/.htm\"");
    ExpectHas(home, "href=\"user-guide/.htm#install\"");
    ExpectHas(home, "href=\"about/release-notes/.htm#maintenance-team\"");
    ExpectHas(home, "href=\"search.asp@x=1&y=2.htm\"");
    ExpectHas(crawl.Copy("user-guide/.htm"),
              "href=\"../about/release-notes/.htm#maintenance-team\"");
    ExpectHas(crawl.Copy("about/release-notes/.htm"), "href=\"./.htm#maintenance-team\"");
    ExpectHas(crawl.Copy("about/release-notes/.htm"), "href=\"../../user-guide/.htm\"");

    // Links to what moved within the site open what it moved to: a page sends the reader on,
    // an image is there. The records stay what the server answered.
    ExpectHas(home, "href=\"old/guide.html\"");
    ExpectHas(crawl.Copy("old/guide.html"),
              "<meta http-equiv=\"refresh\" content=\"0; url=../docs/guide.html\">");
    EXPECT_EQ(crawl.Copy("pics/logo.png"), Read(kFixture + "/copies/docs/logo.png"));
    for (const char* moved : {"old/guide.html", "pics/logo.png"}) {
        ASSERT_NE(crawl.Details(moved), nullptr) << moved;
        EXPECT_FALSE(crawl.Details(moved)->downloaded) << moved;
    }
    ASSERT_NE(crawl.Details("docs/logo.png"), nullptr);
    EXPECT_TRUE(crawl.Details("docs/logo.png")->downloaded);

    // The copy's base names the base's local folder; its links are written from there.
    const std::string based = crawl.Copy("based/page.html");
    ExpectHas(based, "<base href='../docs/.htm'>");
    ExpectHas(based, "href='guide.html'");
    ExpectHas(based, "href='../about/release-notes/.htm'");
    ExpectHas(based, "href='api.html#x'");

    crawl.ExpectLocalLinksResolve({"moved.html"});
}

TEST(CopiesEndToEnd, FilesAboveTheLimitKeepTheirAnswer) {
    Copies crawl([](WebSiteSettings& s) { s.maxfilesize = 1L << 20; });
    ASSERT_TRUE(crawl.server.Ok());
    FileNode* big = crawl.Details("reference/genindex-all.html");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->httpstatus, 200) << "what the server said";
    EXPECT_GT(big->size, CopiesSite::kBigPage) << "with its size";
    EXPECT_FALSE(big->downloaded);
    EXPECT_EQ(crawl.site->errors, 1) << "only the 404";
    EXPECT_EQ(crawl.Details("reference/last.html"), nullptr) << "not parsed";
    LinkNode* link = crawl.Link("/reference/genindex-all.html");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->status, 200) << "links to it are not broken";
    ExpectHas(crawl.Copy("LinkmoorSpider.log"),
              "***WARNING: File Too Big: " + crawl.server.Base() +
                  "/reference/genindex-all.html (larger than 1048576 bytes, not kept)\r\n");
    crawl.ExpectLocalLinksResolve({"moved.html", "reference/genindex-all.html"});
}

TEST(CopiesEndToEnd, WithoutParametersLinksNameTheFileSaved) {
    Copies crawl([](WebSiteSettings& s) { s.parseparams = false; });
    ASSERT_TRUE(crawl.server.Ok());
    ExpectHas(crawl.Copy("index.html"), "href=\"search.asp.htm\"");
    EXPECT_TRUE(fs::exists(crawl.Local("search.asp.htm")));
    crawl.ExpectLocalLinksResolve({"moved.html"});
}

// Titles, meta tags and link texts are recorded as the page means them; the project file keeps
// them through its own escaping, and a report escapes them once.
TEST(CopiesEndToEnd, CharacterReferencesAreReadOnce) {
    Copies crawl;
    ASSERT_TRUE(crawl.server.Ok());
    FileNode* home = crawl.Details("index.html");
    ASSERT_NE(home, nullptr);
    const std::string title = "Event Loop \u2014 Python 3.12 & <asyncio>";
    EXPECT_EQ(home->title.GetString(), title);
    std::string description;
    for (Node* n = home->MetaTags().head; n; n = n->next) {
        auto* meta = static_cast<MetaInfo*>(n);
        if (std::string(meta->GetName()) == "description") description = meta->value.GetString();
    }
    EXPECT_EQ(description, "Caf\u00e9 \u2013 the loop's own docs");
    ASSERT_NE(crawl.Link("/vim/os_os2.html#OS/2"), nullptr);
    EXPECT_STREQ(crawl.Link("/vim/os_os2.html#OS/2")->info.GetString(), "OS/2");
    EXPECT_STREQ(crawl.Link("/reference/genindex-all.html")->info.GetString(),
                 "Index \u2013 all pages");
    auto* mail = static_cast<LinkNode*>(crawl.site->linkslist.FindNode("mailto:amk@amk.ca", 1, 0));
    ASSERT_NE(mail, nullptr);
    EXPECT_STREQ(mail->info.GetString(), "amk@amk.ca");

    Project reread;
    ASSERT_TRUE(crawl.SaveAndRead("Copies", reread));
    FileNode* read = Crawl::FirstSiteFile(reread, "index.html");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->title.GetString(), title);

    const std::string report = BuildReport(reread, ReportKind::kEmailAddresses, {});
    ExpectHas(report, ">amk@amk.ca</td>");
    EXPECT_EQ(report.find("&amp;#"), std::string::npos) << "escaped once";
}

} // namespace
