// The passes for today's markup: srcset candidates, <source src>, url() and @import in style
// sheets, style elements and style attributes, and how a page's links come out of them.
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/LinkPosition.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/parse/CssLinks.h"
#include "app/engine/parse/ExtraLinkPasses.h"
#include "app/engine/parse/SrcsetLinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Found = std::vector<std::pair<std::string, long>>;

// Keeps what a pass hands on, in order. Each value gets a node of its own, which lives as long as
// the Recorder; since records holds pointers, growing the vector leaves nodes already returned
// where they are.
struct Recorder : LinkScanSink {
    LinkNode* FoundLink(const char* value, long position) override {
        found.emplace_back(value, position);
        records.push_back(std::make_unique<LinkNode>(value));
        return records.back().get();
    }
    void FoundLinkInfo(LinkNode*, const char*) override {}
    // Compares endings exactly, so only lower case .gif and .css names count as files. The texts
    // below keep to these two, such as 'y.gif' in a script.
    bool IsFileType(const char* text) override {
        const std::string t = text;
        return t.size() >= 4 && (t.ends_with(".gif") || t.ends_with(".css"));
    }
    void Log(const char* line) override { lines.emplace_back(line); }

    Found found;
    std::vector<std::string> lines;
    std::vector<std::unique_ptr<LinkNode>> records;
};

// Each value's position must be where the value stands in the text.
void ExpectPositionsMatch(const std::string& text, const Found& found) {
    // Compares as many characters as the value has, so a right value with a shifted position
    // fails, and so does a value altered on its way, say by a change of case. An empty list
    // passes, which is why the values are checked separately.
    for (const auto& [value, position] : found)
        EXPECT_EQ(text.compare(static_cast<size_t>(position), value.size(), value), 0)
            << value << " at " << position << " in " << text;
}

std::vector<std::string> Values(const Found& found) {
    std::vector<std::string> values;
    for (const auto& f : found)
        values.push_back(f.first);
    return values;
}

using Strings = std::vector<std::string>;

enum class Pass { Srcset, StyleText, StyleInPage };

// missingquotes stays false unless a case sets it, so the same unquoted markup can stand twice:
// once expecting nothing, once expecting its value.
struct Case {
    std::string text;
    Strings expected;
    bool missingquotes = false;
};

// Each case's text through one pass: the values it hands on, each where it stands in the text.
void ExpectFound(Pass pass, const std::vector<Case>& cases) {
    // A fresh Recorder for each case keeps values from carrying over. ScanStyleText takes a range,
    // here the whole text, where the other two take a length. The order of the values counts as
    // well.
    for (const Case& c : cases) {
        Recorder r;
        const std::string lower = MakeScanCopy(c.text.c_str(), c.text.size());
        const long length = static_cast<long>(c.text.size());
        if (pass == Pass::Srcset)
            ScanSrcsetLinks(c.text.c_str(), lower.c_str(), length, c.missingquotes, r);
        else if (pass == Pass::StyleText)
            ScanStyleText(c.text.c_str(), lower.c_str(), 0, c.text.size(), r);
        else
            ScanStyleLinks(c.text.c_str(), lower.c_str(), length, c.missingquotes, r);
        EXPECT_EQ(Values(r.found), c.expected) << c.text;
        ExpectPositionsMatch(c.text, r.found);
    }
}

