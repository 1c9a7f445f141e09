// Sitemaps as servers write them: indexes, namespaces, CDATA, text lists, gzip and broken files.
#include "app/engine/crawl/Sitemaps.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "tests/server/TestServer.h"
#include "tests/support/Gzip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Urls = std::vector<std::string>;
using test_support::Gzip;

TEST(Sitemaps, ScanSitemap) {
    const struct {
        const char* what;
        std::string body;
        bool index;
        Urls urls;
    } cases[] = {
        {"a urlset as generators write it",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
         "  <url>\n    <loc>\n      https://example.com/guide/intro\n    </loc>\n"
         "    <lastmod>2024-05-01</lastmod><priority>0.8</priority>\n  </url>\n"
         "  <url><loc>https://example.com/search?q=a&amp;page=2</loc></url>\n"
         "</urlset>\n",
         false,
         {"https://example.com/guide/intro", "https://example.com/search?q=a&page=2"}},
        {"an index names sitemaps",
         "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
         "<sitemap><loc>https://example.com/sitemap-posts.xml.gz</loc>"
         "<lastmod>2024-01-01</lastmod></sitemap>"
         "<sitemap><loc>https://example.com/sitemap-pages.xml</loc></sitemap></sitemapindex>",
         true,
         {"https://example.com/sitemap-posts.xml.gz", "https://example.com/sitemap-pages.xml"}},
        {"prefixes, CDATA, references and comments",
         "<!DOCTYPE urlset [<!ENTITY x \"http://evil.test/\">]>"
         "<sm:urlset xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
         "<!-- <url><loc>https://example.com/commented</loc></url> -->"
         "<sm:url><sm:loc><![CDATA[https://example.com/a?b=1&c=2]]></sm:loc></sm:url>"
         "<sm:url><sm:loc>https://example.com/caf&#xE9;/&#8364;</sm:loc></sm:url>"
         "<sm:url><sm:loc>&x;</sm:loc></sm:url>"
         "<sm:url><sm:loc attr='a>b'>https://example.com/quoted</sm:loc></sm:url>"
         "</sm:urlset>",
         false,
         {"https://example.com/a?b=1&c=2", "https://example.com/caf\xC3\xA9/\xE2\x82\xAC", "&x;",
          "https://example.com/quoted"}},
        {"an image's or a video's loc is no page",
         "<urlset xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\">"
         "<url><loc>https://example.com/gallery</loc>"
         "<image:image><image:loc>https://cdn.example.com/a.jpg</image:loc></image:image>"
         "<video:video><video:content_loc>https://example.com/v.mp4</video:content_loc>"
         "<video:player_loc>https://example.com/p</video:player_loc></video:video></url>"
         "<loc>https://example.com/outside-any-url</loc></urlset>",
         false,
         {"https://example.com/gallery"}},
        {"a text sitemap: one URL a line",
         "https://example.com/one\r\n\r\n  https://example.com/two  \nnot a url at all\n",
         false,
         {"https://example.com/one", "https://example.com/two"}},
        {"cut short in a loc",
         "<urlset><url><loc>https://example.com/a</loc></url><url><loc>https",
         false,
         {"https://example.com/a", "https"}},
        {"cut short in a tag",
         "<urlset><url><loc>https://example.com/a</loc></url><url",
         false,
         {"https://example.com/a"}},
        {"an HTML page is no sitemap",
         "<!doctype html><html><body><a href='/x'>x</a></body></html>",
         false,
         {}},
        {"empty", "  \n", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sitemaps::Listing listing = sitemaps::ScanSitemap(c.body);
        EXPECT_EQ(listing.index, c.index);
        EXPECT_EQ(listing.urls, c.urls);
    }
    std::string many = "<urlset>";
    for (int i = 0; i < 10; ++i)
        many += "<url><loc>https://example.com/" + std::to_string(i) + "</loc></url>";
    EXPECT_EQ(sitemaps::ScanSitemap(many + "</urlset>", 4).urls.size(), 4u);
}

TEST(Sitemaps, Gunzip) {
    const std::string text = "<urlset><url><loc>https://example.com/</loc></url></urlset>";
    std::string out;
    EXPECT_TRUE(sitemaps::Gunzip(Gzip(text), 1000, out));
    EXPECT_EQ(out, text);
    EXPECT_TRUE(sitemaps::Gunzip(Gzip("ab") + Gzip("cd"), 1000, out)) << "members follow";
    EXPECT_EQ(out, "abcd");
    EXPECT_TRUE(sitemaps::Gunzip(Gzip("ab") + "trailing bytes", 1000, out));
    EXPECT_EQ(out, "ab");

    // A zip bomb: a little that inflates to much more than the bound.
    const std::string bomb = Gzip(std::string(4u << 20, '\0'));
    EXPECT_LT(bomb.size(), 10000u);
    EXPECT_FALSE(sitemaps::Gunzip(bomb, 1u << 20, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(sitemaps::Gunzip(bomb, 4u << 20, out)) << "exactly the bound is allowed";

    const std::string whole = Gzip(text);
    for (const std::string& broken :
         {whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 4), text,
          std::string("\x1f\x8b")}) {
        EXPECT_FALSE(sitemaps::Gunzip(broken, 1000, out));
        EXPECT_TRUE(out.empty());
    }
    EXPECT_TRUE(sitemaps::IsGzip(whole));
    EXPECT_FALSE(sitemaps::IsGzip(text));
}

TEST(Sitemaps, RobotsSitemapLines) {
    EXPECT_EQ(sitemaps::RobotsSitemaps("User-agent: *\nDisallow: /private/\n"
                                       "Sitemap: https://example.com/Sitemap_Index.xml\r\n"
                                       "sitemap:https://example.com/news.xml # news\n"
                                       "# Sitemap: https://example.com/commented.xml\n"
                                       "Sitemaps: https://example.com/not-the-field.xml\n"
                                       "Sitemap:\n"),
              (Urls{"https://example.com/Sitemap_Index.xml", "https://example.com/news.xml"}));
}

// A folder served on 127.0.0.1 with a site of its server in a project beside it, its log open;
// both folders go with the test.
class ServedSitemaps {
public:
    ServedSitemaps()
        : dir(Temporary("served")), root(Temporary("polite")),
          server(LINKMOOR_TEST_SERVER, {"--root", dir}) {}
    ~ServedSitemaps() {
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
    }
    WebSite* Site() {
        project.localpath = root.c_str();
        site = new WebSite(&project, server.Url("/").c_str(), true);
        project.AddWebSite(site);
        site->MakeLocalDirs(site->rooturl.GetString());
        site->OpenLog();
        return site;
    }
    // The server's statistics since the last call.
    std::string Requests() const {
        InetFile stats;
        stats.GetTextFile(server.Url("/__stats?reset=1").c_str(), true, 0, 0);
        return stats.data ? stats.data : "";
    }
    std::string Log() const {
        site->CloseLog();
        std::ifstream in(site->GetLogPath().GetString());
        std::stringstream log;
        log << in.rdbuf();
        return log.str();
    }

    const std::string dir, root;
    TestServer server;

private:
    static std::string Temporary(const std::string& kind) {
        std::string pattern = "/tmp/linkmoor-" + kind + "-XXXXXX";
        return mkdtemp(pattern.data());
    }
    Project project;
    WebSite* site = nullptr;
};

// A hostile server's sitemaps cost a bounded number of requests and bytes: an index naming many
// sitemaps gets the first few read, and a zip bomb is dropped once it inflates past the bound.
TEST(Sitemaps, ReadingIsBounded) {
    ServedSitemaps served;
    const TestServer& server = served.server;
    ASSERT_TRUE(server.Ok());
    served.Write("robots.txt", "Sitemap: " + server.Url("/maps/index.xml") + "\n");
    std::string index =
        "<sitemapindex><sitemap><loc>" + server.Url("/maps/bomb.xml.gz") + "</loc></sitemap>";
    for (int i = 1; i <= 79; ++i)
        index += "<sitemap><loc>" + server.Url("/maps/s" + std::to_string(i) + ".xml") +
                 "</loc></sitemap>";
    served.Write("maps/index.xml", index + "</sitemapindex>");
    const std::string bomb = "<urlset><url><loc>" + server.Url("/page.html") + "</loc></url>" +
                             std::string(sitemaps::kMaxBodyBytes, ' ') + "</urlset>";
    served.Write("maps/bomb.xml.gz", Gzip(bomb));

    WebSite* site = served.Site();
    served.Requests();
    EXPECT_EQ(ReadSitemaps(*site), 0);
    const std::string requests = served.Requests();
    EXPECT_NE(requests.find("\"requests\": " + std::to_string(1 + sitemaps::kMaxSitemaps)),
              std::string::npos)
        << "robots.txt and the first sitemaps, no more: " << requests;
    EXPECT_EQ(site->filelist.FindNode("page.html", 1, 0), nullptr);
    const std::string log = served.Log();
    EXPECT_NE(log.find("ERROR: Sitemap Not Inflated: " + server.Url("/maps/bomb.xml.gz")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Sitemap Limit Reached: 32 Sitemaps Not Read"), std::string::npos);
}

// What sitemaps list takes room in the queue like any page's links: an index whose sitemaps list
// far more pages than the site's file limit queues that many, and once the queue is full no
// further sitemap is asked for. With the limit raised, the next reading goes on from there.
TEST(Sitemaps, IndexPastTheFileLimit) {
    ServedSitemaps served;
    const TestServer& server = served.server;
    ASSERT_TRUE(server.Ok());
    std::string index = "<sitemapindex>";
    for (int map = 0; map < 4; ++map) {
        const std::string name = "/maps/s" + std::to_string(map) + ".xml";
        index += "<sitemap><loc>" + server.Url(name) + "</loc></sitemap>";
        std::string urls = "<urlset>";
        for (int page = 0; page < 40; ++page)
            urls += "<url><loc>" +
                    server.Url("/p" + std::to_string(map) + "-" + std::to_string(page) + ".html") +
                    "</loc></url>";
        served.Write(name, urls + "</urlset>");
    }
    served.Write("sitemap.xml", index + "</sitemapindex>");

    WebSite* site = served.Site();
    site->settings.maxfiles = 25;
    site->Reset(true);
    served.Requests();
    EXPECT_EQ(ReadSitemaps(*site), 24) << "the start page waits already";
    EXPECT_EQ(site->filelist.count, 25);
    const std::string requests = served.Requests();
    EXPECT_NE(requests.find("\"requests\": 3,"), std::string::npos)
        << "robots.txt, the index and the first sitemap: " << requests;
    EXPECT_NE(served.Log().find("Queue Limit Reached: Sitemaps Not Read Further"),
              std::string::npos);

    site->settings.maxfiles = 1000;
    EXPECT_EQ(ReadSitemaps(*site), 160 - 24);
    EXPECT_EQ(site->filelist.count, 161);
    EXPECT_EQ(site->sitemapresume, 0) << "nothing left to read";
    for (Node* n = site->linkslist.head; n; n = n->next)
        EXPECT_EQ(static_cast<LinkNode*>(n)->count, 1) << static_cast<LinkNode*>(n)->GetName();
}

} // namespace
