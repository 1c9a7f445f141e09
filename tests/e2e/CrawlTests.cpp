// End to end: a whole fixture site crawled from its starting URL in each mode, with known results.
#include "../server/TestServer.h"
#include "app/engine/LinkNode.h"
#include "app/engine/Project.h"
#include "app/engine/SiteRules.h"
#include "app/engine/WebSite.h"
#include "app/persist/FileTypesFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFixture = LINKMOOR_E2E_DIR;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Mode { Map, Download, Localize };

struct Crawl {
    explicit Crawl(Mode mode)
        : server(LINKMOOR_TEST_SERVER,
                 {"--root", kFixture + "/site", "--routes", kFixture + "/routes.json"}) {
        char pattern[] = "/tmp/linkmoor-e2e-XXXXXX";
        root = mkdtemp(pattern);
        LoadFileTypes(types, LINKMOOR_DATA_DIR "/Linkmoor.ext");
        WebSite::SetApplicationFileTypes(&types);
        project.localpath = root.c_str();
        std::string start = server.Base() + "/index.html";
        site = new WebSite(&project, start.c_str(), false);
        site->settings.discardedlinks = true;
        site->settings.downloadfiles = mode != Mode::Map;
        site->settings.localizefiles = mode == Mode::Localize;
        project.AddWebSite(site);
        site->Reset(true);
        site->ProcessRobots();
        for (int step = 0; step < 100 && (result = site->Crawl(true)) == 0; ++step) {
        }
        WebSite::SetApplicationFileTypes(nullptr);
    }
    ~Crawl() { fs::remove_all(root); }

    std::set<std::string> Processed() const {
        std::set<std::string> names;
        for (Node* n = site->filelist.head; n; n = n->next) {
            auto* entry = static_cast<SiteFile*>(n);
            if (entry->processed) names.insert(entry->GetName());
        }
        return names;
    }
    FileNode* Details(const char* name) const {
        auto* entry = static_cast<SiteFile*>(site->filelist.FindNode(name, 1, 0));
        return entry ? entry->file : nullptr;
    }
    fs::path Local(const std::string& relative) const {
        return fs::path(root) / ("127.0.0.1." + std::to_string(server.Port())) / relative;
    }

    TestServer server;
    std::string root;
    FileTypeList types;
    Project project;
    WebSite* site = nullptr;
    long result = 0;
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

    // Every rewritten link of every saved page points at a file that exists.
    for (const auto& entry : fs::recursive_directory_iterator(crawl.Local(""))) {
        if (entry.path().extension() != ".htm" && entry.path().extension() != ".html") continue;
        std::string text = Read(entry.path());
        for (size_t at = text.find("href=\""); at != std::string::npos;
             at = text.find("href=\"", at + 1)) {
            std::string target = text.substr(at + 6, text.find('"', at + 6) - at - 6);
            if (target.find(':') != std::string::npos || target.find("private/") == 0) continue;
            // Not on the server, and moved: the target is saved under its own name.
            if (target == "missing.htm" || target == "old.htm") continue;
            EXPECT_TRUE(fs::exists(entry.path().parent_path() / target))
                << entry.path() << " -> " << target;
        }
    }
}

} // namespace
