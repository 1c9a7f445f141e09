// JSON Lines exports and sitemaps: what data tools and search engines read of a crawl.
#include "ReportFixture.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/SiteFile.h"
#include "app/reports/JsonText.h"
#include "app/reports/Sitemap.h"
#include "app/reports/TextExport.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(JsonText, EveryTextIsOneValidString) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"line\r\nbreak\ttab", "\"line\\r\\nbreak\\ttab\""},
        {std::string("nul\0here\x1b[31m", 13), "\"nul\\u0000here\\u001b[31m\""},
        {"caf\xC3\xA9 \xE6\x97\xA5", "\"caf\xC3\xA9 \xE6\x97\xA5\""},
        // A Latin-1 byte and a cut-off sequence: one replacement character each.
        {"caf\xE9 \xE6\x97", "\"caf\xEF\xBF\xBD \xEF\xBF\xBD\""},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(JsonString(text), json) << text;
    EXPECT_EQ(JsonLine({JsonText("url", "u"), JsonNumber("http_status", -1)}),
              "{\"url\":\"u\",\"http_status\":-1}\n");
}

class JsonExports : public ReportFixture {};

TEST_F(JsonExports, RowsAreObjectsWithTheDelimitedFields) {
    PageExportOptions pages;
    pages.site = first;
    pages.format = ExportFormat::kJsonLines;
    pages.status = PageExportOptions::Status::kSuccessful;
    const std::vector<std::string> lines = Lines(ExportPages(*project, pages));
    ASSERT_EQ(lines.size(), 2u);
    // No header line; every field, numbers as numbers.
    EXPECT_EQ(
        lines[0].rfind("{\"url\":\"http://www.example.com/index.htm\",\"content_type\":"
                       "\"text/html; charset=utf-8\",\"date_processed\":\"1/2/2024 10:31:00 "
                       "AM\",\"date_modified\":\"12/31/2023 11:59:59 PM\",\"download_time\":2,"
                       "\"file_size\":1024,\"http_status\":200,\"local_filename\":\"",
                       0),
        0u)
        << lines[0];
    EXPECT_NE(lines[0].find(",\"title\":\"Home, \\\"sweet\\\"\\r\\nhome\"}"), std::string::npos)
        << lines[0];

    LinkExportOptions links;
    links.site = first;
    links.format = ExportFormat::kJsonLines;
    links.fullurls = false;
    links.fields = {LinkField::kURL, LinkField::kCount, LinkField::kInfo};
    links.category = LinkCategory::kExternal;
    EXPECT_EQ(ExportLinks(*project, links),
              "{\"url\":\"http://other.org/a'onmouseover='alert(1)\",\"count\":2,"
              "\"info\":\"Other, \\\"quoted\\\" site\"}\n");

    EXPECT_EQ(ExportList(*project, first, ListKind::kDiscardedLinks, ExportFormat::kJsonLines),
              "{\"url\":\"" + std::string(kDiscardedUrl) + "\"}\n");
}

class Sitemaps : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        FileNode* index = first->FindFile("http://www.example.com/index.htm")->file;
        index->responseheaders.Append("Last-Modified", "Tue, 02 Jan 2024 10:31:00 GMT");
        AddProcessed(first, "x.xhtml", 200, 10, "application/xhtml+xml");
        AddProcessed(first, "hidden.htm", 200, 10, "text/html")
            ->EditMetaTags()
            .AddTail(new MetaInfo("ROBOTS", "noarchive, NOINDEX /"));
        AddProcessed(first, "headed.htm", 200, 10, "text/html")
            ->responseheaders.Append("X-Robots-Tag", "googlebot: noindex");
        AddProcessed(first, "followed.htm", 200, 10, "text/html")
            ->EditMetaTags()
            .AddTail(new MetaInfo("robots", "index, follow"));
        AddProcessed(first, "secret2.htm", 200, 10, "text/html");
        first->FindFile("http://www.example.com/secret2.htm")->excluded = true;
        AddProcessed(first, "a b&c'd\xC3\xA9.htm?q=<1>", 200, 10, "text/html");
        AddProcessed(first, ("long/" + std::string(2100, 'x') + ".htm").c_str(), 200, 10,
                     "text/html");
    }
};

TEST_F(Sitemaps, ListTheIndexablePagesEscaped) {
    SitemapOptions options;
    options.site = first;
    const SitemapSet set = BuildSitemaps(*project, options);
    ASSERT_EQ(set.files.size(), 1u);
    EXPECT_FALSE(set.hasIndex);
    EXPECT_EQ(set.urls, 4u);
    EXPECT_EQ(set.tooLong, 1u);
    EXPECT_EQ(set.files[0].name, "sitemap.xml");
    EXPECT_EQ(
        set.files[0].text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
        "<url><loc>http://www.example.com/index.htm</loc>"
        "<lastmod>2024-01-02T10:31:00Z</lastmod></url>\n"
        "<url><loc>http://www.example.com/x.xhtml</loc></url>\n"
        "<url><loc>http://www.example.com/followed.htm</loc></url>\n"
        "<url><loc>http://www.example.com/a%20b&amp;c&apos;d%C3%A9.htm?q=%3C1%3E</loc></url>\n"
        "</urlset>\n");
    // Nothing to list is no sitemap at all: the protocol wants one URL at least.
    options.site = third;
    EXPECT_TRUE(BuildSitemaps(*project, options).files.empty());
}

TEST_F(Sitemaps, ABigSetIsCutIntoPartsBehindAnIndex) {
    SitemapOptions options;
    options.site = first;
    options.maxUrls = 3;
    options.fileName = "map.xml";
    SitemapSet set = BuildSitemaps(*project, options);
    ASSERT_EQ(set.files.size(), 3u);
    EXPECT_TRUE(set.hasIndex);
    EXPECT_EQ(set.files[0].name, "map.xml");
    EXPECT_EQ(set.files[0].text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
              "<sitemap><loc>http://www.example.com/map-1.xml</loc>"
              "<lastmod>2024-01-02T10:31:00Z</lastmod></sitemap>\n"
              "<sitemap><loc>http://www.example.com/map-2.xml</loc></sitemap>\n"
              "</sitemapindex>\n");
    EXPECT_EQ(set.files[1].name, "map-1.xml");
    EXPECT_EQ(Lines(set.files[1].text).size(), 3u + 3u);
    EXPECT_EQ(Lines(set.files[2].text).size(), 3u + 1u);

    // The byte bound cuts too, before an entry would pass it, and the base names the parts.
    options.maxUrls = 50000;
    options.baseUrl = "https://cdn.example.com/maps";
    const size_t frame = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset "
                                     "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                                     "</urlset>\n")
                             .size();
    options.maxBytes = frame + 200;
    set = BuildSitemaps(*project, options);
    ASSERT_GE(set.files.size(), 3u);
    EXPECT_NE(set.files[0].text.find("<loc>https://cdn.example.com/maps/map-1.xml</loc>"),
              std::string::npos);
    for (size_t i = 1; i < set.files.size(); ++i)
        EXPECT_LE(set.files[i].text.size(), options.maxBytes) << i;
}

TEST(SitemapText, DatesAndLocs) {
    EXPECT_EQ(W3cDateTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(W3cDateTime(1704191460), "2024-01-02T10:31:00Z");
    EXPECT_EQ(SitemapLoc("http://h/p?a=1&b='2'#\"x\" \x7f"),
              "http://h/p?a=1&amp;b=&apos;2&apos;#%22x%22%20%7F");
}

} // namespace