TEST(ExtraLinkPasses, SrcsetCandidates) {
    // In "a.jpg, b.jpg,, c.jpg" each URL runs up to white space: "a.jpg," and "b.jpg,," lose their
    // trailing commas and have no descriptors. "a.jpg,b.jpg 2x" is one run that does not end in a
    // comma, so its inner comma stays. The unclosed value yields nothing because StartTags gives
    // up on the tag, and the URL of 1024 characters is dropped without losing the candidate after
    // it.
    ExpectFound(
        Pass::Srcset,
        {
            // A comma inside a URL stays; the one after a descriptor ends the candidate.
            {"<img srcset=\"img/a,b.jpg 1x, img/c.jpg 2x\">", {"img/a,b.jpg", "img/c.jpg"}},
            {"<img srcset='s.jpg 640w,m.jpg?w=1024&amp;q=80 1024w ,\n l.jpg 1.5x'>",
             {"s.jpg", "m.jpg?w=1024&amp;q=80", "l.jpg"}},
            // Commas that end a URL end its candidate; a URL without spaces around a comma is one.
            {"<img srcset=\"a.jpg, b.jpg,, c.jpg\">", {"a.jpg", "b.jpg", "c.jpg"}},
            {"<img srcset=\"a.jpg,b.jpg 2x\">", {"a.jpg,b.jpg"}},
            // A comma inside parentheses of a descriptor does not end it.
            {"<img srcset=\"a.jpg 1x (x, y), b.jpg 2x\">", {"a.jpg", "b.jpg"}},
            {"<IMG ALT=\"a > b\" SRCSET=\"/Pics/Big.JPG 2x\">", {"/Pics/Big.JPG"}},
            {"<img srcset=\"it's.jpg 1x\">", {"it's.jpg"}},
            // Inline images carry their content: nothing to fetch, even with commas in them.
            {"<img srcset=\"data:image/gif;base64,R0lGOD,lhAQ 1x, DATA:x 1.5x, real.jpg 2x\">",
             {"real.jpg"}},
            {"<picture><source type=\"image/webp\" srcset=\"p.webp 1x, p2.webp 2x\">"
             "<img src=\"p.jpg\"></picture>",
             {"p.webp", "p2.webp"}},
            {"<video poster=\"v.jpg\"><source src=\"clip.mp4\" type=\"video/mp4\">"
             "<source src='clip.webm'></video><audio><source src = \"a.ogg\"></audio>",
             {"v.jpg", "clip.mp4", "clip.webm", "a.ogg"}},
            // What media elements name besides: their own src, a track, an embed, an object.
            {"<video src=\"m.mp4\"><track kind=\"captions\" src=\"m.vtt\"></video>"
             "<audio src='a.mp3'></audio><embed src=\"e.swf\"><object data=\"fig.svg\" "
             "type=\"image/svg+xml\"></object><OBJECT DATA='Fig2.SVG'></OBJECT>",
             {"m.mp4", "m.vtt", "a.mp3", "e.swf", "fig.svg", "Fig2.SVG"}},
            {"<object data=\"data:image/svg+xml,<svg/>\"></object><object data=\"#x\">"
             "<img poster=\"no.jpg\"><div data=\"no.svg\"><object data-x=\"no.svg\">",
             {}},
            // Only img and source, only the attribute of that whole name, only real tags.
            {"<img data-srcset=\"lazy.jpg 1x\"><div srcset=\"d.jpg\"><img src=\"i.jpg\">"
             "<video srcset=\"v.jpg 1x\">",
             {}},
            {"<!-- <img srcset=\"old.jpg 1x\"> --><script>s='<img srcset=\"js.jpg\">'</script>",
             {}},
            {"<img srcset=\"\"><img srcset=\" , \"><source src=\"\">", {}},
            {"<img srcset=a.jpg>", {}},
            {"<img srcset=a.jpg>", {"a.jpg"}, true},
            {"<img srcset=\"never-closed.jpg 1x>", {}},
            {"<img srcset=\"" + std::string(1024, 'x') + " 1x, ok.jpg 2x\">", {"ok.jpg"}},
        });
}

