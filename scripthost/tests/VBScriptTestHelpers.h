// VBScriptTestHelpers: loading scripts and reading values back through the host's interface.
#pragma once

#include "scripthost/VBScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline ScriptValueArg TextArg(const std::string& s) {
    return {true, s, 0};
}
inline ScriptValueArg NumberArg(long n) {
    return {false, "", n};
}

struct CallOutcome {
    bool ok = false;
    long result = 0;
    std::string error;
};

inline CallOutcome CallRoutine(ScriptLanguage& engine, const std::string& routine,
                               const std::vector<ScriptValueArg>& args = {}) {
    CallOutcome out;
    out.ok = engine.Call(routine, args, out.result, out.error);
    return out;
}

// The host only reads numbers back, so a value is shown by raising it as an
// error's description: "TypeName:text".
inline std::string Show(const std::string& expression, const std::string& prelude = "") {
    VBScriptEngine engine;
    std::string error;
    std::string script = prelude + "\nSub T()\nErr.Raise 1000, \"\", TypeName(" + expression +
                         ") & \":\" & CStr(" + expression + ")\nEnd Sub\n";
    if (!engine.Parse(script, error)) return "parse failed: " + error;
    long result;
    if (engine.Call("T", {}, result, error)) return "no error raised";
    const std::string marker = "Runtime error 1000 at line ";
    if (error.rfind(marker, 0) != 0) return error;
    return error.substr(error.find(": ") + 2);
}
