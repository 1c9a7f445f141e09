// ScriptLanguage: what one script language of the host must do for a site's scripts.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One argument of a routine: a text or a 32-bit number.
struct ScriptValueArg {
    bool isText = true;
    std::string text;
    long number = 0;
};

// One instance per site, created and used on that site's thread only.
class ScriptLanguage {
public:
    virtual ~ScriptLanguage() = default;
    // Parses the script and runs its top-level code. False, with error set
    // (the message names the line), when it does not parse or its top level fails.
    virtual bool Parse(const std::string& text, std::string& error) = 0;
    // Calls a global routine with the arguments in order; the result is its
    // value converted to a number the way a script host's variants convert.
    // False, with error set, when the routine is missing, fails, or runs over
    // its time limit.
    virtual bool Call(const std::string& routine, const std::vector<ScriptValueArg>& args,
                      long& result, std::string& error) = 0;
    // Seconds a single call may run before it is interrupted.
    static constexpr int kCallLimitSeconds = 10;
    // Changes that limit for this instance (tests use a second or two). The
    // host calls it right after making the language, before Parse.
    virtual void SetCallLimit(int /*milliseconds*/) {}
};

std::unique_ptr<ScriptLanguage> MakeJScript();
std::unique_ptr<ScriptLanguage> MakeVBScript();