TEST(ExtraLinkPasses, StyleSheetText) {
    // A line break ends the unclosed string 'open.png}, so the scan picks up again on the next
    // line and finds p.png, while an unclosed comment swallows all the rest. An image-set() left
    // open at the end still gives the name read before it. An unquoted URL with a blank or an
    // opening parenthesis inside is not handed on, not even in part.
    ExpectFound(
        Pass::StyleText,
        {
            {"a{background:url(img/a.png)} b{background:URL('Img/B.PNG')} c{x:url( \"c.png\" )}",
             {"img/a.png", "Img/B.PNG", "c.png"}},
            {".d{background:url(  ../d.png  ) no-repeat}", {"../d.png"}},
            {"@import \"base.css\";@import 'print.css' print;@import url(theme.css) screen;"
             "@IMPORT\"x.css\";",
             {"base.css", "print.css", "theme.css", "x.css"}},
            {"@font-face{src:url(f.woff2) format(\"woff2\"),url('f.woff?#iefix') format('woff')}",
             {"f.woff2", "f.woff?#iefix"}},
            // A quoted URL may hold what an unquoted one may not.
            {"e{background:url(\"e (1).png\")} f{background:url('f\"q.png')}",
             {"e (1).png", "f\"q.png"}},
            // Comments and strings are not style sheet text.
            {"/* url(old.png) @import 'old.css'; */ g{content:\"url(no.png)\"} h{b:url(h.png)}",
             {"h.png"}},
            {"i{content:'it\\'s url(no.png)'} j{b:url(j.png)}", {"j.png"}},
            // Inline content, references into the same document and malformed values are no links.
            {"k{background:url(data:image/svg+xml;utf8,<svg></svg>)} "
             "l{background:url(\"DATA:image/png;base64,iVBO\")} m{fill:url(#grad)}",
             {}},
            {"n{x:myurl(n.png); y:url(a b.png); z:url(()}", {}},
            {"@importer 'no.css'; @import; url(", {}},
            {"o{background:url('open.png}\np{background:url(p.png)}", {"p.png"}},
            {"/* never closed url(q.png)", {}},
            // image-set() names its images as url() or as plain strings; a string deeper in
            // names a type, and one after the set is text again.
            {".r{background-image:image-set(\"r.avif\" type(\"image/avif\") 1x, url(r.png) 1x,"
             " 'r@2x.png' 2x); content:\"no.png\"}",
             {"r.avif", "r.png", "r@2x.png"}},
            {".s{background:-webkit-image-set('s.png' 1x, 's2.png' 2x)} "
             ".t{x:myimage-set('no.png' 1x)} .u{x:IMAGE-SET(\"u.png\" 1x)}",
             {"s.png", "s2.png", "u.png"}},
            {".v{x:image-set(/* 'no.png' */ 'v.png' 1x, 'data:image/png;base64,AA' 2x)}",
             {"v.png"}},
            {".w{x:image-set('w.png' 1x", {"w.png"}},
        });
}

TEST(ExtraLinkPasses, StyleInPages) {
    // Values come out as the page writes them: &quot;s.png&quot; keeps its references, because its
    // position has to match the raw text. They are resolved later, as the &quot;d.png&quot; of
    // PagesResolveAndRewriteTheirNewLinks shows. A style element without an end tag is read to the
    // end of the page.
    ExpectFound(
        Pass::StyleInPage,
        {
            {"<head><style media=\"screen\">@import url(\"a.css\");\nbody{background:url(bg.png)}"
             "</STYLE></head>",
             {"a.css", "bg.png"}},
            // Quotes of the other kind inside the attribute, and quotes written as references.
            {"<div style=\"background-image:url('hero.jpg')\"></div>"
             "<p STYLE='background:url(\"p.png\")'><span style=\"b:url(&quot;s.png&quot;)\">",
             {"hero.jpg", "p.png", "&quot;s.png&quot;"}},
            // Only style elements and style attributes; a style element ends at its end tag.
            {"<p>url(text.png)</p><title>url(t.png)</title><div data-style=\"b:url(x.png)\">"
             "<style>i{b:url(in.png)}</style>url(after.png)",
             {"in.png"}},
            {"<div style=b:url(u.png)>", {}},
            {"<div style=b:url(u.png)>", {"u.png"}, true},
            {"<style>b{c:url(unclosed.png)}", {"unclosed.png"}},
        });
}

