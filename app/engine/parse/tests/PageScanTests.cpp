// Page scanning: which values, positions, titles, bases, meta tags and anchor texts a page yields.
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/LinkPosition.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/parse/HtmlScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Found = std::vector<std::pair<std::string, long>>;

std::string Str(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

// Records what the scanners hand on; every value becomes a record without info.
struct Recorder : LinkScanSink {
    LinkNode* FoundLink(const char* value, long position) override {
        found.emplace_back(value, position);
        records.push_back(std::make_unique<LinkNode>(value));
        return records.back().get();
    }
    void FoundLinkInfo(LinkNode* record, const char* info) override {
        record->info = info;
        infos.emplace_back(record->GetName(), info);
    }
    bool IsFileType(const char* text) override {
        String ext;
        return InetFile::GetFilenameExt(text, ext) && types.count(Str(ext)) > 0;
    }
    void Log(const char* line) override { lines.emplace_back(line); }
    void RefusedLink(const char* value, long position, const char* reason) override {
        refused.emplace_back(value, position);
        reasons.emplace_back(reason);
    }

    std::set<std::string> types = {".gif", ".htm", ".pdf", ".html", ".js"};
    Found found;
    Found refused;
    std::vector<std::string> reasons;
    std::vector<std::pair<std::string, std::string>> infos;
    std::vector<std::string> lines;
    std::vector<std::unique_ptr<LinkNode>> records;
};

LinkScanOptions AllPasses() {
    LinkScanOptions options;
    options.parseforms = true;
    return options;
}

Recorder ScanHTML(const std::string& html, const LinkScanOptions& options = AllPasses()) {
    Recorder recorder;
    const std::string lower = MakeScanCopy(html.c_str(), html.size());
    ScanHTMLLinks(html.c_str(), lower.c_str(), static_cast<long>(html.size()), options, recorder);
    return recorder;
}

TEST(PageScan, AttributeValuesAndPositions) {
    LinkScanOptions unquoted = AllPasses();
    unquoted.missingquotes = true;
    const std::string longValue(1023, 'x');
    struct Case {
        std::string html;
        bool missingquotes;
        Found expected;
    } cases[] = {
        {"<A HREF='Page.HTM'>Next</A>", false, {{"Page.HTM", 9}}},
        {"<a href=\"Page.HTM\">Next</a>", false, {{"Page.HTM", 9}}},
        {"<a href=page.htm>", false, {}},
        {"<a href=page.htm>", true, {{"page.htm", 8}}},
        {"<a href=page.htm title=x>", true, {{"page.htm", 8}}},
        {"<a href=\"javascript:go('x.htm');\">", false, {{"javascript:go('x.htm');", 9}}},
        {"<a href=\"javascript:go('x.htm')\">", false, {{"javascript:go('x.htm')", 9}}},
        {"<a href='javascript:void'>", false, {{"javascript:void", 9}}},
        {"<a href=javascript:top>", false, {{"javascript:top", 8}}},
        {"<form action=\"javascript:send(1);\">", false, {{"javascript:send(1);", 14}}},
        {"<img src=''><img src=x.gif>", false, {}},
        {"<img src=x.gif>", true, {{"x.gif", 9}}},
        // Only the hyper-link pass resumes after the tag; the others after the value.
        {"<a href='x.htm' href='y.htm'>", false, {{"x.htm", 9}}},
        {"<img src='a.gif' src='b.gif'>", false, {{"a.gif", 10}, {"b.gif", 22}}},
        // A quoted value runs to the next quote, past the tag's end if need be.
        {"<a href='x>y.htm'>", false, {{"x>y.htm", 9}}},
        {"<a href='" + longValue + "'>", false, {{longValue, 9}}},
        {"<a href='" + longValue + "x'>", false, {}},
        {"<a href='open.htm", false, {}},
        {"<body background='bg.gif'><form action='/cgi/go'>",
         false,
         {{"bg.gif", 18}, {"/cgi/go", 40}}},
        {"<script>img = 'pics/a.gif'; v = 'release 2.0';</script>", false, {{"pics/a.gif", 15}}},
        {"<script>x = 'a.b.htm' + '.gif';</script>", false, {{"a.b.htm", 13}}},
        {"<script src='s.js'>v = 'unclosed.gif';", false, {{"s.js", 13}}},
    };
    for (const auto& c : cases) {
        const Recorder r = ScanHTML(c.html, c.missingquotes ? unquoted : AllPasses());
        EXPECT_EQ(r.found, c.expected) << c.html;
    }
}

// The scan copy folds ASCII letters and turns double quotes into single ones, and nothing else:
// every byte value, at every place in a word and in the tail after the last whole word.
TEST(PageScan, ScanCopyChangesOnlyLettersAndQuotes) {
    std::string text;
    for (int round = 0; round < 9; ++round)
        for (int b = 0; b < 256; ++b)
            text += static_cast<char>((b * 7 + round) & 0xFF);
    for (size_t from : {size_t{0}, size_t{3}}) {
        for (size_t length : {size_t{0}, size_t{5}, size_t{8}, size_t{13}, text.size() - from}) {
            const std::string copy = MakeScanCopy(text.data() + from, length);
            ASSERT_EQ(copy.size(), length);
            for (size_t i = 0; i < length; ++i) {
                const char c = text[from + i];
                const char expected = c == '"' ? '\'' : (c >= 'A' && c <= 'Z' ? c + 32 : c);
                ASSERT_EQ(copy[i], expected) << "byte " << int(static_cast<unsigned char>(c));
            }
        }
    }
}

TEST(PageScan, PassesAreNumberedAndCounted) {
    const std::string html = "<a href='a.htm'>A</a><a href=''></a><img src='i.gif'>"
                             "<form action='f.htm'><script>s = 'x.gif';</script>";
    const Recorder all = ScanHTML(html);
    const std::vector<std::string> expected = {
        "Parsing HTML File\r\nPass 1: Searching for Hyper-Links...",
        "Found 1 Links",
        "Pass 2: Searching for Frames and Embedded Gfx...",
        "Found 1 Links",
        "Pass 3: Searching for Background Images...",
        "Found 0 Links",
        "Pass 4: Searching for Forms...",
        "Found 1 Links",
        "Pass 5: Searching for Script...",
        "Found 1 Links",
    };
    EXPECT_EQ(all.lines, expected);

    LinkScanOptions some;
    some.parsesrc = false;
    some.parsegfx = false;
    some.parsescript = true;
    const Recorder fewer = ScanHTML(html, some);
    const std::vector<std::string> numbered = {
        "Parsing HTML File\r\nPass 1: Searching for Hyper-Links...", "Found 1 Links",
        "Pass 2: Searching for Script...", "Found 1 Links"};
    EXPECT_EQ(fewer.lines, numbered);
}

TEST(PageScan, AnchorText) {
    const std::string longText(1024, 'y');
    struct Case {
        std::string html;
        const char* info; // nullptr: none
    } cases[] = {
        {"<A HREF='p.htm'>Next</A>", "Next"},
        {"<a href='p.htm'> <b>Home</b>\r\n  Page\t</a>", "Home Page"},
        {"<a href='p.htm'><img src='i.gif'> <b>Go</b><b>!</b></a>", " Go!"},
        {"<a href='p.htm'>one <a href='q.htm'>two</a>", nullptr},
        {"<a href='p.htm'>never closed", nullptr},
        {"<a href='p.htm'>" + longText + "</a>", nullptr},
    };
    for (const auto& c : cases) {
        const Recorder r = ScanHTML(c.html);
        auto first = std::find_if(r.infos.begin(), r.infos.end(),
                                  [](const auto& i) { return i.first == "p.htm"; });
        if (c.info) {
            ASSERT_NE(first, r.infos.end()) << c.html;
            EXPECT_EQ(first->second, c.info) << c.html;
        } else {
            EXPECT_EQ(first, r.infos.end()) << c.html;
        }
    }

    LinkScanOptions noInfo = AllPasses();
    noInfo.parselinkinfo = false;
    EXPECT_TRUE(ScanHTML("<a href='p.htm'>Next</a>", noInfo).infos.empty());
}

TEST(PageScan, TextFiles) {
    const std::string text = "see 'docs/manual.pdf' or \"x.gif\", not 'file.backup' nor 'a.txt'"
                             " nor 'big" +
                             std::string(300, 'b') + ".pdf'";
    Recorder r;
    const std::string lower = MakeScanCopy(text.c_str(), text.size());
    ScanTextLinks(text.c_str(), lower.c_str(), static_cast<long>(text.size()), r);
    EXPECT_EQ(r.found, (Found{{"docs/manual.pdf", 5}, {"x.gif", 26}}));
    const std::vector<std::string> lines = {"Parsing Text File\r\nPass 1: Searching for Files...",
                                            "Found 2 Files"};
    EXPECT_EQ(r.lines, lines);
}

// What pages of real sites hold that reads like a link to the marker passes, and what it is.
TEST(PageScan, ValuesAsTodaysPagesWriteThem) {
    LinkScanOptions unquoted = AllPasses();
    unquoted.missingquotes = true;
    struct Case {
        std::string html;
        bool missingquotes;
        Found expected;
    } cases[] = {
        // Script code in another attribute leaves the link as it is.
        {"<a href=\"p.htm\" onclick=\"javascript:f();\">P</a>", false, {{"p.htm", 9}}},
        {"<a href='p.htm' onclick='javascript:f(1)'>", false, {{"p.htm", 9}}},
        {"<a href=p.htm onclick=\"javascript:f();\">", true, {{"p.htm", 8}}},
        {"<a href=p.htm onclick=\"javascript:f();\">", false, {}},
        {"<a href='javascript:go('x.htm')'>", false, {{"javascript:go('x.htm')", 9}}},
        // Markup shown as code is text, not a tag; a real tag after it still counts.
        {"<pre>&lt;script src=\"{{ base_url }}/js/somelib.js\"&gt;&lt;/script&gt;</pre>"
         "<img src=\"logo.gif\">",
         false,
         {{"logo.gif", 85}}},
        {"<pre><code>&lt;a href=\"x.htm\"&gt;x&lt;/a&gt;</code></pre><a href=\"y.htm\">",
         false,
         {{"y.htm", 66}}},
        {"<p>&LT;img src='no.gif'&GT;</p>", false, {}},
        {"<p>1 &lt; 2</p><a href='z.htm'>", false, {{"z.htm", 24}}},
        {"<a title=\"a &lt; b\" href=\"t.htm\">", false, {{"t.htm", 26}}},
        // An object's data and a video's poster are embedded graphics too.
        {"<object type=\"image/svg+xml\" data=\"fig.svg\"></object>"
         "<video poster=\"p.jpg\" src=\"v.mp4\"></video>",
         false,
         {{"v.mp4", 80}, {"fig.svg", 35}, {"p.jpg", 68}}},
        {"<object data=fig.svg>", false, {}},
        {"<object data=fig.svg>", true, {{"fig.svg", 13}}},
        // Strings of script that are no file names: only an extension, words, a template.
        {"<script>var O = {FILE_SUFFIX: '.html', SOURCELINK_SUFFIX: '.pdf', X: '.min.js'};"
         "</script>",
         false,
         {}},
        {"<script>e('Could not load worker.js'); t = '{{ base_url }}/js/x.js';"
         "u = `${root}/a.gif`; v = '/img/' + n + '.gif'; w = 'ok/b.gif';</script>",
         false,
         {{"ok/b.gif", 120}}},
        {"<script>a = '../up.htm'; b = './here.htm';</script>",
         false,
         {{"../up.htm", 13}, {"./here.htm", 30}}},
    };
    for (const auto& c : cases) {
        const Recorder r = ScanHTML(c.html, c.missingquotes ? unquoted : AllPasses());
        EXPECT_EQ(r.found, c.expected) << c.html;
        EXPECT_TRUE(r.refused.empty()) << c.html;
    }

    const std::string text = "var DOCUMENTATION_OPTIONS = {FILE_SUFFIX: '.html', HAS_SOURCE: true,"
                             " SOURCELINK_SUFFIX: '.txt'}; e(\"Could not load worker.js\");"
                             " url = '{{x}}.js'; s = 'searchindex.js';";
    Recorder r;
    r.types.insert(".txt");
    const std::string lower = MakeScanCopy(text.c_str(), text.size());
    ScanTextLinks(text.c_str(), lower.c_str(), static_cast<long>(text.size()), r);
    EXPECT_EQ(r.found, (Found{{"searchindex.js", 151}}));
}

// A value too long for a link is refused with its reason, not lost without a trace.
TEST(PageScan, LongValuesAreRefusedWithTheirReason) {
    std::string escaped;
    for (int i = 0; i < 200; ++i)
        escaped += "%C3%A9";
    const std::string nested = "a/" + std::string(4996, 'b') + "/";
    const std::string html = "<a href=\"" + escaped + ".htm\">e</a><a href='" +
                             std::string(4000, 'x') + ".htm'><img src=\"" + nested +
                             "\"><img src='data:image/png;base64," + std::string(2000, 'A') +
                             "'><a href='short.htm'>";
    const Recorder r = ScanHTML(html);
    ASSERT_EQ(r.refused.size(), 3u);
    EXPECT_EQ(r.refused[0], (std::pair<std::string, long>{escaped + ".htm", 9}));
    EXPECT_EQ(r.refused[1].first.size(), 4004u);
    EXPECT_EQ(r.refused[2].first, nested);
    EXPECT_EQ(r.reasons, (std::vector<std::string>(3, kLinkTooLong)));
    EXPECT_EQ(r.found.size(), 1u) << "inline data is no link, long or not";
}

TEST(PageScan, Title) {
    struct Case {
        std::string html;
        bool found;
        const char* title;
    } cases[] = {
        {"<html><TITLE>\r\n  My Page \t</TITLE>", true, "My Page"},
        {"<title>" + std::string(255, 't') + "</title>", true, nullptr},
        {"<title>" + std::string(256, 't') + "</title>", false, "old"},
        {"<title>never closed", false, "old"},
        {"<title lang=en>x</title>", false, "old"},
    };
    for (const auto& c : cases) {
        String title("old");
        const std::string lower = MakeScanCopy(c.html.c_str(), c.html.size());
        EXPECT_EQ(ParseTitle(c.html.c_str(), lower.c_str(), title), c.found) << c.html;
        if (c.title) {
            EXPECT_STREQ(title.GetString(), c.title) << c.html;
        }
    }
}

TEST(PageScan, MetaTags) {
    // Tags that give no pair (a charset, a property, a name alone) are passed over; the tags
    // after them, one right after another too, are read.
    const std::string html = "<HEAD><meta charset='utf-8'><meta name='keywords' content='a, b'>\n"
                             "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"5; URL=x.htm\">\n"
                             "<meta name=Author content=Kim><meta name='next' content='s'>\n"
                             "<meta property='og:title' content='t'><meta name='alone' >\n"
                             "<meta name='after' content='z'></head><meta name='body' content='b'>";
    FileNode page("p.htm");
    std::string lower = MakeScanCopy(html.c_str(), html.size());
    EXPECT_TRUE(ParseMetaTags(html.c_str(), lower.c_str(), &page));
    std::vector<std::pair<std::string, std::string>> got;
    for (Node* n = page.MetaTags().head; n; n = n->next) {
        auto* meta = static_cast<MetaInfo*>(n);
        got.emplace_back(meta->GetName(), Str(meta->value));
    }
    const std::vector<std::pair<std::string, std::string>> expected = {{"after", "z"},
                                                                       {"Author", "Kim"},
                                                                       {"keywords", "a, b"},
                                                                       {"next", "s"},
                                                                       {"Refresh", "5; URL=x.htm"}};
    EXPECT_EQ(got, expected) << "name order regardless of case, the head's tags only";

    const std::string headless = "<meta name='k' content='v'>";
    lower = MakeScanCopy(headless.c_str(), headless.size());
    FileNode none("q.htm");
    EXPECT_FALSE(ParseMetaTags(headless.c_str(), lower.c_str(), &none));
    EXPECT_EQ(none.MetaTags().count, 0);
}

TEST(PageScan, Base) {
    WebSite site(nullptr, "http://h/a/", false);
    struct Case {
        std::string html;
        const char* base; // nullptr: not recorded
    } cases[] = {
        {"<base href='http://h/dir/index.htm'>", "http://h/dir"},
        {"<BASE HREF=\"http://h/Dir/\">", "http://h/Dir"},
        {"<base href=http://h/>", nullptr},
        {"<base target='x'><a href='http://h/y/'>", nullptr},
        {"<base href='http://h/" + std::string(250, 'd') + "/'>", nullptr},
    };
    for (const auto& c : cases) {
        FileNode page("p.htm");
        const std::string lower = MakeScanCopy(c.html.c_str(), c.html.size());
        EXPECT_EQ(site.ParseBase(c.html.c_str(), lower.c_str(), &page), c.base != nullptr)
            << c.html;
        EXPECT_EQ(Str(page.Base()), c.base ? c.base : "") << c.html;
    }
}

// A site rooted at http://h/a with a page whose body is put where a fetch leaves it.
struct SitePage {
    explicit SitePage(const std::string& body) : site(nullptr, "http://h/a/", false) {
        site.settings.discardedlinks = true;
        site.settings.localizefiles = false;
        page = site.AddFileNode("http://h/a/index.htm");
        SetBody(body);
    }
    void SetBody(const std::string& body) {
        site.httpclient.NewFileBuffer(body.size() + 1);
        std::memcpy(site.httpclient.data, body.c_str(), body.size() + 1);
        site.httpclient.length = static_cast<long>(body.size());
    }
    // The log lines written while f runs.
    template <typename F> std::string Logged(F f) {
        char pattern[] = "/tmp/linkmoor-parse-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        site.logfile.Open(pattern, File::kWrite, File::kShareReadWrite, false);
        f();
        site.CloseLog();
        std::ifstream in(pattern, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::filesystem::remove(pattern);
        return s.str();
    }
    WebSite site;
    FileNode* page;
};

std::vector<std::pair<std::string, std::string>> Records(const List& list) {
    std::vector<std::pair<std::string, std::string>> records;
    for (Node* n = list.head; n; n = n->next) {
        auto* link = static_cast<LinkNode*>(n);
        records.emplace_back(link->GetName(), Str(link->info));
    }
    return records;
}

TEST(PageScan, ParseHTMLRecordsThePage) {
    SitePage p("<html><head><title> Start </title><meta name='description' content='Fruit'>"
               "</head><body><A HREF='Page.HTM'>Next <i>page</i></A>"
               "<a href='Page.HTM'>Again</a>"
               "<a href=\"http://other.example/\">Elsewhere</a>"
               "<a href='bad<x.htm'>Bad</a>"
               "<img src='pics/logo.gif'></body><base href='http://h/a/sub/x.htm'></html>");
    EXPECT_FALSE(p.site.ParseHTML(p.page));
    EXPECT_EQ(Str(p.page->title), "Start");
    EXPECT_EQ(Str(p.page->Base()), "http://h/a/sub");
    ASSERT_EQ(p.page->MetaTags().count, 1);
    EXPECT_EQ(Str(static_cast<MetaInfo*>(p.page->MetaTags().head)->value), "Fruit");

    const std::vector<std::pair<std::string, std::string>> links = {
        {"http://h/a/sub/Page.HTM", "Next page"},
        {"http://h/a/sub/pics/logo.gif", ""},
        {"http://h/a/sub/x.htm", ""},
        {"http://other.example/", "Elsewhere"},
    };
    EXPECT_EQ(Records(p.site.linkslist), links)
        << "anchor text of the first sighting; the base's own href is a hyper-link too";
    EXPECT_EQ(static_cast<LinkNode*>(p.site.linkslist.head)->count, 2);
    const std::vector<std::pair<std::string, std::string>> discarded = {
        {"bad<x.htm", "index.htm (Illegal Char - 0x3c)"}};
    EXPECT_EQ(Records(p.site.discardedlist), discarded) << "a discarded link keeps its reason";

    p.site.settings.savemetatags = false;
    FileNode* other = p.site.AddFileNode("http://h/a/other.htm");
    p.site.ParseHTML(other);
    EXPECT_EQ(other->MetaTags().count, 0);
}

TEST(PageScan, PositionsReachLinkRecords) {
    SitePage p("<p><A HREF='http://h/a/b/Page.htm'>x</A><img src=\"http://h/a/i.gif\">");
    p.site.settings.localizefiles = true;
    p.site.ParseHTML(p.page);
    std::vector<std::pair<long, long>> got;
    for (Node* n = p.page->LinkPositions().head; n; n = n->next) {
        auto* at = static_cast<LinkPosition*>(n);
        got.emplace_back(at->position, at->length);
    }
    EXPECT_EQ(got, (std::vector<std::pair<long, long>>{{12, 21}, {50, 16}}));
}

TEST(PageScan, KeywordTestOfParsedFiles) {
    FileTypeList types;
    auto* gif = new FileType(".gif");
    gif->type = FileType::kImage;
    types.AddKnownFileType(gif);
    auto* pdf = new FileType(".pdf");
    pdf->type = FileType::kApplication;
    types.AddKnownFileType(pdf);

    SitePage p("<title>Pears</title><a href='next.htm'>n</a><img src='pic.gif'>");
    p.site.globalfiletypes = &types;
    p.site.keywords.AddTail(new Keyword("apple"));
    bool excluded = false;
    std::string log = p.Logged([&] { excluded = p.site.ParseHTML(p.page); });
    EXPECT_TRUE(excluded);
    EXPECT_EQ(
        log.rfind("Searching For Keywords...\r\n\r\nExcluding File - No Keywords Found\r\n\r\n"
                  "Parsing HTML File\r\nPass 1: Searching for Hyper-Links...\r\n",
                  0),
        0u)
        << log;
    EXPECT_EQ(Records(p.site.linkslist),
              (std::vector<std::pair<std::string, std::string>>{{"http://h/a/next.htm", "n"}}))
        << "pages of an excluded page are still followed";
    EXPECT_EQ(Records(p.site.discardedlist),
              (std::vector<std::pair<std::string, std::string>>{
                  {"http://h/a/pic.gif", "index.htm (Page Excluded)"}}));

    p.site.keywords.AddTail(new Keyword("pear"));
    log = p.Logged([&] { excluded = p.site.ParseHTML(p.page); });
    EXPECT_FALSE(excluded);
    EXPECT_NE(log.find("Keeping File - Keywords Found\r\n"), std::string::npos) << log;

    // Text files: the keyword test comes first and searches the whole body.
    p.site.settings.kwsearchtype = 2;
    p.SetBody("pears: 'report.pdf'");
    log = p.Logged([&] { excluded = p.site.ParseText(p.page); });
    EXPECT_FALSE(excluded);
    EXPECT_EQ(log.rfind("\r\nSearching For Keywords...\r\nKeeping File - Keywords Found\r\n\r\n"
                        "Parsing Text File\r\nPass 1: Searching for Files...\r\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("\r\nFound 1 Files\r\n"), std::string::npos) << log;
    p.site.keywords.Empty();
    log = p.Logged([&] { excluded = p.site.ParseText(p.page); });
    EXPECT_FALSE(excluded) << "no keywords, no test";
    EXPECT_EQ(log.find("Keywords"), std::string::npos);
}

TEST(PageScan, BodyIsReadUpToItsFirstNul) {
    SitePage p("");
    const char body[] = "<a href='a.htm'>a</a>\0<a href='b.htm'>b</a>";
    p.site.httpclient.NewFileBuffer(sizeof body);
    std::memcpy(p.site.httpclient.data, body, sizeof body);
    p.site.ParseHTML(p.page);
    EXPECT_EQ(Records(p.site.linkslist),
              (std::vector<std::pair<std::string, std::string>>{{"http://h/a/a.htm", "a"}}));
    EXPECT_FALSE(p.site.ParseHTML(nullptr));
    EXPECT_FALSE(p.site.ParseText(nullptr));
}

} // namespace
