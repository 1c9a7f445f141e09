// JScript through the host's CScriptEngine: results, arguments, errors, the sandbox and the time
// limit.
#include "QtTestApp.h"
#include "scripthost/CScriptEngine.h"
#include "scripthost/JScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

ScriptValueArg Text(const std::string& s) {
    return {true, s, 0};
}
ScriptValueArg Number(long n) {
    return {false, "", n};
}

// A started JScript engine with text parsed.
struct Js {
    explicit Js(const std::string& text, int limitMs = 0) {
        EnsureQtApp();
        if (limitMs) host.SetCallLimit(limitMs);
        created = host.Create("JScript");
        started = created && host.SetScriptState(CScriptEngine::kStarted);
        parsed = started && host.ParseScriptText(text);
    }
    bool Call(const std::string& routine, const std::vector<ScriptValueArg>& args = {}) {
        return host.ExecuteSub(routine.c_str(), args, result);
    }
    CScriptEngine host;
    bool created = false;
    bool started = false;
    bool parsed = false;
    long result = 0;
};

struct ResultCase {
    const char* body;
    long expected;
};

TEST(JScript, ResultsConvertAsVariants) {
    const ResultCase cases[] = {
        {"", 0},
        {"return;", 0},
        {"return undefined;", 0},
        {"return null;", 0},
        {"return true;", -1},
        {"return false;", 0},
        {"return 0;", 0},
        {"return 1;", 1},
        {"return 2;", 2},
        {"return -7;", -7},
        {"return 2.9;", 2},
        {"return -2.9;", -2},
        {"return NaN;", 0},
        {"return 1e12;", 2147483647},
        {"return -1e12;", -2147483647 - 1},
        {"return '12';", 12},
        {"return ' 42 ';", 42},
        {"return '3.7';", 3},
        {"return '-5';", -5},
        {"return '1e3';", 1000},
        {"return '';", 0},
        {"return 'abc';", 0},
        {"return '12abc';", 0},
        {"return {};", 0},
        {"return [5];", 0},
        {"return function () { return 1; };", 0},
    };
    for (const ResultCase& c : cases) {
        Js js(std::string("function R() { ") + c.body + " }");
        ASSERT_TRUE(js.parsed) << c.body << ": " << js.host.GetLastError();
        ASSERT_TRUE(js.Call("R")) << c.body << ": " << js.host.GetLastError();
        EXPECT_EQ(js.result, c.expected) << c.body;
    }
}

struct ArgumentCase {
    const char* routine;
    std::vector<ScriptValueArg> args;
    long expected;
};

TEST(JScript, ArgumentsArriveInOrderWithTheirTypes) {
    Js js(R"JS(
function Order(a, b, c) { return a * 100 + b * 10 + c; }
function Types(t, n) { return (typeof t === "string" && typeof n === "number") ? 1 : 0; }
function Joined(a, b) { return a + b; }
function Length(s) { return s.length; }
function Count() { return arguments.length; }
function Missing(a, b) { return b === undefined ? 1 : 0; }
function Stop(root, file) { return file.indexOf("stop") >= 0 ? 1 : 0; }
)JS");
    ASSERT_TRUE(js.parsed) << js.host.GetLastError();
    const ArgumentCase cases[] = {
        {"Order", {Number(1), Number(2), Number(3)}, 123},
        {"Types", {Text("x"), Number(4)}, 1},
        {"Joined", {Text("1"), Text("2")}, 12},
        {"Joined", {Number(1), Number(2)}, 3},
        {"Length", {Text("h\xC3\xA9llo")}, 5},
        {"Length", {Text("")}, 0},
        {"Count", {Text("a"), Text("b"), Number(0), Text("c"), Number(5), Text("d")}, 6},
        {"Count", {}, 0},
        {"Missing", {Text("only one")}, 1},
        {"Stop", {Text("http://a/"), Text("http://a/stop.htm")}, 1},
        {"Stop", {Text("http://a/"), Text("http://a/go.htm")}, 0},
        {"Order", {Number(-1), Number(0), Number(0)}, -100},
    };
    for (const ArgumentCase& c : cases) {
        ASSERT_TRUE(js.Call(c.routine, c.args)) << c.routine << ": " << js.host.GetLastError();
        EXPECT_EQ(js.result, c.expected) << c.routine;
    }
}

