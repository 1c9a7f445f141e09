// Character sets: which one a page declares, how its texts read as UTF-8, and crawls of pages in
// older sets with the setting on and off.
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteFile.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/parse/HtmlScan.h"
#include "app/engine/parse/PageCharset.h"
#include "tests/server/TestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PageCharset, DeclaredSet) {
    const std::string late = "<html><head>" + std::string(kCharsetPrescanBytes, ' ') +
                             "<meta charset='Shift_JIS'></head></html>";
    struct Case {
        const char* contentType;
        std::string body;
        bool html;
        const char* charset;
    } cases[] = {
        {"text/html; charset=ISO-8859-1", "<html>", true, "ISO-8859-1"},
        {"text/html;charset=\"Shift_JIS\"", "<html>", true, "Shift_JIS"},
        {"text/html; Charset = euc-jp ; format=flowed", "", true, "euc-jp"},
        {"text/html; format=flowed", "", true, ""},
        {"text/html", "<html><head><meta charset=\"Shift_JIS\"/></head>", true, "shift_jis"},
        {"text/html", "<HEAD><META CHARSET=windows-1251>", true, "windows-1251"},
        {"text/html",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-15\">", true,
         "iso-8859-15"},
        // The header comes first; a byte order mark before either.
        {"text/html; charset=iso-8859-1", "<meta charset='shift_jis'>", true, "iso-8859-1"},
        {"text/html; charset=iso-8859-1", "\xEF\xBB\xBF<html>", true, "utf-8"},
        // What only looks like a declaration.
        {"text/html", "<meta name='description' content='set charset=koi8-r here'>", true, ""},
        {"text/html", "<!-- <meta charset='koi8-r'> --><meta charset='utf-8'>", true, "utf-8"},
        {"text/html", "<metadata charset='koi8-r'>", true, ""},
        {"text/html", late, true, ""},
        // A text file has no meta tags.
        {"text/plain", "<meta charset='koi8-r'>", false, ""},
        {"text/plain; charset=koi8-r", "", false, "koi8-r"},
        // A label that can name no set is no label: the next declaration counts.
        {"text/html; charset=utf-8//TRANSLIT", "<meta charset='iso-8859-1'>", true, "iso-8859-1"},
        {"text/html", "<meta charset='utf-8//IGNORE'><meta charset=koi8-r>", true, "koi8-r"},
        {"text/html", "<meta charset=utf-8/>", true, "utf-8"},
        {"text/html; charset=\" utf-8 \"", "", true, "utf-8"},
        // The wide forms by their order marks.
        {"text/html; charset=iso-8859-1", "\xFF\xFE<\0", true, "utf-16le"},
        {"text/html", "\xFE\xFF\0<", true, "utf-16be"},
        {"text/html", std::string("\xFF\xFE\0\0", 4), true, "utf-32le"},
    };
    for (const auto& c : cases) {
        const std::string lower = c.html ? MakeScanCopy(c.body.data(), c.body.size()) : "";
        EXPECT_EQ(PageCharset(c.contentType, c.body, lower), c.charset)
            << c.contentType << " " << c.body.substr(0, 80);
    }
}

