// Sitemaps as servers write them: indexes, namespaces, CDATA, text lists, gzip and broken files.
#include "../../../tests/server/TestServer.h"
#include "app/engine/Project.h"
#include "app/engine/Sitemaps.h"
#include "app/engine/WebSite.h"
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

// A hostile server's sitemaps cost a bounded number of requests and bytes: an index naming many
// sitemaps gets the first few read, and a zip bomb is dropped once it inflates past the bound.
TEST(Sitemaps, ReadingIsBounded) {
    char served[] = "/tmp/linkmoor-served-XXXXXX";
    char local[] = "/tmp/linkmoor-polite-XXXXXX";
    const std::string dir = mkdtemp(served);
    const std::string root = mkdtemp(local);
    TestServer server(LINKMOOR_TEST_SERVER, {"--root", dir});
    ASSERT_TRUE(server.Ok());
    auto write = [&dir](const std::string& name, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
    };
    write("robots.txt", "Sitemap: " + server.Url("/maps/index.xml") + "\n");
    std::string index =
        "<sitemapindex><sitemap><loc>" + server.Url("/maps/bomb.xml.gz") + "</loc></sitemap>";
    for (int i = 1; i <= 79; ++i)
        index += "<sitemap><loc>" + server.Url("/maps/s" + std::to_string(i) + ".xml") +
                 "</loc></sitemap>";
    write("maps/index.xml", index + "</sitemapindex>");
    const std::string bomb = "<urlset><url><loc>" + server.Url("/page.html") + "</loc></url>" +
                             std::string(sitemaps::kMaxBodyBytes, ' ') + "</urlset>";
    write("maps/bomb.xml.gz", Gzip(bomb));

    Project project;
    project.localpath = root.c_str();
    auto* site = new WebSite(&project, server.Url("/").c_str(), true);
    project.AddWebSite(site);
    site->MakeLocalDirs(site->rooturl.GetString());
    site->OpenLog();
    InetFile stats;
    stats.GetTextFile(server.Url("/__stats?reset=1").c_str(), true, 0, 0);
    EXPECT_EQ(ReadSitemaps(*site), 0);
    stats.GetTextFile(server.Url("/__stats").c_str(), true, 0, 0);
    EXPECT_NE(
        std::string(stats.data).find("\"requests\": " + std::to_string(1 + sitemaps::kMaxSitemaps)),
        std::string::npos)
        << "robots.txt and the first sitemaps, no more: " << stats.data;
    EXPECT_EQ(site->filelist.FindNode("page.html", 1, 0), nullptr);
    site->CloseLog();
    std::ifstream in(site->GetLogPath().GetString());
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("ERROR: Sitemap Not Inflated: " + server.Url("/maps/bomb.xml.gz")),
              std::string::npos)
        << log.str();
    EXPECT_NE(log.str().find("Sitemap Limit Reached: 32 Sitemaps Not Read"), std::string::npos);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(root);
}

} // namespace