TEST(JScript, TopLevelCodeRunsOnceAndStateLasts) {
    Js js("var count = 10;\nfunction Next() { return ++count; }\n");
    ASSERT_TRUE(js.parsed);
    ASSERT_TRUE(js.Call("Next"));
    EXPECT_EQ(js.result, 11);
    ASSERT_TRUE(js.Call("Next"));
    EXPECT_EQ(js.result, 12);
}

TEST(JScript, NamesAreCaseSensitive) {
    Js js("function OnFile() { return 2; }");
    ASSERT_TRUE(js.parsed);
    EXPECT_FALSE(js.Call("onfile"));
    EXPECT_TRUE(js.Call("OnFile"));
}

struct ErrorCase {
    const char* script;
    const char* routine;
    const char* message; // the whole message
};

TEST(JScript, FailuresAreDescribedWithTheirLine) {
    const ErrorCase cases[] = {
        {"function F() { return 1; }", "G", "The routine G is not defined in the script."},
        {"var G = 5;", "G", "The routine G is not defined in the script."},
        {"function F() {\n  return nothing.here;\n}", "F",
         "ReferenceError: nothing is not defined (line 2)"},
        {"function F() {\n\n  throw new Error('boom');\n}", "F", "Error: boom (line 3)"},
        {"function F() { throw new TypeError('bad type'); }", "F", "TypeError: bad type (line 1)"},
        {"function F() { throw 'plain'; }", "F", "Uncaught exception: plain"},
        {"function F() { throw 42; }", "F", "Uncaught exception: 42"},
        {"function F() { null.x = 1; }", "F",
         "TypeError: Value is null and could not be converted to an object (line 1)"},
        {"function Helper() {\n  throw new Error('deep');\n}\nfunction F() {\n  Helper();\n}", "F",
         "Error: deep (line 2)"},
    };
    for (const ErrorCase& c : cases) {
        Js js(c.script);
        ASSERT_TRUE(js.parsed) << c.script << ": " << js.host.GetLastError();
        EXPECT_FALSE(js.Call(c.routine)) << c.script;
        EXPECT_EQ(js.host.GetLastError(), c.message) << c.script;
        EXPECT_EQ(js.result, 0);
    }
}

TEST(JScript, ParseFailuresNameTheLine) {
    struct ParseCase {
        const char* script;
        long startLine;
        const char* contains;
    };
    const ParseCase cases[] = {
        {"var a = 1;\nvar b = ;\nvar c;", 0, "SyntaxError"},
        {"var a = 1;\nvar b = ;\nvar c;", 0, "(line 2)"},
        {"x = ;", 10, "(line 11)"},
        {"var a = 1;\n\nthrow new Error('at load');", 0, "Error: at load (line 3)"},
        {"\nthrow 'loading';", 0, "Uncaught exception: loading (line 2)"},
        {"async function F() {}", 0, "SyntaxError"},
        {"import x from 'file.js';", 0, "SyntaxError"},
        {"function F() { return import('/etc/passwd'); }", 0, "SyntaxError"},
    };
    for (const ParseCase& c : cases) {
        EnsureQtApp();
        CScriptEngine host;
        ASSERT_TRUE(host.Create("JScript"));
        ASSERT_TRUE(host.SetScriptState(CScriptEngine::kStarted));
        std::string exception;
        EXPECT_FALSE(
            host.ParseScriptText(c.script, c.startLine, CScriptEngine::kTextIsVisible, &exception))
            << c.script;
        EXPECT_NE(host.GetLastError().find(c.contains), std::string::npos)
            << c.script << " gave " << host.GetLastError();
        EXPECT_EQ(exception, host.GetLastError());
    }
}

