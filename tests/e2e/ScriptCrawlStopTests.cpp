// A script that stops its site's crawl, driven by the runner both front ends use: the site stays
// stopped until the user goes on, and its log keeps the stopped session whole.
#include "ScriptCrawl.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptCrawlStop, EveryStopOfAScriptHoldsInTheRunner) {
    const struct {
        const char* what;
        const char* script;
        long kind;
        const char* routine;
        long filters;
        bool autowebsites;
    } cases[] = {
        {"OnFile", "function OnFile(root, file) { return /missing\\.htm$/.test(file) ? 1 : 0; }",
         ScriptEngine::kOnFile, "OnFile", -1, false},
        {"OnFileProcessed",
         "function OnFileProcessed(root, file) { return /frames\\.htm$/.test(file) ? 1 : 0; }",
         ScriptEngine::kOnFileProcessed, "OnFileProcessed", 65535, false},
        {"OnLink",
         "function OnLink(root, page, link) { return link.indexOf('frames') >= 0 ? 1 : 0; }",
         ScriptEngine::kOnLink, "OnLink", -1, false},
        {"OnLinkProcessed",
         "function OnLinkProcessed(root, page, url, service, external) { return external; }",
         ScriptEngine::kOnLinkProcessed, "OnLinkProcessed", 0x20000, false},
        {"OnWebSite", "function OnWebSite(url) { return 1; }", ScriptEngine::kOnWebSite,
         "OnWebSite", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptCrawl crawl("stop.js",
                          std::string(c.script) + "\nfunction OnPause() { return 4; }\n");
        ASSERT_TRUE(crawl.server.Ok());
        crawl.site->settings.autowebsites = c.autowebsites;
        crawl.Bind(c.kind, c.routine, c.filters);
        crawl.Bind(ScriptEngine::kOnPause, "OnPause");
        crawl.RunWithRunner();

        const std::string name = crawl.site->GetName();
        EXPECT_EQ(crawl.site->state, kStatePaused);
        EXPECT_TRUE(crawl.project.IsIdle());
        ASSERT_EQ(crawl.ends.size(), 1u) << "the run ended, once";
        EXPECT_EQ(crawl.ends[0].outcome, RunOutcome::Paused);
        EXPECT_EQ(crawl.Reported(name, "Mapping"), 1) << "never started again";
        EXPECT_EQ(crawl.Reported(name, "Paused"), 1);
        EXPECT_EQ(crawl.project.websites.count, 1);
        EXPECT_LT(crawl.Processed().size(), FixtureFiles().size());
        // The log is the stopped session's, from its first line to its pause.
        EXPECT_EQ(crawl.Where("Loading Script: "), 0) << crawl.LogText();
        EXPECT_EQ(crawl.CountLogged("Loading Script: "), 1);
        EXPECT_EQ(crawl.CountLogged(std::string(c.routine) + "() Returned 1"), 1);
        EXPECT_EQ(crawl.CountLogged("Calling: OnPause()"), 1);
        EXPECT_GT(crawl.Where("Calling: OnPause()"),
                  crawl.Where(std::string(c.routine) + "() Returned 1"));
    }
}

} // namespace
