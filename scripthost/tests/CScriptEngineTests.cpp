// CScriptEngine: the operations the spider relies on, in the order it calls them, and their
// failures.
#include "QtTestApp.h"
#include "scripthost/CScriptEngine.h"
#include "scripthost/ScriptWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string TempFile(const std::string& name, const std::string& contents) {
    std::string path = std::string("/tmp/orvscript-") + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

TEST(CScriptEngine, LoadCreateStartParseCallClose) {
    EnsureQtApp();
    std::string path = TempFile("a.js", "\xEF\xBB\xBF"
                                        "function OnFile(root, file) { return 2; }\n");
    CScriptEngine host;
    std::string text;
    ASSERT_TRUE(host.LoadFile(path.c_str(), text));
    EXPECT_EQ(text, "function OnFile(root, file) { return 2; }\n") << "the byte order mark goes";
    ASSERT_TRUE(host.Create("JScript"));
    EXPECT_EQ(host.GetLanguage(), "JScript");
    ASSERT_TRUE(host.SetScriptState(CScriptEngine::kStarted));
    std::string exception;
    ASSERT_TRUE(host.ParseScriptText(text, 0, CScriptEngine::kTextIsVisible, &exception));
    EXPECT_EQ(exception, "");
    long result = -5;
    ASSERT_TRUE(
        host.ExecuteSub("OnFile", {{true, "http://a/", 0}, {true, "http://a/b", 0}}, result));
    EXPECT_EQ(result, 2);

    host.Close();
    EXPECT_FALSE(host.IsCreated());
    EXPECT_FALSE(host.ExecuteSub("OnFile", {}, result));
    EXPECT_EQ(host.GetLastError(), "No script engine has been created.");
    // Loaded again after a close.
    ASSERT_TRUE(host.Create("jscript"));
    ASSERT_TRUE(host.SetScriptState(CScriptEngine::kStarted));
    ASSERT_TRUE(host.ParseScriptText("function OnFile() { return 0; }"));
    ASSERT_TRUE(host.ExecuteSub("OnFile", {}, result));
    EXPECT_EQ(result, 0);
    std::remove(path.c_str());
}

TEST(CScriptEngine, TextParsedBeforeStartingRunsWhenStarted) {
    EnsureQtApp();
    CScriptEngine host;
    ASSERT_TRUE(host.Create("JScript"));
    ASSERT_TRUE(host.ParseScriptText("var ready = 3;\nfunction R() { return ready; }"));
    long result = 0;
    EXPECT_FALSE(host.ExecuteSub("R", {}, result));
    EXPECT_EQ(host.GetLastError(), "The script engine is not started.");
    ASSERT_TRUE(host.SetScriptState(CScriptEngine::kStarted));
    ASSERT_TRUE(host.ExecuteSub("R", {}, result));
    EXPECT_EQ(result, 3);

    CScriptEngine broken;
    ASSERT_TRUE(broken.Create("JScript"));
    ASSERT_TRUE(broken.ParseScriptText("function ("));
    EXPECT_FALSE(broken.SetScriptState(CScriptEngine::kStarted)) << "its parse fails then";
    EXPECT_NE(broken.GetLastError().find("SyntaxError"), std::string::npos);
}

TEST(CScriptEngine, Failures) {
    EnsureQtApp();
    CScriptEngine host;
    std::string text = "kept?";
    EXPECT_FALSE(host.LoadFile("/nonexistent/dir/crawl.js", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(host.GetLastError(), "The script file /nonexistent/dir/crawl.js cannot be read.");
    EXPECT_FALSE(host.LoadFile("", text));

    EXPECT_FALSE(host.Create("Perl"));
    EXPECT_EQ(host.GetLastError(), "There is no script language named Perl.");
    EXPECT_FALSE(host.IsCreated());
    EXPECT_FALSE(host.SetScriptState(CScriptEngine::kStarted));
    EXPECT_EQ(host.GetLastError(), "No script engine has been created.");
    EXPECT_FALSE(host.ParseScriptText("var a;"));
    long result = 9;
    EXPECT_FALSE(host.ExecuteSub("R", {}, result));
    EXPECT_EQ(result, 0);

    ASSERT_TRUE(host.Create("JScript"));
    EXPECT_FALSE(host.SetScriptState(7));
    ASSERT_TRUE(host.SetScriptState(CScriptEngine::kStarted));
    EXPECT_FALSE(host.ExecuteSub("", {}, result));
    EXPECT_EQ(host.GetLastError(), "No routine was named.");
}

TEST(CScriptEngine, AnEngineIsUsedOnItsOwnThreadOnly) {
    EnsureQtApp();
    CScriptEngine host;
    ASSERT_TRUE(host.Create("JScript"));
    ASSERT_TRUE(host.SetScriptState(CScriptEngine::kStarted));
    ASSERT_TRUE(host.ParseScriptText("function R() { return 1; }"));
    EXPECT_TRUE(host.OnOwnThread());
    bool called = true;
    bool own = true;
    std::string error;
    std::thread other([&] {
        long result = 0;
        own = host.OnOwnThread();
        called = host.ExecuteSub("R", {}, result);
        error = host.GetLastError();
    });
    other.join();
    EXPECT_FALSE(own);
    EXPECT_FALSE(called);
    EXPECT_EQ(error, "The script engine belongs to another thread.");
}

TEST(CScriptEngine, VBScriptIsALanguageToo) {
    CScriptEngine host;
    ASSERT_TRUE(host.Create("VBScript")) << host.GetLastError();
    EXPECT_EQ(host.GetLanguage(), "VBScript");
}

TEST(ScriptWatchdog, InterruptsOnlyWhatRunsOverItsLimit) {
    std::atomic<int> fired{0};
    {
        ScriptTimeLimit limit(std::chrono::milliseconds(50), [&] { ++fired; });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(limit.Stop());
        EXPECT_TRUE(limit.Stop()) << "the answer is kept";
    }
    EXPECT_EQ(fired, 1);
    {
        ScriptTimeLimit limit(std::chrono::milliseconds(5000), [&] { ++fired; });
        EXPECT_FALSE(limit.Stop());
    }
    // A long limit armed first does not delay a short one armed after it.
    ScriptTimeLimit longer(std::chrono::seconds(60), [&] { fired += 100; });
    auto begun = std::chrono::steady_clock::now();
    {
        ScriptTimeLimit shorter(std::chrono::milliseconds(30), [&] { ++fired; });
        while (fired < 2 && std::chrono::steady_clock::now() - begun < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(longer.Stop());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fired, 2) << "nothing fires after Stop";
}

} // namespace
