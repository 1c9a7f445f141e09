// End to end: a generated documentation site kept in a folder of its server, beside another
// manual, with what such sites hold that reads like a link: fragments of missing pages, media
// and figures, settings in script, code samples, links of other schemes, the names a search
// index and a script bundle hold; and odd links of a hostile page.
#include "FixtureCrawl.h"
#include "app/reports/TextExport.h"

#include <sstream>
#include <vector>

namespace {

using namespace fixture;

const std::string kFixture = LINKMOOR_E2E_DIR;

struct DocSite : fixture::Crawl {
    DocSite(Mode mode, const std::string& start)
        : fixture::Crawl(mode, kFixture + "/docsites", kFixture + "/docsites-routes.json", start) {}

    std::string Url(const std::string& path) const { return server.Base() + path; }
    LinkNode* Linked(const std::string& path) const {
        return static_cast<LinkNode*>(site->linkslist.FindNode(Url(path).c_str(), 1, 0));
    }
    std::set<std::string> BrokenLinks() const {
        std::istringstream list(ExportList(project, site, ListKind::kBrokenLinks));
        std::set<std::string> urls;
        for (std::string line; std::getline(list, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) urls.insert(line);
        }
        return urls;
    }
};

TEST(DocSiteEndToEnd, TheGuideIsCrawledWholeAndNothingElse) {
    DocSite crawl(Mode::Localize, "/doc/index.html");
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.result, WebSite::CrawlResult::SiteDone);
    const std::set<std::string> processed = crawl.Processed();
    for (const char* name : {"index.html",
                             "install.html",
                             "figures.html",
                             "genindex.html",
                             "quickstart.html",
                             "search/index.html",
                             "search/main.js",
                             "search/worker.js",
                             "_static/documentation_options.js",
                             "_static/doctools.js",
                             "_static/basic.css",
                             "_static/minus.png",
                             "_static/file.png",
                             "_static/fonts/icons.woff2?v=4.7.0",
                             "_images/pipeline.svg",
                             "_images/poster.png",
                             "_media/demo.mp4",
                             "_media/demo.vtt",
                             "neg.htm",
                             "neg/",
                             "neg-a.html",
                             "neg-b.html"}) {
        EXPECT_TRUE(processed.count(name)) << name;
        FileNode* file = crawl.Details(name);
        EXPECT_EQ(file ? file->httpstatus : 0, 200) << name;
    }
    // Only the two links to missing pages fail; nothing is asked for that the site never named.
    std::set<std::string> failed;
    for (Node* n = crawl.site->filelist.head; n; n = n->next) {
        auto* entry = static_cast<SiteFile*>(n);
        if (!entry->file || entry->file->httpstatus != 200) failed.insert(entry->GetName());
    }
    EXPECT_EQ(failed, (std::set<std::string>{"missing.htm", "about/release-notes/"}));
    EXPECT_EQ(crawl.site->errors, 2);

    // The manual beside the guide is another site; its links are external, not pages of the
    // guide's folder.
    LinkNode* beside = crawl.Linked("/docs/x.htm");
    ASSERT_NE(beside, nullptr);
    EXPECT_TRUE(beside->external);
    LinkExportOptions external;
    external.site = crawl.site;
    external.category = LinkCategory::kExternal;
    external.fields = {LinkField::kURL};
    external.headers = false;
    external.fullurls = false;
    EXPECT_NE(ExportLinks(crawl.project, external).find("\"" + crawl.Url("/docs/x.htm") + "\""),
              std::string::npos)
        << "shown whole, not as a path below the guide";
    LinkNode* climbed = crawl.Discarded("../docs/y.htm");
    ASSERT_NE(climbed, nullptr);
    EXPECT_STREQ(climbed->info.GetString(), "index.html (Link Below Root 2)");
    LinkNode* scheme = crawl.Discarded("g:decada.html");
    ASSERT_NE(scheme, nullptr);
    EXPECT_STREQ(scheme->info.GetString(), "index.html (Unknown Service Type)");

