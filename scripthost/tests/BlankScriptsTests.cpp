// The blank scripts shipped in data/scripts: every event routine is there and returns 0.
#include "QtTestApp.h"
#include "scripthost/CScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Routine {
    const char* name;
    int arguments;
};

// The routines proposed for each event type, with their argument counts.
const Routine kRoutines[] = {
    {"OnStart", 3}, {"OnResume", 3},        {"OnPause", 0},
    {"OnDone", 0},  {"OnFile", 2},          {"OnFileProcessed", 6},
    {"OnLink", 3},  {"OnLinkProcessed", 5}, {"OnWebSite", 1},
};

void CheckBlank(const char* language, const std::string& file) {
    EnsureQtApp();
    CScriptEngine host;
    std::string text;
    ASSERT_TRUE(host.LoadFile(file.c_str(), text)) << host.GetLastError();
    ASSERT_TRUE(host.Create(language)) << host.GetLastError();
    ASSERT_TRUE(host.SetScriptState(CScriptEngine::kStarted));
    ASSERT_TRUE(host.ParseScriptText(text)) << host.GetLastError();
    for (const Routine& routine : kRoutines) {
        std::vector<ScriptValueArg> args;
        for (int i = 0; i < routine.arguments; ++i)
            args.push_back(i == 2 && routine.arguments == 6 ? ScriptValueArg{false, "", 200}
                                                            : ScriptValueArg{true, "text", 0});
        long result = -9;
        EXPECT_TRUE(host.ExecuteSub(routine.name, args, result))
            << file << " " << routine.name << ": " << host.GetLastError();
        EXPECT_EQ(result, 0) << file << " " << routine.name;
    }
    // One comment line above each routine says when it is called.
    for (const Routine& routine : kRoutines) {
        std::string upper = routine.name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(text.find(upper + ": called "), std::string::npos) << file << " " << upper;
    }
}

TEST(BlankScripts, JScript) {
    CheckBlank("JScript", LINKMOOR_DATA_DIR "/scripts/blank.js");
}

TEST(BlankScripts, VBScript) {
    CheckBlank("VBScript", LINKMOOR_DATA_DIR "/scripts/blank.vbs");
}

} // namespace