TEST(ExtraLinkPasses, StyleSheetsAreKnownByTypeOrName) {
    // Either sign is enough: the type, even with parameters behind it, or a name ending in .css,
    // in upper case too and with a query after it. A folder named css does not count, and null is
    // accepted for the type alone or for both.
    EXPECT_TRUE(IsStyleSheet("http://h/styles", "text/css; charset=utf-8"));
    EXPECT_TRUE(IsStyleSheet("http://h/a/Site.CSS?v=3", ""));
    EXPECT_TRUE(IsStyleSheet("http://h/a/site.css", nullptr));
    EXPECT_FALSE(IsStyleSheet("http://h/a/app.js", "text/javascript"));
    EXPECT_FALSE(IsStyleSheet("http://h/a/css/", "text/plain"));
    EXPECT_FALSE(IsStyleSheet(nullptr, nullptr));
}

// The extra passes follow the classic ones, numbered on from them, and hand on only what
// those did not: the frames pass already takes a source's src.
TEST(ExtraLinkPasses, PassesFollowTheClassicOnesAndFindEachValueOnce) {
    // v.mp4 is the value that two passes could claim, and i.gif stands beside i2.gif to tell an
    // image's src from its srcset.
    const std::string html = "<a href='a.htm'>A</a><video><source src=\"v.mp4\"></video>"
                             "<img src='i.gif' srcset='i2.gif 2x' style='border-image:url(b.gif)'>"
                             "<style>@import 'x.css';</style><script>s = 'y.gif';</script>";
    const std::string lower = MakeScanCopy(html.c_str(), html.size());
    // The exact log lines check pass numbers and counts along with the values. With parsesrc the
    // frames pass takes v.mp4 and i.gif, which leaves the responsive pass i2.gif, "Found 1".
    // Without it that pass finds v.mp4 and i2.gif, "Found 2", and i.gif is not found at all, since
    // an img's src is no media link. A pass left out moves the later ones down, so the script pass
    // is number 4 or 3.
    struct Case {
        bool parsesrc;
        ExtraLinkOptions extras;
        Strings values;
        std::vector<std::string> lines;
    } cases[] = {
        {true,
         {true, true},
         {"a.htm", "v.mp4", "i.gif", "y.gif", "i2.gif", "b.gif", "x.css"},
         {"Parsing HTML File\r\nPass 1: Searching for Hyper-Links...", "Found 1 Links",
          "Pass 2: Searching for Frames and Embedded Gfx...", "Found 2 Links",
          "Pass 3: Searching for Background Images...", "Found 0 Links",
          "Pass 4: Searching for Script...", "Found 1 Links",
          "Pass 5: Searching for Responsive Images...", "Found 1 Links",
          "Pass 6: Searching for Style Sheet Links...", "Found 2 Links"}},
        {false,
         {false, true},
         {"a.htm", "y.gif", "b.gif", "x.css"},
         {"Parsing HTML File\r\nPass 1: Searching for Hyper-Links...", "Found 1 Links",
          "Pass 2: Searching for Background Images...", "Found 0 Links",
          "Pass 3: Searching for Script...", "Found 1 Links",
          "Pass 4: Searching for Style Sheet Links...", "Found 2 Links"}},
        {false,
         {true, false},
         {"a.htm", "y.gif", "v.mp4", "i2.gif"},
         {"Parsing HTML File\r\nPass 1: Searching for Hyper-Links...", "Found 1 Links",
          "Pass 2: Searching for Background Images...", "Found 0 Links",
          "Pass 3: Searching for Script...", "Found 1 Links",
          "Pass 4: Searching for Responsive Images...", "Found 2 Links"}},
    };
    for (const auto& c : cases) {
        LinkScanOptions options;
        options.parsesrc = c.parsesrc;
        Recorder r;
        ScanHTMLLinksWithExtras(html.c_str(), lower.c_str(), static_cast<long>(html.size()),
                                options, c.extras, r);
        EXPECT_EQ(Values(r.found), c.values) << c.parsesrc;
        EXPECT_EQ(r.lines, c.lines) << c.parsesrc;
    }
}

