// Keyword filtering: which pages pass a site's keywords, how markup is reduced, fetched first
// pages.
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/parse/HtmlScan.h"
#include "tests/server/TestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Keywords, StripHTML) {
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"red<b> </b>car", "red car"},
        {"<p>one<P>two</p>", "one\r\ntwo"},
        {"<table><tr><td>a</td><TD>b</TD></tr><TR><td>c</td></table>", "a b \r\nc"},
        {"<title>T</title>x&nbsp;&nbsp;y<br>z<BR>w", "T x y z w"},
        {"<select><option>a</option><OPTION>b</OPTION></select>", "a\r\nb"},
        {"keep<!-- old menu -->this<!-- old menu -->", "keepthis"},
        {"a\r\r\n\nb\r\nc", "abc"},
        {"  <i>lots   of    space</i>  ", "lots of space"},
        // The text of one round is removed wherever it stands, tag or not.
        {"<b>x<<b>>y", "xy"},
        {"<!<!-- x -->-- y -->z", "z"},
        // An unclosed comment or tag ends that removal; the rest is still stripped.
        {"<b>bold</b> <!-- never closed", "bold <!-- never closed"},
        {"<!-- open <b>bold</b>", "bold"},
        {"<b>a</b> < b", "a < b"},
        {"if (a<b) { x(); }", "if (a<b) { x(); }"},
        {"", ""},
    };
    for (const auto& c : cases) {
        String text(c.input);
        StripHTML(text);
        EXPECT_STREQ(text.GetString(), c.output) << c.input;
    }
}

// A page and a site holding the given keywords.
struct KeywordSite {
    KeywordSite() : site(nullptr, "http://h/", false), page("p.htm") {
        page.title = "Apple Pie Recipes";
        page.EditMetaTags().AddTail(new MetaInfo("keywords", "fruit, baking"));
        page.EditMetaTags().AddTail(new MetaInfo("author", "Red Car"));
    }
    void Keywords(const std::vector<std::pair<const char*, bool>>& phrases) {
        site.keywords.Empty();
        for (const auto& [phrase, required] : phrases)
            site.keywords.AddTail(new Keyword(phrase, required));
    }
    WebSite site;
    FileNode page;
};

TEST(Keywords, SearchModes) {
    const char* body = "<html><!-- apple --><p>A <b>red</b> car and a PEAR</p></html>";
    struct Case {
        long mode;
        bool caseSensitive;
        bool strip;
        bool isHTML;
        std::vector<std::pair<const char*, bool>> keywords;
        bool passes;
    } cases[] = {
        // Titles: required phrases must all occur, optional ones only count.
        {0, false, false, true, {{"apple", true}, {"pear", false}}, true},
        {0, false, false, true, {{"apple", false}, {"pear", true}}, false},
        {0, false, false, true, {{"pear", false}, {"plum", false}}, false},
        {0, true, false, true, {{"apple", false}}, false},
        {0, true, false, true, {{"Apple", false}}, true},
        {0, false, false, false, {{"apple", false}}, false},
        // Meta tag values, each on its own line.
        {1, false, false, true, {{"baking", true}, {"red car", false}}, true},
        {1, false, false, true, {{"bakingred", false}}, false},
        {1, false, false, true, {{"baking\r\nred", false}}, true},
        {1, false, false, false, {{"baking", false}}, false},
        // The whole body, markup and comments included unless stripped.
        {2, false, false, true, {{"pear", false}}, true},
        {2, true, false, true, {{"pear", false}}, false},
        {2, false, false, true, {{"red car", false}}, false},
        {2, false, true, true, {{"red car", false}}, true},
        {2, false, false, true, {{"apple", false}}, true},
        {2, false, true, true, {{"apple", false}}, false},
        {2, false, true, false, {{"<b>red</b>", false}}, true},
        {5, false, false, true, {{"apple", false}}, false},
    };
    for (const auto& c : cases) {
        KeywordSite k;
        k.site.settings.kwsearchtype = c.mode;
        k.site.settings.kwcasesensitive = c.caseSensitive;
        k.site.settings.kwstriphtml = c.strip;
        k.Keywords(c.keywords);
        EXPECT_EQ(k.site.SearchKeywords(&k.page, body, c.isHTML), c.passes)
            << "mode " << c.mode << " first keyword " << c.keywords.begin()->first;
    }

    KeywordSite k;
    EXPECT_FALSE(k.site.SearchKeywords(&k.page, body, true)) << "no keywords";
    k.Keywords({{"apple", false}});
    EXPECT_FALSE(k.site.SearchKeywords(nullptr, body, true));
    EXPECT_FALSE(k.site.SearchKeywords(&k.page, nullptr, true));
}

TEST(Keywords, CheckURLKeywordsFetchesThePage) {
    char pattern[] = "/tmp/linkmoor-kw-XXXXXX";
    const std::string root = mkdtemp(pattern);
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(root + "/" + name, std::ios::binary) << text;
    };
    write("fruit.html", "<html><head><title>Orchard</title><meta name='topic' content='Apples'>"
                        "</head><body>Pears only</body></html>");
    write("notes.txt", "apples and pears");
    write("logo.gif", "GIF89a apples");
    {
        TestServer server(LINKMOOR_TEST_SERVER, {"--root", root});
        ASSERT_TRUE(server.Ok());
        WebSite site(nullptr, "http://h/", false);
        site.settings.savemetatags = false;
        site.keywords.AddTail(new Keyword("apples"));
        struct Case {
            long mode;
            const char* path;
            bool passes;
        } cases[] = {
            {2, "/fruit.html", true},   {2, "/notes.txt", true},  {2, "/logo.gif", false},
            {2, "/missing.txt", false}, {0, "/notes.txt", false}, {1, "/fruit.html", true},
            {0, "/fruit.html", false},
        };
        for (const auto& c : cases) {
            site.settings.kwsearchtype = c.mode;
            EXPECT_EQ(site.CheckURLKeywords(server.Url(c.path).c_str()), c.passes)
                << "mode " << c.mode << " " << c.path;
        }
        site.keywords.AddTail(new Keyword("orchard"));
        site.settings.kwsearchtype = 0;
        EXPECT_TRUE(site.CheckURLKeywords(server.Url("/fruit.html").c_str())) << "the title";
        EXPECT_FALSE(site.CheckURLKeywords(nullptr));
    }
    std::filesystem::remove_all(root);
}

} // namespace