    // Every link to a missing page is a broken link, also one that names a part of it.
    EXPECT_EQ(crawl.BrokenLinks(),
              (std::set<std::string>{crawl.Url("/doc/missing.htm#part-2"),
                                     crawl.Url("/doc/about/release-notes/#maintenance-team")}));
    LinkNode* part = crawl.Linked("/doc/install.html#requirements");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->status, 200) << "a part of a page found carries the page's status";

    // Nothing read from settings in script, messages or code samples.
    for (const List* list : {&crawl.site->linkslist, &crawl.site->discardedlist}) {
        for (Node* n = list->head; n; n = n->next) {
            const std::string name = static_cast<LinkNode*>(n)->GetName();
            for (const char* part : {"/.html", "/.txt", "Could", "base_url", "somelib", "extra.css",
                                     "sample-output", "/s/"})
                EXPECT_EQ(name.find(part), std::string::npos) << name;
        }
    }

    // The local copy: figures and media are there, and the links that leave the guide are left
    // as written rather than pointed at local files that never come.
    EXPECT_EQ(Read(crawl.Local("doc/_images/pipeline.svg")),
              Read(kFixture + "/docsites/doc/_images/pipeline.svg"));
    for (const char* copy : {"doc/_images/poster.png", "doc/_media/demo.mp4", "doc/_media/demo.vtt",
                             "doc/quickstart.html"})
        EXPECT_TRUE(fs::exists(crawl.Local(copy))) << copy;
    const std::string home = Read(crawl.Local("doc/index.html"));
    for (const char* part : {"href=\"/docs/x.htm\"", "href=\"../docs/y.htm\"",
                             "href=\"g:decada.html\"", "href=\"quickstart.html\" onclick="})
        EXPECT_NE(home.find(part), std::string::npos) << part;
}

// A search index and a script bundle name anchors, index terms, objects and modules that read
// like files. Each is asked for once; what the server has is a link of the script, what it has
// not is no broken link but a name refused with its reason, unless a page links it too, before
// or after its fetch.
TEST(DocSiteEndToEnd, NamesReadFromScriptAreLinksOnlyWhereTheServerHasThem) {
    DocSite crawl(Mode::Map, "/names/index.html");
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.result, WebSite::CrawlResult::SiteDone);
    EXPECT_EQ(crawl.BrokenLinks(),
              (std::set<std::string>{crawl.Url("/names/held.txt"), crawl.Url("/names/gone.txt")}))
        << "only what pages link";
    EXPECT_EQ(crawl.site->errors, 2);
    const std::set<std::string> processed = crawl.Processed();
    for (const char* name : {"there.html", "held.txt", "gone.txt", "deepest.html"})
        EXPECT_TRUE(processed.count(name)) << name;
    LinkNode* there = crawl.Linked("/names/there.html");
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->status, 200);

    const std::pair<const char*, const char*> refused[] = {
        {"/names/cgitb.html", "searchindex.js"},
        {"/names/robots.txt", "searchindex.js"},
        {"/names/json.JSONDecodeError.doc", "searchindex.js"},
        {"/names/sphinx.builders.html", "searchindex.js"},
        {"/names/popper.js", "bundle.js"},
        {"/names/icons/closed.png", "index.html"},
    };
    for (const auto& [path, script] : refused) {
        EXPECT_EQ(crawl.Linked(path), nullptr) << path;
        EXPECT_FALSE(processed.count(path + 7)) << path;
        LinkNode* name = crawl.Discarded(crawl.Url(path));
        ASSERT_NE(name, nullptr) << path;
        EXPECT_EQ(std::string(name->info.GetString()),
                  std::string(script) + " (" + WebSite::kNameNotOnServer + ")")
            << path;
    }
    EXPECT_NE(Read(crawl.Local("names/LinkmoorSpider.log"))
                  .find("Dropping File - Named Only In Script, Not On The Server\r\n"),
              std::string::npos);
}

TEST(DocSiteEndToEnd, OddLinksAreRefusedWithAReasonOrStayOnTheirServer) {
    DocSite crawl(Mode::Map, "/odd.html");
    ASSERT_TRUE(crawl.server.Ok());
    const std::set<std::string> processed = crawl.Processed();
    EXPECT_TRUE(processed.count("127.0.0.1.18411/y.html"));
    FileNode* file = crawl.Details("127.0.0.1.18411/y.html");
    EXPECT_EQ(file ? file->httpstatus : 0, 200);
    EXPECT_EQ(crawl.site->errors, 0);

    std::string escaped;
    for (int i = 0; i < 200; ++i)
        escaped += "%C3%A9";
    std::string nested;
    for (int i = 0; i < 2500; ++i)
        nested += "n/";
    for (const std::string& link : {escaped, "long/" + std::string(3990, 'x') + ".html", nested}) {
        LinkNode* refused = crawl.Discarded(link);
        ASSERT_NE(refused, nullptr) << link.size() << " bytes";
        EXPECT_STREQ(refused->info.GetString(), "odd.html (URL Too Long)");
    }
    EXPECT_EQ(crawl.site->filelist.count, 2) << "the page and the folder named like a server";
}

} // namespace