TEST(ExtraLinkPasses, StyleSheetFilesAddToTheTextPass) {
    // base.css and a.gif are quoted, theme.css and b.gif are not. The expected order therefore
    // goes by pass, not by place in the text: first the two quoted names, then the two that only
    // the style sheet pass finds.
    const std::string css = "@import 'base.css';\n@import url(theme.css);\n"
                            ".a{background:url('a.gif')} .b{background:url(b.gif)}";
    const std::string lower = MakeScanCopy(css.c_str(), css.size());
    Recorder r;
    ScanStyleSheetLinks(css.c_str(), lower.c_str(), static_cast<long>(css.size()), r);
    EXPECT_EQ(Values(r.found), (Strings{"base.css", "a.gif", "theme.css", "b.gif"}))
        << "the quoted names come from the text pass and are not handed on twice";
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "Parsing Text File\r\nPass 1: Searching for Files...", "Found 2 Files",
                           "Pass 2: Searching for Style Sheet Links...", "Found 2 Links"}));
}

// A site rooted at http://h/a with one fetched file whose body is put where a fetch leaves it.
struct SiteFile {
    // The buffer takes one byte more than the body for the terminating null, which memcpy brings
    // along from c_str(), while length counts the body alone. NewFileBuffer has to come before the
    // copy, which writes into data.
    SiteFile(const char* url, const std::string& body, const char* contentType)
        : site(nullptr, "http://h/a/", false) {
        site.settings.localizefiles = true;
        page = site.AddFileNode(url);
        page->contenttype = contentType;
        site.httpclient.NewFileBuffer(body.size() + 1);
        std::memcpy(site.httpclient.data, body.c_str(), body.size() + 1);
        site.httpclient.length = static_cast<long>(body.size());
    }
    // The lists expected from this are in name order, not page order: in the page below s.css is
    // the first link after the base, yet it is expected behind i3.jpg.
    std::vector<std::string> Links() const {
        std::vector<std::string> names;
        for (Node* n = site.linkslist.head; n; n = n->next)
            names.emplace_back(static_cast<LinkNode*>(n)->GetName());
        return names;
    }
    // The replacement texts with the text they replace.
    std::vector<std::pair<std::string, std::string>> Rewrites(const std::string& body) const {
        // body must be the text the SiteFile was made from, since the positions are offsets into
        // it; substr throws if one lies beyond the end. Links that keep their text have no entry.
        std::vector<std::pair<std::string, std::string>> rewrites;
        for (Node* n = page->LinkPositions().head; n; n = n->next) {
            auto* at = static_cast<LinkPosition*>(n);
            rewrites.emplace_back(
                body.substr(static_cast<size_t>(at->position), static_cast<size_t>(at->length)),
                at->GetName());
        }
        return rewrites;
    }
    WebSite site;
    FileNode* page;
};