TEST(PageCharset, ReadsAsUtf8) {
    struct Case {
        const char* charset;
        std::string text;
        std::string utf8;
        bool known; // read as itself, not as UTF-8
    } cases[] = {
        {"ISO-8859-1", "Caf\xE9 cr\xE8me", "Café crème", true},
        // Pages labelled Latin-1 use windows-1252's quotes and dashes, as browsers read them.
        {"latin1", "\x93quoted\x94 \x96 5\x80", "“quoted” – 5€", true},
        // Code page 932: a trail byte of 0x5C stays in its character, a lone one is a backslash.
        {"Shift_JIS", "\x83\x65\x83\x58\x83\x67\x95\x5C\x8E\xA6 C:\\", "テスト表示 C:\\", true},
        {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет", true},
        {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어", true},
        {"gb2312", "\xD6\xD0\xCE\xC4", "中文", true},
        // A byte that is no character, or a character cut off, reads as U+FFFD.
        {"shift_jis",
         "a\xFD"
         "b\x83",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD",
         true},
        {"windows-1252", "x\x81y", "x\xEF\xBF\xBDy", true},
        // UTF-8, none, a set nobody knows, a wide form (whose body is read converted), a label
        // that would be more than a name to iconv: read as UTF-8, U+FFFD for what is none.
        {"UTF-8", "caf\xC3\xA9 \xE9", "caf\xC3\xA9 \xEF\xBF\xBD", false},
        {"", "caf\xE9", "caf\xEF\xBF\xBD", false},
        {"x-no-such-set", "caf\xE9", "caf\xEF\xBF\xBD", false},
        {"utf-16le", "caf\xE9", "caf\xEF\xBF\xBD", false},
        {"ucs-4", "caf\xC3\xA9", "caf\xC3\xA9", false},
        {"iso-8859-1//TRANSLIT", "caf\xE9", "caf\xEF\xBF\xBD", false},
        {"utf-8//TRANSLIT", "\xE2\x82\xAC", "\xE2\x82\xAC", false},
        // Overlong, surrogate, beyond U+10FFFF, cut off: one U+FFFD for each longest start.
        {"utf-8", "\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xF0\x9F\x98\x80|\xE2\x82",
         "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xF0\x9F\x98\x80|\xEF\xBF\xBD",
         false},
    };
    for (const auto& c : cases) {
        CharsetDecoder decoder;
        EXPECT_EQ(decoder.ToUtf8(c.text), c.text) << "never opened: the bytes stay";
        EXPECT_EQ(decoder.Open(c.charset), c.known) << c.charset;
        EXPECT_TRUE(decoder.Converts());
        EXPECT_EQ(decoder.ToUtf8(c.text), c.utf8) << c.charset;
        EXPECT_EQ(decoder.ToUtf8(c.text), c.utf8) << c.charset << ", read a second time";
    }
    // A text far longer than the first guess of its converted size.
    CharsetDecoder latin("iso-8859-1");
    EXPECT_EQ(latin.ToUtf8(std::string(5000, '\x80')).size(), 15000u);
}

// text in UTF-16 (unit 2) or UTF-32 (unit 4), big- or little-endian; a value no form holds is
// written as it is.
std::string Wide(std::u32string_view text, int unit, bool big) {
    std::string out;
    auto put = [&](uint32_t value) {
        for (int i = 0; i < unit; ++i)
            out += static_cast<char>(value >> (8 * (big ? unit - 1 - i : i)));
    };
    for (char32_t c : text) {
        if (unit == 2 && c > 0xFFFF && c <= 0x10FFFF) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

// Today's pages in older character sets: a French one whose server names its set, a Japanese one
// that names it in a meta tag, both long enough that their keyword lies deep inside. And pages
// that are not what they say or are wider than a byte: UTF-8 with bytes that are none, UTF-16
// and UCS-4 with and without order marks, a label that is more than a set's name.
class CharsetCrawl {
public:
    CharsetCrawl() {
        char pattern[] = "/tmp/linkmoor-charset-XXXXXX";
        dir = mkdtemp(pattern);
        std::string filler;
        while (filler.size() < 200000)
            filler += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n";
        Write("fr.html",
              "<!DOCTYPE html>\n<html lang=\"fr\"><head>\n"
              "<meta name=\"viewport\" content=\"width=device-width\">\n"
              "<title>Caf\xE9 de la Gare \x96 Accueil</title>\n"
              "<meta name=\"description\" content=\"Cuisine du march\xE9 et cr\xEApes\">\n"
              "</head><body><nav><a href=\"./menu?jour=lundi\">Le menu du <b>d\xE9"
              "jeuner</b></a>\n<a href=\"/fr/r\xE9servation\">R\xE9server</a></nav>\n" +
                  filler +
                  "<p>Notre cr\xE8me br\xFBl\xE9"
                  "e maison.</p></body></html>\n");
        Write("jp.html",
              "<!DOCTYPE html>\n<html lang=\"ja\"><head>\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n"
              "<title>\x83\x65\x83\x58\x83\x67\x95\x5C\x8E\xA6</title>\n"
              "<meta name=\"description\" "
              "content=\"\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x90\xE0\x96\xBE\">\n"
              "</head><body><a href=\"./news\">\x82\xA8\x92\x6D\x82\xE7\x82\xB9</a>\n" +
                  filler +
                  "<p>\x89\x63\x8B\xC6\x8E\x9E\x8A\xD4\x82\xCC\x82\xB2\x88\xC4\x93\xE0</p>"
                  "</body></html>\n");
        Write("small.html", "<html><body>ok</body></html>");
        Write("notes.txt", "Recette de la cr\xE8me br\xFBl\xE9"
                           "e\n");
        Write("bad.html", "<html><head><title>Caf\xC3\xA9 \xFF end</title>"
                          "<meta name=\"description\" content=\"over\xC0\xAFlong\"></head>"
                          "<body><a href=\"x\">cut \xE2\x82</a></body></html>");
        const std::u32string page = U"<html><head><title>Gr\u00FC\u00DFe " +
                                    std::u32string(1, 0xD800) +
                                    U" 16</title><meta name=\"description\" content=\"\u65E5\u672C "
                                    U"\U0001F600\"></head><body><a href=\"weiter\">Weiter "
                                    U"\u2192</a></body></html>";
        Write("u16.html", "\xFF\xFE" + Wide(page, 2, false));
        Write("u16be.html", Wide(page, 2, true));
        const std::u32string ucs4 = U"<html><head><title>\u65E5\u672C " +
                                    std::u32string(1, 0x7FFFFFFF) +
                                    U" end</title></head><body><a href=\"weiter\">\u2192</a>"
                                    U"</body></html>";
        Write("u32.html", Wide(ucs4, 4, true));
        Write("translit.html", "<html><head><meta charset=\"iso-8859-1\"><title>Caf\xE9</title>"
                               "</head><body><a href=\"weiter\">d\xE9j\xE0</a></body></html>");
        Write("routes.json", R"({"routes": [
            {"path": "/fr/accueil", "body_file": "fr.html",
             "headers": {"Content-Type": "text/html; charset=ISO-8859-1"}},
            {"path": "/fr/menu", "body_file": "small.html",
             "headers": {"Content-Type": "text/html"}},
            {"path": "/fr/notes.txt", "body_file": "notes.txt",
             "headers": {"Content-Type": "text/plain; charset=iso-8859-1"}},
            {"path": "/jp/", "body_file": "jp.html", "headers": {"Content-Type": "text/html"}},
            {"path": "/jp/news", "body_file": "small.html",
             "headers": {"Content-Type": "text/html"}},
            {"path": "/odd/bad", "body_file": "bad.html",
             "headers": {"Content-Type": "text/html; charset=utf-8"}},
            {"path": "/odd/u16", "body_file": "u16.html",
             "headers": {"Content-Type": "text/html"}},
            {"path": "/odd/u16be", "body_file": "u16be.html",
             "headers": {"Content-Type": "text/html; charset=UTF-16BE"}},
            {"path": "/odd/u32", "body_file": "u32.html",
             "headers": {"Content-Type": "text/html; charset=ucs-4"}},
            {"path": "/odd/translit", "body_file": "translit.html",
             "headers": {"Content-Type": "text/html; charset=utf-8//TRANSLIT"}}]})");
        server = std::make_unique<TestServer>(
            LINKMOOR_TEST_SERVER, std::vector<std::string>{"--routes", dir + "/routes.json"});
        project.localpath = (dir + "/local").c_str();
    }
    ~CharsetCrawl() { fs::remove_all(dir); }

    // A site of the page that maps it and the pages it links, reading them in their set or not.
    WebSite* Site(const char* path, bool usecharset) {
        auto* site = new WebSite(&project, server->Url(path).c_str(), true);
        site->settings.downloadfiles = false;
        site->settings.localizefiles = false;
        site->settings.usecharset = usecharset;
        project.AddWebSite(site);
        return site;
    }

    static void CrawlToTheEnd(WebSite* site) {
        for (int step = 0; step < 20 && site->Crawl(true) == WebSite::CrawlResult::FileDone;
             ++step) {
        }
    }

    std::string dir;
    std::unique_ptr<TestServer> server;
    Project project;

private:
    void Write(const char* name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
};

// The record of a processed file, by its path below the site's root.
FileNode* Processed(const WebSite* site, const char* name) {
    auto* entry = static_cast<SiteFile*>(site->filelist.FindNode(name, 1, 0));
    return entry && entry->processed ? entry->file : nullptr;
}

std::string Meta(const FileNode* page, const char* name) {
    for (Node* n = page->MetaTags().head; n; n = n->next) {
        auto* meta = static_cast<MetaInfo*>(n);
        if (std::string(meta->GetName()) == name) return meta->value.GetString();
    }
    return "(none)";
}

std::string Info(const WebSite* site, const std::string& url) {
    auto* link = static_cast<LinkNode*>(site->linkslist.FindNode(url.c_str(), 0, 1));
    return link && link->info.GetString() ? link->info.GetString() : "(none)";
}

std::set<std::string> LinkNames(const WebSite* site) {
    std::set<std::string> names;
    for (Node* n = site->linkslist.head; n; n = n->next)
        names.insert(static_cast<NamedNode*>(n)->GetName());
    return names;
}

TEST(PageCharset, CrawledPagesReadInTheirSet) {
    CharsetCrawl crawl;
    ASSERT_TRUE(crawl.server->Ok());
    struct Case {
        const char* path;
        const char* linked;
        std::string title;
        std::string description;
        std::string anchor;
    } cases[] = {
        {"/fr/accueil", "/fr/menu?jour=lundi", "Café de la Gare – Accueil",
         "Cuisine du marché et crêpes", "Le menu du déjeuner"},
        {"/jp/?p=1", "/jp/news", "テスト表示", "日本語の説明", "お知らせ"},
        // Off: the bytes as the server sent them.
        {"/fr/accueil", "/fr/menu?jour=lundi", "Caf\xE9 de la Gare \x96 Accueil",
         "Cuisine du march\xE9 et cr\xEApes", "Le menu du d\xE9jeuner"},
        {"/jp/?p=1", "/jp/news", "\x83\x65\x83\x58\x83\x67\x95\x5C\x8E\xA6",
         "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x90\xE0\x96\xBE", "\x82\xA8\x92\x6D\x82\xE7\x82\xB9"},
    };
    std::set<std::string> links;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const bool on = i < 2;
        SCOPED_TRACE(std::string(c.path) + (on ? " read in its set" : " as bytes"));
        WebSite* site = crawl.Site(c.path, on);
        CharsetCrawl::CrawlToTheEnd(site);
        FileNode* page = Processed(site, c.path + 1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title.GetString(), c.title);
        EXPECT_EQ(Meta(page, "description"), c.description);
        EXPECT_EQ(Info(site, crawl.server->Url(c.linked)), c.anchor);
        // Link bytes are never read in the set.
        if (i == 0) {
            links = LinkNames(site);
            EXPECT_EQ(links.count(crawl.server->Url("/fr/r\xE9servation")), 1u);
        } else if (i == 2) {
            EXPECT_EQ(LinkNames(site), links);
        }
    }
}

// With the setting on, every text kept of a page is UTF-8, whatever the page: bytes that are no
// character become U+FFFD, a UTF-16 or UCS-4 page is read whole (its links too), and a label
// that is more than a set's name is none.
TEST(PageCharset, EveryKeptTextIsUtf8) {
    CharsetCrawl crawl;
    ASSERT_TRUE(crawl.server->Ok());
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* path;
        const char* linked;
        std::string title;
        std::string description;
        std::string anchor;
    } cases[] = {
        {"/odd/bad", "/odd/x", "Café " + fffd + " end", "over" + fffd + fffd + "long",
         "cut " + fffd},
        {"/odd/u16", "/odd/weiter", "Grüße " + fffd + " 16", "日本 😀", "Weiter →"},
        {"/odd/u16be", "/odd/weiter", "Grüße " + fffd + " 16", "日本 😀", "Weiter →"},
        {"/odd/u32", "/odd/weiter", "日本 " + fffd + " end", "(none)", "→"},
        {"/odd/translit", "/odd/weiter", "Café", "(none)", "déjà"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WebSite* site = crawl.Site(c.path, true);
        CharsetCrawl::CrawlToTheEnd(site);
        FileNode* page = Processed(site, c.path + 1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title.GetString(), c.title);
        EXPECT_EQ(Meta(page, "description"), c.description);
        EXPECT_EQ(Info(site, crawl.server->Url(c.linked)), c.anchor) << "the page's link is found";
    }
}

TEST(PageCharset, KeywordsMatchTheTextAsRead) {
    CharsetCrawl crawl;
    ASSERT_TRUE(crawl.server->Ok());
    struct Case {
        const char* path;
        const char* keyword;
        long mode;
    } cases[] = {
        {"/fr/accueil", "crème brûlée", 2},
        {"/fr/accueil", "Café de la Gare", 0},
        {"/fr/notes.txt", "crème brûlée", 2},
        {"/jp/?p=1", "営業時間", 2},
        {"/jp/?p=1", "日本語", 1},
    };
    for (const auto& c : cases) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.path) + " " + c.keyword + (on ? " on" : " off"));
            WebSite* site = crawl.Site(c.path, on);
            site->settings.kwsearchtype = c.mode;
            site->keywords.AddTail(new Keyword(c.keyword, true));
            CharsetCrawl::CrawlToTheEnd(site);
            EXPECT_EQ(Processed(site, c.path + 1) != nullptr, on)
                << "kept only when its text is read in its set";
            EXPECT_EQ(site->CheckURLKeywords(crawl.server->Url(c.path).c_str()), on);
        }
    }
}

} // namespace
