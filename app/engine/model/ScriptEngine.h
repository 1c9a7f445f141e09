// ScriptEngine: what a site's script host must do; the script library provides the real one.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/String.h"

#include <vector>

// One argument of a routine: a text or a 32-bit number.
struct ScriptArgument {
    bool isText;
    String text;
    long number;

    static ScriptArgument Text(const char* value) { return {true, String(value ? value : ""), 0}; }
    static ScriptArgument Number(long value) { return {false, String(""), value}; }
};

class LINKMOOR_ENGINE_API ScriptEngine {
public:
    // Script events by kind, as stored with each binding.
    enum EventKind : long {
        kOnStart = 1,
        kOnDone = 2,
        kOnPause = 4,
        kOnResume = 8,
        kOnFile = 16,
        kOnFileProcessed = 32,
        kOnLink = 256,
        kOnLinkProcessed = 512,
        kOnWebSite = 4096,
    };

    virtual ~ScriptEngine();
    // Reads and parses the script file; false when it does not parse.
    virtual bool Load(const char* fileName) = 0;
    // Calls routine with args; false, with GetLastError telling why, when it fails.
    virtual bool ExecuteSub(const char* routine, const std::vector<ScriptArgument>& args,
                            long& result) = 0;
    virtual String GetLastError() = 0;
    virtual void Close() = 0;
};
