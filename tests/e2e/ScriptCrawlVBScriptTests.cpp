// Script events steering real crawls of the fixture site, with VBScript files.
#include "ScriptCrawl.h"

#include "app/engine/scripts/HostedScriptEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptCrawlVBScript, OnFileSkipsAndOnFileProcessedCounts) {
    ScriptCrawl crawl("crawl.vbs", R"VBS(
Option Explicit
Dim processed
processed = 0

' Skips the dynamic pages; every other file is processed.
Function OnFile(root, file)
    If InStr(file, "list.asp") > 0 Then
        OnFile = 2
    Else
        OnFile = 0
    End If
End Function

Function OnFileProcessed(root, file, status, content, size, path)
    processed = processed + 1
    OnFileProcessed = 0
End Function

Function OnDone()
    OnDone = processed
End Function
)VBS");
    ASSERT_TRUE(crawl.server.Ok());
    crawl.Bind(ScriptEngine::kOnFile, "OnFile");
    crawl.Bind(ScriptEngine::kOnFileProcessed, "OnFileProcessed", 65535);
    crawl.Bind(ScriptEngine::kOnDone, "OnDone");
    crawl.Run();

    std::set<std::string> expected = FixtureFiles();
    for (const char* skipped : {"list.asp", "list.asp?id=1", "list.asp?id=2"})
        expected.erase(skipped);
    EXPECT_EQ(crawl.Processed(), expected);
    EXPECT_EQ(crawl.CountLogged("OnFile() Returned 2"), 3);
    EXPECT_TRUE(crawl.Logged("OnDone() Returned " + std::to_string(expected.size())))
        << crawl.LogText();
    EXPECT_EQ(crawl.site->state, kStateSiteDone);
    EXPECT_EQ(crawl.CountLogged("SCRIPT ERROR"), 0);
}

TEST(ScriptCrawlVBScript, OnFileReturningOneStopsTheCrawl) {
    ScriptCrawl crawl("stop.vbs", R"VBS(
Function OnFile(root, file)
    OnFile = 0
    If Right(file, 11) = "missing.htm" Then OnFile = 1
End Function
)VBS");
    ASSERT_TRUE(crawl.server.Ok());
    crawl.Bind(ScriptEngine::kOnFile, "OnFile");
    crawl.Run();

    EXPECT_EQ(crawl.site->state, kStatePaused);
    ASSERT_NE(crawl.Entry("missing.htm"), nullptr);
    EXPECT_FALSE(crawl.Entry("missing.htm")->processed) << "taken again on resumption";
    EXPECT_TRUE(crawl.Logged("OnFile() Returned 1"));
}

TEST(ScriptCrawlVBScript, OnWebSiteRefusesASite) {
    ScriptCrawl crawl("sites.vbs", R"VBS(
Function OnWebSite(url)
    Select Case LCase(url)
        Case "http://external.invalid"
            OnWebSite = 2
        Case Else
            OnWebSite = 0
    End Select
End Function
)VBS");
    ASSERT_TRUE(crawl.server.Ok());
    crawl.site->settings.autowebsites = true;
    crawl.Bind(ScriptEngine::kOnWebSite, "OnWebSite");
    crawl.Run();

    EXPECT_TRUE(crawl.Logged("OnWebSite() Returned 2"));
    EXPECT_EQ(crawl.project.websites.count, 1) << "no site was made for the external link";
    EXPECT_EQ(crawl.site->state, kStateSiteDone);
}

TEST(ScriptCrawlVBScript, FailuresAreScriptErrorsAndTheCrawlGoesOn) {
    HostedScriptEngine::SetCallLimit(1000);
    ScriptCrawl crawl("bad.vbs", R"VBS(
Function OnFile(root, file)
    If Right(file, 10) = "index.html" Then
        Do While True
        Loop
    End If
    OnFile = 0
End Function

Function OnStart(root, folder, todo)
    Dim fso
    Set fso = CreateObject("Scripting.FileSystemObject")
    OnStart = 0
End Function
)VBS");
    ASSERT_TRUE(crawl.server.Ok());
    crawl.Bind(ScriptEngine::kOnFile, "OnFile");
    crawl.Bind(ScriptEngine::kOnStart, "OnStart");
    crawl.Run();
    HostedScriptEngine::SetCallLimit(0);

    EXPECT_EQ(crawl.CountLogged("SCRIPT ERROR"), 2) << crawl.LogText();
    EXPECT_EQ(crawl.Processed(), FixtureFiles()) << "a failed ONFILE processes the file";
}

TEST(ScriptCrawlVBScript, SyntaxErrorIsLoggedAfterTheParseFailure) {
    ScriptCrawl crawl("broken.vbs", "Function OnFile(root, file)\n  If file Then\nEnd Function\n");
    ASSERT_TRUE(crawl.server.Ok());
    crawl.Bind(ScriptEngine::kOnFile, "OnFile");
    crawl.Run();

    EXPECT_TRUE(crawl.Logged("ERROR: Error parsing script.")) << crawl.LogText();
    EXPECT_TRUE(crawl.Logged("Syntax error at line 3: Expected 'End If' to close 'If' of line 2, "
                             "found 'End Function'"))
        << crawl.LogText();
    EXPECT_EQ(crawl.Processed(), FixtureFiles()) << "the crawl runs on without events";
}

} // namespace
