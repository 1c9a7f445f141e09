// VBScriptEngine: the VBScript language of the script host, on the library's own interpreter.
#pragma once

#include "ScriptLanguage.h"

#include <memory>

class VBScriptInterpreter;

class VBScriptEngine : public ScriptLanguage {
public:
    VBScriptEngine();
    ~VBScriptEngine() override;

    bool Parse(const std::string& text, std::string& error) override;
    bool Call(const std::string& routine, const std::vector<ScriptValueArg>& args, long& result,
              std::string& error) override;
    // Replaces the ten-second limit of top-level code and of each call.
    void SetCallLimit(int milliseconds) override;

private:
    std::unique_ptr<VBScriptInterpreter> interpreter_;
};
