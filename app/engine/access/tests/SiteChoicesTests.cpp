// Site choices shared by the desktop program and linkmoor-cli: new sites with their duplicate,
// URL and template rules, rules edited by text, and sites named by a user.
#include "app/engine/access/SiteChoices.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteRules.h"

#include "tests/support/ListNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SiteChoices, AddNewSiteRefusesBadURLsAndDuplicateRoots) {
    Project project;
    FileTypeList global;
    std::string root;
    WebSite* made = nullptr;
    ASSERT_EQ(AddNewSite(&project, "http://h.test/docs/a.htm", false, &global, &made, root),
              NewSiteResult::Added);
    EXPECT_EQ(root, "http://h.test/docs");
    EXPECT_EQ(made->globalfiletypes, &global);

    struct Case {
        const char* url;
        bool serverasroot;
        NewSiteResult result;
    } const cases[] = {
        {"http://h.test/docs/b.htm", false, NewSiteResult::Duplicate}, // same directory root
        {"http://h.test/docs/", false, NewSiteResult::Duplicate},      // the same folder
        {"http://h.test/other", true, NewSiteResult::Added},           // the whole server
        {"http://h.test/", true, NewSiteResult::Duplicate},
        {"ftp://h.test/", true, NewSiteResult::InvalidUrl},
        {"http://", true, NewSiteResult::InvalidUrl},
        {"not a url", false, NewSiteResult::InvalidUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(AddNewSite(&project, c.url, c.serverasroot, &global, &made, root), c.result);
        EXPECT_EQ(made != nullptr, c.result == NewSiteResult::Added);
    }
    EXPECT_EQ(project.websites.count, 2);
    // Roots differing in case are different sites, as the dialogs compare them.
    EXPECT_EQ(AddNewSite(&project, "http://h.test/DOCS/a.htm", false, &global, &made, root),
              NewSiteResult::Added);
}

TEST(SiteChoices, AddNewSiteTakesTheTemplatesSettingsAndFileTypes) {
    Project project;
    FileTypeList global;
    auto* pattern = new WebSite(&project, WebSite::kTemplateName, true);
    pattern->settings.maxfiles = 7;
    pattern->settings.useragent = "Template Agent";
    auto* type = new FileType(".zzq");
    type->exclude = true;
    pattern->filetypes.AddKnownFileType(type);
    pattern->keywords.AddTail(new Keyword("kelp", true));
    project.templatesite = pattern;

    WebSite* made = nullptr;
    std::string root;
    ASSERT_EQ(AddNewSite(&project, "http://h.test/", true, &global, &made, root),
              NewSiteResult::Added);
    EXPECT_EQ(made->settings.maxfiles, 7);
    EXPECT_STREQ(made->settings.useragent.GetString(), "Template Agent");
    FileType* copied = made->filetypes.FindExtension(".zzq");
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->exclude);
    EXPECT_EQ(Names(made->keywords), std::vector<std::string>{"kelp"});
}

TEST(SiteChoices, ChoicesFollowTheStartingURL) {
    struct Case {
        const char* url;
        int mode;
        int scope;
        long levels;
        bool serverasroot;
        long maxlinklevel;
        bool download;
        bool localize;
    } const cases[] = {
        {"http://h.test/a/b.htm", kModeLocalize, kScopeEntireSite, 1, true, -1, true, true},
        {"http://h.test/a/b.htm", kModeDownload, kScopeDirectory, 1, false, -1, true, false},
        {"http://h.test/a/b.htm", kModeSpider, kScopeLevels, 4, false, 4, false, false},
        {"http://h.test/a/b.htm", kModeSpider, kScopeStartPage, 1, false, 0, false, false},
        // At the server's root the directory is the whole site.
        {"http://h.test/", kModeLocalize, kScopeDirectory, 1, true, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " scope " + std::to_string(c.scope));
        SiteURLText parts;
        ASSERT_TRUE(CheckSiteURL(c.url, parts));
        SiteChoices choices;
        choices.Choose(c.mode, c.scope, c.levels, parts.directoryisserver);
        EXPECT_EQ(choices.serverasroot, c.serverasroot);
        EXPECT_EQ(choices.maxlinklevel, c.maxlinklevel);
        EXPECT_EQ(choices.download, c.download);
        EXPECT_EQ(choices.localize, c.localize);
    }
}

TEST(SiteChoices, RulesAreEditedAsTheSettingsDialogEditsThem) {
    WebSite site(nullptr, "http://h.test/", true);
    EXPECT_TRUE(AddSiteRule(site, RuleKind::Exclude, "/private"));
    EXPECT_FALSE(AddSiteRule(site, RuleKind::Exclude, "PRIVATE")); // URLs compare without case
    EXPECT_TRUE(AddSiteRule(site, RuleKind::Exclude, "Archive"));
    site.excludes.AddTail(new ExcludeFile("cgi-bin", true));
    // A user's rule is its own even when robots.txt made the same one.
    EXPECT_TRUE(AddSiteRule(site, RuleKind::Exclude, "cgi-bin"));
    EXPECT_EQ(Names(site.excludes),
              (std::vector<std::string>{"Archive", "cgi-bin", "private", "cgi-bin"}));
    EXPECT_TRUE(RemoveSiteRule(site, RuleKind::Exclude, "/Private"));
    EXPECT_FALSE(RemoveSiteRule(site, RuleKind::Exclude, "private"));

    site.settings.casesensitiveurls = true;
    EXPECT_TRUE(AddSiteRule(site, RuleKind::Include, "docs"));
    EXPECT_TRUE(AddSiteRule(site, RuleKind::Include, "Docs"));
    EXPECT_FALSE(RemoveSiteRule(site, RuleKind::Include, "DOCS"));
    EXPECT_EQ(Names(site.includes), (std::vector<std::string>{"Docs", "docs"}));

    // Keywords compare without case whatever the URLs do, and keep their slash.
    EXPECT_TRUE(AddSiteRule(site, RuleKind::Keyword, "/Kelp Forest", true));
    EXPECT_FALSE(AddSiteRule(site, RuleKind::Keyword, "/kelp forest"));
    ASSERT_EQ(site.keywords.count, 1);
    EXPECT_TRUE(static_cast<Keyword*>(site.keywords.head)->mustexist);
    EXPECT_FALSE(AddSiteRule(site, RuleKind::Include, "/"));
}

TEST(SiteChoices, PatternsThatWouldNotReadBackAreRefused) {
    for (const char* good : {"private", "a/b?c=1", "*.pdf", "%7Euser"})
        EXPECT_TRUE(IsStorablePattern(good)) << good;
    for (const char* bad : {"", "two words", "x' file='y", "a\"b", "<b>", "tab\there", "line\n"})
        EXPECT_FALSE(IsStorablePattern(bad)) << bad;
}

TEST(SiteChoices, SitesAreFoundByRootOrStartingURL) {
    Project project;
    auto* whole = new WebSite(&project, "http://h.test/index.htm", true);
    auto* docs = new WebSite(&project, "http://h.test/docs/start.htm", false);
    project.AddWebSite(whole);
    project.AddWebSite(docs);
    EXPECT_EQ(FindSiteByURL(project, "http://h.test"), whole);
    EXPECT_EQ(FindSiteByURL(project, "HTTP://H.TEST/index.htm"), whole);
    EXPECT_EQ(FindSiteByURL(project, "http://h.test/docs/"), docs);
    EXPECT_EQ(FindSiteByURL(project, "http://h.test/docs/other.htm"), docs);
    EXPECT_EQ(FindSiteByURL(project, "http://other.test/"), nullptr);
}
