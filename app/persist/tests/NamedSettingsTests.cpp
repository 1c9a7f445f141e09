// Settings by name: each kind of value accepted and refused with the setting named, all or
// nothing, the rules between settings, sites reset by a primary change, and project settings.
#include "app/engine/model/Project.h"
#include "app/persist/NamedSettings.h"
#include "app/persist/ProjectFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string ValueOf(const std::vector<NamedValue>& values, const std::string& name) {
    for (const auto& v : values)
        if (v.name == name) return v.value;
    return "(absent)";
}

struct SiteFixture {
    Project project;
    WebSite* site;
    SiteFixture() {
        site = new WebSite(&project, "http://h.test/index.htm", true);
        project.AddWebSite(site);
    }
};

} // namespace

TEST(NamedSettings, GoodValuesOfEachKind) {
    struct Case {
        const char* assignment;
        const char* name;
        const char* listed;
    } const cases[] = {
        {"maxfiles=250", "maxfiles", "250"},
        {"maxfiles=0", "maxfiles", "0"},
        {"maxminutes=1440", "maxminutes", "1440"},
        {"maxlinklevel=-1", "maxlinklevel", "-1"},
        {"maxlinklevel=25", "maxlinklevel", "25"},
        {"maxfilesize=2097152", "maxfilesize", "2097152"},
        {"downloaddelay=3", "downloaddelay", "3"},
        {"timeout=30", "timeout", "30"},
        {"retries=2", "retries", "2"},
        {"obeyrobots=0", "obeyrobots", "0"},
        {"obeyrobots=Off", "obeyrobots", "0"},
        {"checkexternallinks=yes", "checkexternallinks", "1"},
        {"parseforms=TRUE", "parseforms", "1"},
        {"useragent=Kelp Bot/1.0 (+http://k.test/bot)", "useragent",
         "Kelp Bot/1.0 (+http://k.test/bot)"},
        {"useragent=", "useragent", ""},
        {"username=ann=marie", "username", "ann=marie"},
        {"kwsearchtype=meta", "kwsearchtype", "meta"},
        {"kwsearchtype=2", "kwsearchtype", "file"},
        {"kwsearchtype=TITLES", "kwsearchtype", "titles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        SiteFixture f;
        SettingsOutcome outcome = SetSiteSettings(*f.site, {c.assignment});
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(ValueOf(SiteSettingValues(*f.site), c.name), c.listed);
    }
}

TEST(NamedSettings, BadNamesAndValuesAreRefusedNamingTheSetting) {
    struct Case {
        const char* assignment;
        const char* message; // a part of the error
    } const cases[] = {
        {"maxfile=10", "unknown setting 'maxfile'"},
        {"sortqueue=1", "unknown setting 'sortqueue'"}, // not a project-file setting
        {"maxfiles", "'maxfiles' is not NAME=VALUE"},
        {"=3", "is not NAME=VALUE"},
        {"maxfiles=ten", "maxfiles: 'ten' is not a whole number"},
        {"maxfiles=10k", "maxfiles: '10k' is not a whole number"},
        {"maxfiles=", "maxfiles: '' is not a whole number"},
        {"maxfiles= 10", "maxfiles: ' 10' is not a whole number"},
        {"timeout=1.5", "timeout: '1.5' is not a whole number"},
        {"maxfiles=-1", "maxfiles: -1 is out of range (0 to 2147483647)"},
        {"maxfiles=99999999999999999999", "maxfiles"},
        {"retries=-2", "retries: -2 is out of range"},
        {"maxlinklevel=26", "maxlinklevel: 26 is out of range (-1 to 25)"},
        {"maxlinklevel=-2", "maxlinklevel: -2 is out of range (-1 to 25)"},
        {"maxminutes=2000", "maxminutes: Maximum Minutes must be <= 1440 (1 day)."},
        {"kwsearchtype=3", "kwsearchtype: 3 is out of range (0 to 2)"},
        {"kwsearchtype=body", "kwsearchtype: 'body' is not one of titles, meta, file"},
        {"obeyrobots=2", "obeyrobots: '2' is not a flag"},
        {"obeyrobots=maybe", "obeyrobots: 'maybe' is not a flag"},
        {"obeyrobots=", "obeyrobots: '' is not a flag"},
        {"useragent=Bot\r\nX-Evil: 1", "useragent: control characters are not allowed"},
        {"password=secret", "keyring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        SiteFixture f;
        const auto before = SiteSettingValues(*f.site);
        SettingsOutcome outcome = SetSiteSettings(*f.site, {c.assignment});
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
        EXPECT_EQ(ValueOf(SiteSettingValues(*f.site), "maxfiles"), ValueOf(before, "maxfiles"));
    }
}

TEST(NamedSettings, AssignmentsApplyAllOrNone) {
    SiteFixture f;
    SettingsOutcome outcome =
        SetSiteSettings(*f.site, {"maxfiles=5", "timeout=30", "retries=many"});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(f.site->settings.maxfiles, 100000);
    EXPECT_EQ(f.site->settings.timeout, 0);
    // The password is never listed, and never set by name.
    EXPECT_EQ(ValueOf(SiteSettingValues(*f.site), "password"), "(absent)");
}

TEST(NamedSettings, RulesBetweenSettingsHold) {
    struct Case {
        std::vector<std::string> assignments;
        bool ok = false;
        bool download = false, localize = false, autowebsites = false, images = false,
             savelinks = false, detailed = false, checkexternal = false;
    } const cases[] = {
        // Map only: a site that is not downloaded is not localized either.
        {{"downloadfiles=0"}, true, false, false, false, false, true, false, true},
        {{"localizefiles=1", "downloadfiles=0"}, false},
        {{"downloadfiles=1", "localizefiles=0"},
         true,
         true,
         false,
         false,
         false,
         true,
         false,
         true},
        // Of external sites and external images the one named wins.
        {{"downloadexternalimages=1", "autowebsites=1"}, false},
        {{"checkexternallinks=1", "detailedlinks=1"},
         true,
         true,
         true,
         false,
         false,
         true,
         true,
         true},
        // Without saved links there is nothing to detail or check.
        {{"detailedlinks=1", "checkexternallinks=1", "savelinks=0"}, false},
        {{"savelinks=0"}, true, true, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignments.front());
        SiteFixture f;
        f.site->settings.checkexternallinks = true;
        SettingsOutcome outcome = SetSiteSettings(*f.site, c.assignments);
        ASSERT_EQ(outcome.ok, c.ok) << outcome.error;
        if (!c.ok) continue;
        const WebSiteSettings& s = f.site->settings;
        EXPECT_EQ(s.downloadfiles, c.download);
        EXPECT_EQ(s.localizefiles, c.localize);
        EXPECT_EQ(s.autowebsites, c.autowebsites);
        EXPECT_EQ(s.downloadexternalimages, c.images);
        EXPECT_EQ(s.savelinks, c.savelinks);
        EXPECT_EQ(s.detailedlinks, c.detailed);
        EXPECT_EQ(s.checkexternallinks, c.checkexternal);
    }

    SiteFixture f;
    f.site->settings.autowebsites = true;
    SettingsOutcome outcome = SetSiteSettings(*f.site, {"downloadexternalimages=1"});
    ASSERT_TRUE(outcome.ok);
    EXPECT_FALSE(f.site->settings.autowebsites);
    EXPECT_EQ(outcome.notes.size(), 1u);
}

TEST(NamedSettings, PrimarySettingsResetTheSiteOthersDoNot) {
    SiteFixture f;
    f.site->AddFile("http://h.test/a.htm", 1, true, false);
    f.site->files = 12;
    ASSERT_TRUE(SetSiteSettings(*f.site, {"maxfiles=9", "obeyrobots=0"}).ok);
    EXPECT_EQ(f.site->files, 12);

    // Set to what it is already: nothing to reset.
    SettingsOutcome same = SetSiteSettings(*f.site, {"maxlinklevel=-1"});
    EXPECT_FALSE(same.reset);
    EXPECT_EQ(f.site->files, 12);

    SettingsOutcome changed = SetSiteSettings(*f.site, {"maxlinklevel=2"});
    ASSERT_TRUE(changed.ok);
    EXPECT_TRUE(changed.reset);
    EXPECT_EQ(f.site->files, 0);
    EXPECT_EQ(f.site->settings.maxfiles, 9);
    EXPECT_EQ(f.site->settings.maxlinklevel, 2);
    EXPECT_FALSE(f.site->settings.obeyrobots);
    EXPECT_EQ(f.site->filelist.count, 1); // only the start page, queued again
}

TEST(NamedSettings, ProjectSettings) {
    char pattern[] = "/tmp/linkmoor-named-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    Project project;
    project.projectdir = dir.c_str();
    project.localpath = dir.c_str();

    SettingsOutcome outcome = SetProjectSettings(
        project, {"maxthreads=8", "maxwebsites=0", "autoreset=on", "autosaveminutes=30"});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(project.maxthreads, 8);
    EXPECT_EQ(project.maxwebsites, 0);
    EXPECT_TRUE(project.autoreset);
    EXPECT_EQ(ValueOf(ProjectSettingValues(project), "autosaveminutes"), "30");
    EXPECT_EQ(ValueOf(ProjectSettingValues(project), "projectdir"), "(absent)"); // not settable

    struct Bad {
        const char* assignment;
        const char* message;
    } const bad[] = {
        {"maxthreads=0", "maxthreads: 0 is out of range (1 to 1000)"},
        {"maxwebsites=1000001", "maxwebsites: 1000001 is out of range"},
        {"autoquit=sometimes", "autoquit: 'sometimes' is not a flag"},
        {"projectname=Other", "unknown setting 'projectname'"},
        {"datecreated=today", "unknown setting 'datecreated'"},
        {"maxfiles=3", "unknown setting 'maxfiles'"}, // a web site's, not the project's
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.assignment);
        SettingsOutcome refused = SetProjectSettings(project, {"maxthreads=2", b.assignment});
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find(b.message), std::string::npos) << refused.error;
        EXPECT_EQ(project.maxthreads, 8); // the good assignment before it was undone
    }

    // A template must read; one that does is loaded, by its absolute path.
    SettingsOutcome missing = SetProjectSettings(project, {"wstemplate=" + dir + "/none.lmt"});
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("Could Not Open Web Site Template."), std::string::npos);
    EXPECT_TRUE(project.wstemplate.IsEmpty());

    Project source;
    auto* pattern_site = new WebSite(&source, WebSite::kTemplateName, true);
    pattern_site->settings.maxfiles = 42;
    source.AddWebSite(pattern_site);
    ASSERT_TRUE(SaveProject(source, (dir + "/t.lmt").c_str()));
    // Relative paths are the project folder's, as in its file, not the working directory's.
    char other[] = "/tmp/linkmoor-named-XXXXXX";
    const std::string elsewhere = mkdtemp(other);
    std::filesystem::current_path(elsewhere);
    ASSERT_TRUE(SetProjectSettings(project, {"wstemplate=t.lmt"}).ok);
    EXPECT_EQ(std::string(project.wstemplate.GetString()), dir + "/t.lmt");
    ASSERT_NE(project.templatesite, nullptr);
    EXPECT_EQ(project.templatesite->settings.maxfiles, 42);
    ASSERT_TRUE(SetProjectSettings(project, {"wstemplate="}).ok);
    EXPECT_EQ(project.templatesite, nullptr);

    ASSERT_TRUE(SetProjectSettings(project, {"localpath=downloads/../copies"}).ok);
    EXPECT_EQ(std::string(project.localpath.GetString()), dir + "/copies");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/copies"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/copies"));
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(elsewhere);
}