// Nothing that reaches files, processes or the network is there; the
// objects that did in the platform's JScript fail with a script error.
TEST(JScript, ScriptsCannotReachTheOutside) {
    Js js(R"JS(
function Fso() { var fso = new ActiveXObject("Scripting.FileSystemObject"); return 1; }
function Shell() { return new ActiveXObject("WScript.Shell").Run("ls"); }
function Get() { return GetObject("winmgmts:"); }
function Absent(name) { return eval("typeof " + name) === "undefined" ? 1 : 0; }
function ViaFunction() { return Function("return typeof XMLHttpRequest")() === "undefined" ? 1 : 0; }
)JS");
    ASSERT_TRUE(js.parsed) << js.host.GetLastError();
    const char* refused =
        "ActiveXObject is not available: scripts cannot reach files, processes or the network.";
    EXPECT_FALSE(js.Call("Fso"));
    EXPECT_EQ(js.host.GetLastError(), std::string("Error: ") + refused + " (line 2)");
    EXPECT_FALSE(js.Call("Shell"));
    EXPECT_NE(js.host.GetLastError().find(refused), std::string::npos);
    EXPECT_FALSE(js.Call("Get"));
    EXPECT_NE(js.host.GetLastError().find("GetObject is not available"), std::string::npos);
    for (const char* name :
         {"XMLHttpRequest", "WScript", "require", "process", "print", "console", "Qt", "gc",
          "importScripts", "fetch", "File", "Worker", "Promise", "QJSEngine", "qsTr"}) {
        ASSERT_TRUE(js.Call("Absent", {Text(name)})) << name << ": " << js.host.GetLastError();
        EXPECT_EQ(js.result, 1) << name << " is reachable";
    }
    ASSERT_TRUE(js.Call("ViaFunction"));
    EXPECT_EQ(js.result, 1);
}

TEST(JScript, RunawayRoutineIsInterrupted) {
    Js js(R"JS(
function Spin() { while (true) {} }
function Sneaky() { try { while (true) {} } catch (e) {} return 5; }
function Nested() { for (;;) { try { for (;;) {} } catch (e) {} } }
function Quick() { return 7; }
)JS",
          400);
    ASSERT_TRUE(js.parsed);
    for (const char* routine : {"Spin", "Sneaky", "Nested"}) {
        auto begun = std::chrono::steady_clock::now();
        EXPECT_FALSE(js.Call(routine)) << routine;
        auto took = std::chrono::steady_clock::now() - begun;
        EXPECT_EQ(js.host.GetLastError(), std::string("The routine ") + routine +
                                              " ran longer than 0.4 seconds and was interrupted.");
        EXPECT_GE(took, std::chrono::milliseconds(350)) << routine;
        EXPECT_LT(took, std::chrono::milliseconds(3000)) << routine;
    }
    // The engine goes on working after an interruption.
    ASSERT_TRUE(js.Call("Quick")) << js.host.GetLastError();
    EXPECT_EQ(js.result, 7);
}

TEST(JScript, RunawayTopLevelIsInterrupted) {
    Js js("var n = 0;\nwhile (true) { n++; }", 300);
    EXPECT_TRUE(js.started);
    EXPECT_FALSE(js.parsed);
    EXPECT_EQ(js.host.GetLastError(),
              "The script's top-level code ran longer than 0.3 seconds and was interrupted.");
}

TEST(JScript, TheLimitIsTenSecondsUnlessChanged) {
    EXPECT_EQ(ScriptLanguage::kCallLimitSeconds, 10);
    EXPECT_EQ(CScriptEngine::DefaultCallLimit(), 10000);
    CScriptEngine::SetDefaultCallLimit(250);
    EXPECT_EQ(CScriptEngine::DefaultCallLimit(), 250);
    {
        Js js("function Spin() { while (true) {} }");
        EXPECT_FALSE(js.Call("Spin"));
        EXPECT_NE(js.host.GetLastError().find("0.2 seconds"), std::string::npos)
            << js.host.GetLastError();
    }
    CScriptEngine::SetDefaultCallLimit(0);
    EXPECT_EQ(CScriptEngine::DefaultCallLimit(), 10000);
}

TEST(JScript, EnginesOnSeveralThreadsRunApart) {
    // One engine per site thread; a runaway on one does not hold up another.
    std::vector<std::thread> threads;
    std::vector<long> results(3, -1);
    std::vector<bool> ok(3, true);
    EnsureQtApp();
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([i, &results, &ok] {
            Js js("function Spin() { while (true) {} }\nfunction Id(n) { return n * 2; }", 300);
            long sum = 0;
            for (int k = 0; k < 200; ++k) {
                if (!js.Call("Id", {Number(k)})) ok[i] = false;
                sum += js.result;
            }
            if (i == 0 && js.Call("Spin")) ok[i] = false;
            results[i] = sum;
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ok[i]) << i;
        EXPECT_EQ(results[i], 199 * 200) << i;
    }
}

} // namespace
