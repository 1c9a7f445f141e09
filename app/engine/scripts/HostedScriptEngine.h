// HostedScriptEngine: the engine's script events run on the script host library ORVScript.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/model/ScriptEngine.h"

#include <memory>
#include <string>

class CScriptEngine;

// A ScriptEngine over the host's CScriptEngine: JScript or VBScript. It is
// made, loaded and called on its site's thread; called from another thread
// (a run after a pause goes on a new thread) it loads the script again there.
class LINKMOOR_ENGINE_API HostedScriptEngine : public ScriptEngine {
public:
    // The engine's default factory: the engine of a language ("VBScript" or
    // "JScript"), or null when the host cannot make it.
    static ScriptEngine* Make(const char* language);
    // Milliseconds a routine may run before it is interrupted, for engines
    // made from now on; 0 restores the 10 seconds (tests use a second or two).
    static void SetCallLimit(int milliseconds);

    ~HostedScriptEngine() override;
    bool Load(const char* fileName) override;
    bool ExecuteSub(const char* routine, const std::vector<ScriptArgument>& args,
                    long& result) override;
    String GetLastError() override;
    void Close() override;

private:
    explicit HostedScriptEngine(const char* language);
    bool Start(const char* fileName);

    std::unique_ptr<CScriptEngine> host;
    std::string language;
    std::string fileName;
    bool loaded = false;
    std::string error;
};
