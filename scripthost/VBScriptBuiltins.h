// VBScriptBuiltins: the language's built-in functions and constants that scripts may use.
#pragma once

#include "VBScriptValue.h"

#include <string>
#include <vector>

class VBScriptBuiltins {
public:
    // vbCrLf and the like; false when name (lower case) is no built-in constant.
    static bool Constant(const std::string& name, VBValue& out);
    static bool IsFunction(const std::string& name);
    // Runs the built-in named name (lower case); throws VBScriptError on bad
    // arguments. Functions that would reach outside the script are refused.
    static VBValue Call(const std::string& name, const std::string& display,
                        const std::vector<VBValue>& args);
};