TEST(ExtraLinkPasses, PagesResolveAndRewriteTheirNewLinks) {
    const std::string html =
        "<html><head><base href='http://h/a/b/'><link rel=stylesheet href='s.css'>"
        "<style>.h{background:url(/a/img/h.png?v=2)}</style></head><body>"
        "<img src='i.jpg' srcset='i.jpg?w=2 2x, http://h/a/b/i3.jpg 3x'>"
        "<div style='background:url(&quot;d.png&quot;)'></div></body></html>";
    // parsesrcset is left alone here, so this half also checks that it starts out off.
    SiteFile off("http://h/a/index.htm", html, "text/html");
    off.site.settings.parsecss = false;
    off.site.ParseHTML(off.page);
    EXPECT_EQ(off.Links(), (Strings{"http://h/a/b/", "http://h/a/b/i.jpg", "http://h/a/b/s.css"}))
        << "the settings off leave a page's links as they were";

    // A second SiteFile, so that links found with the settings off cannot stand in for those
    // expected now.
    SiteFile on("http://h/a/index.htm", html, "text/html");
    on.site.settings.parsesrcset = true;
    EXPECT_TRUE(on.site.settings.parsecss) << "a new site reads style sheets";
    on.site.ParseHTML(on.page);
    EXPECT_EQ(on.Links(), (Strings{"http://h/a/b/", "http://h/a/b/d.png", "http://h/a/b/i.jpg",
                                   "http://h/a/b/i.jpg?w=2", "http://h/a/b/i3.jpg",
                                   "http://h/a/b/s.css", "http://h/a/img/h.png?v=2"}))
        << "inline style is resolved against the page's base, like its other links";
    // The copy's base names the base's local folder, so its other links are written from there.
    EXPECT_EQ(on.Rewrites(html), (std::vector<std::pair<std::string, std::string>>{
                                     {"http://h/a/b/", "b/.htm"},
                                     {"/a/img/h.png?v=2", "../img/h.png@v=2.png"},
                                     {"i.jpg?w=2", "i.jpg@w=2.jpg"},
                                     {"http://h/a/b/i3.jpg", "i3.jpg"}}));
}

TEST(ExtraLinkPasses, StyleSheetsResolveAgainstTheirOwnURL) {
    // The sheet lies in /a/css/, so print.css stays in that folder and ../img/bg.png leads to
    // /a/img/bg.png. The data: URL must leave no link.
    const std::string css = "@import \"print.css\";\n"
                            "body{background:url(../img/bg.png)}\n"
                            ".logo{background:url(/a/img/logo.svg)}\n"
                            ".i{background:url(data:image/png;base64,iVBORw0KGgo=)}";
    // text/plain alone does not make a style sheet, but the name site.css does, so both types must
    // give the same links and rewrites.
    for (const char* type : {"text/css", "text/plain"}) {
        SiteFile file("http://h/a/css/site.css", css, type);
        file.site.settings.parsecss = true;
        file.site.ParseText(file.page);
        EXPECT_EQ(file.Links(), (Strings{"http://h/a/css/print.css", "http://h/a/img/bg.png",
                                         "http://h/a/img/logo.svg"}))
            << type;
        // The relative names hold in the local copy as they are; only the one starting at the
        // server's root needs a path from the css folder.
        EXPECT_EQ(file.Rewrites(css), (std::vector<std::pair<std::string, std::string>>{
                                          {"/a/img/logo.svg", "../img/logo.svg"}}))
            << type;
    }

    // url() stands once inside a string and once bare, and neither may be taken although parsecss
    // is on.
    SiteFile script("http://h/a/app.js", "x = 'url(../y.png)'; u = url(z.png);", "text/javascript");
    script.site.settings.parsecss = true;
    script.site.ParseText(script.page);
    EXPECT_TRUE(script.Links().empty()) << "only style sheets are read as style sheets";

    // This URL has no extension, so only its type marks it as a style sheet. The same body is
    // parsed twice: the empty list after the first run shows that the link comes from the second,
    // which needs the buffer still in place.
    SiteFile styles("http://h/a/styles", "a{b:url(c.png)}", "text/css");
    styles.site.settings.parsecss = false;
    styles.site.ParseText(styles.page);
    EXPECT_TRUE(styles.Links().empty()) << "the setting off";
    styles.site.settings.parsecss = true;
    styles.site.ParseText(styles.page);
    EXPECT_EQ(styles.Links(), (Strings{"http://h/a/c.png"}));
}

} // namespace
