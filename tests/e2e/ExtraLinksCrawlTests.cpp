// End to end: a styled site (responsive images, style sheets with @import chains) crawled with
// the srcset and style sheet settings on and off, and its localized copy read back.
#include "FixtureCrawl.h"

#include <regex>
#include <vector>

namespace {

using namespace fixture;

const std::string kFixture = LINKMOOR_E2E_DIR;

struct StyledCrawl : fixture::Crawl {
    explicit StyledCrawl(bool extras)
        : fixture::Crawl(Mode::Localize, kFixture + "/styled", kFixture + "/styled-routes.json",
                         "/index.html", [extras](WebSiteSettings& settings) {
                             settings.parsesrcset = extras;
                             settings.parsecss = extras;
                         }) {}

    bool Linked(const std::string& name) const {
        return site->linkslist.FindNode((server.Base() + "/" + name).c_str(), 1, 0) != nullptr;
    }
};

// What the classic passes find on the styled site: hyper-links, img and source src, and the
// quoted names of known file types in a style sheet.
const std::set<std::string> kClassicFiles = {
    "index.html", "about",         "css/site.css?v=3", "css/base.css",
    "img/bg.png", "img/photo.jpg", "media/intro.mp4",
};

// What only srcset, url() and @import lead to, an @import two deep included.
const std::set<std::string> kExtraFiles = {
    "img/hero.jpg",        "img/hero-wide.jpg?w=1600",
    "img/border.png",      "img/photo.webp",
    "img/photo@2x.webp",   "img/photo,small.jpg",
    "img/photo.jpg?w=960", "img/pixel.gif",
    "img/team.jpg",        "img/team@2x.jpg",
    "css/theme.css?v=3",   "css/print.css",
    "img/logo.svg",        "fonts/site.woff2",
    "fonts/site.woff",     "img/card.png",
    "img/theme.png?v=2",   "img/print.png",
};

std::string WithoutComments(const std::string& css) {
    return std::regex_replace(css, std::regex(R"(/\*[\s\S]*?\*/)"), "");
}

// The URLs a browser would load from a local copy for its looks: url(), quoted @import,
// every srcset candidate and source src; inline data left out.
std::vector<std::string> LookLinks(const std::string& text) {
    std::vector<std::string> links;
    const std::string css = WithoutComments(text);
    const std::regex url(R"rx(url\(\s*(["']?)([^"')]*)\1\s*\))rx", std::regex::icase);
    for (std::sregex_iterator m(css.begin(), css.end(), url), end; m != end; ++m)
        links.push_back((*m)[2]);
    const std::regex import(R"rx(@import\s+["']([^"']+)["'])rx", std::regex::icase);
    for (std::sregex_iterator m(css.begin(), css.end(), import), end; m != end; ++m)
        links.push_back((*m)[1]);
    const std::regex srcset(R"rx(srcset="([^"]*)")rx");
    for (std::sregex_iterator m(text.begin(), text.end(), srcset), end; m != end; ++m) {
        std::stringstream candidates((*m)[1].str());
        std::string candidate;
        while (std::getline(candidates, candidate, ' ')) {
            if (!candidate.empty() &&
                candidate.find_first_not_of("0123456789.wx,") != std::string::npos) {
                if (candidate.back() == ',') candidate.pop_back();
                links.push_back(candidate);
            }
        }
    }
    const std::regex source(R"rx(<source src="([^"]*)")rx");
    for (std::sregex_iterator m(text.begin(), text.end(), source), end; m != end; ++m)
        links.push_back((*m)[1]);
    std::erase_if(links, [](const std::string& link) { return link.rfind("data:", 0) == 0; });
    return links;
}

TEST(ExtraLinksCrawl, StyledSiteIsFoundWholeAndLooksTheSameOffline) {
    StyledCrawl crawl(true);
    ASSERT_TRUE(crawl.server.Ok());
    EXPECT_EQ(crawl.result, WebSite::CrawlResult::SiteDone);
    const std::set<std::string> processed = crawl.Processed();
    for (const auto* files : {&kClassicFiles, &kExtraFiles}) {
        for (const std::string& name : *files) {
            EXPECT_TRUE(processed.count(name)) << name;
            FileNode* file = crawl.Details(name.c_str());
            EXPECT_EQ(file ? file->httpstatus : 0, 200) << name;
        }
    }
    EXPECT_EQ(crawl.site->errors, 0);
    for (const List* list : {&crawl.site->linkslist, &crawl.site->discardedlist})
        for (Node* n = list->head; n; n = n->next)
            EXPECT_EQ(std::string(static_cast<LinkNode*>(n)->GetName()).find("data:"),
                      std::string::npos)
                << static_cast<LinkNode*>(n)->GetName();
    EXPECT_FALSE(crawl.Linked("img/retired.png")) << "a url() in a comment is no link";

    // The rewritten copies, where a URL had to change to reach the local file.
    const std::string home = Read(crawl.Local("index.html"));
    for (const char* part :
         {"url(\"img/hero.jpg\")", "url(img/hero-wide.jpg@w=1600.jpg)",
          "url('img/border.png') 30 round",
          "srcset=\"img/photo,small.jpg 480w, img/photo.jpg@w=960.jpg 960w\"",
          "srcset=\"img/photo.webp 1x, img/photo@2x.webp 2x\"", "url(data:image/png;base64,"})
        EXPECT_NE(home.find(part), std::string::npos) << part << "\n" << home;
    const std::string site = Read(crawl.Local("css/site.css@v=3.css"));
    for (const char* part :
         {"@import \"base.css\";", "@import url(theme.css@v=3.css) screen",
          "url( \"../img/bg.png\" )", "url(../img/logo.svg)", "url(../fonts/site.woff2)"})
        EXPECT_NE(site.find(part), std::string::npos) << part << "\n" << site;
    EXPECT_EQ(site.find("url(/img/logo.svg)"), std::string::npos) << site;
    const std::string theme = Read(crawl.Local("css/theme.css@v=3.css"));
    EXPECT_NE(theme.find("url(../img/theme.png@v=2.png)"), std::string::npos) << theme;

    // Every URL that gives a copied page or style sheet its looks names a local file.
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(crawl.Local(""))) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".html" && extension != ".htm" && extension != ".css") continue;
        for (const std::string& link : LookLinks(Read(entry.path()))) {
            ++checked;
            EXPECT_TRUE(fs::is_regular_file(entry.path().parent_path() / link))
                << entry.path() << " -> " << link;
        }
    }
    EXPECT_GT(checked, 20);
}

TEST(ExtraLinksCrawl, SettingsOffFindNoneOfTheNewLinks) {
    StyledCrawl crawl(false);
    ASSERT_TRUE(crawl.server.Ok());
    const std::set<std::string> processed = crawl.Processed();
    for (const std::string& name : kClassicFiles)
        EXPECT_TRUE(processed.count(name)) << name;
    for (const std::string& name : kExtraFiles) {
        EXPECT_FALSE(processed.count(name)) << name;
        EXPECT_FALSE(crawl.Linked(name)) << name;
    }
    const std::string home = Read(crawl.Local("index.html"));
    EXPECT_NE(home.find("srcset=\"img/photo,small.jpg 480w, img/photo.jpg?w=960 960w\""),
              std::string::npos)
        << "nothing rewritten that was not found";
}

} // namespace
