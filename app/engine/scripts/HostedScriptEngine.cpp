// HostedScriptEngine: loading a script into the host and calling its routines for the events.
#include "app/engine/scripts/HostedScriptEngine.h"

#include "scripthost/CScriptEngine.h"

ScriptEngine* HostedScriptEngine::Make(const char* language) {
    auto* engine = new HostedScriptEngine(language);
    if (!engine->host->Create(engine->language.c_str())) {
        delete engine;
        return nullptr;
    }
    return engine;
}

void HostedScriptEngine::SetCallLimit(int milliseconds) {
    CScriptEngine::SetDefaultCallLimit(milliseconds);
}

HostedScriptEngine::HostedScriptEngine(const char* name)
    : host(std::make_unique<CScriptEngine>()), language(name ? name : "") {}

HostedScriptEngine::~HostedScriptEngine() = default;

bool HostedScriptEngine::Start(const char* file) {
    loaded = false;
    std::string text;
    if (!host->LoadFile(file, text)) {
        error = host->GetLastError();
        return false;
    }
    // Made by the factory; made again after a close or on another thread.
    if ((!host->IsCreated() || !host->OnOwnThread()) && !host->Create(language.c_str())) {
        error = host->GetLastError();
        return false;
    }
    std::string exception;
    if (!host->SetScriptState(CScriptEngine::kStarted) ||
        !host->ParseScriptText(text, 0, CScriptEngine::kTextIsVisible, &exception)) {
        error = host->GetLastError();
        return false;
    }
    loaded = true;
    return true;
}

bool HostedScriptEngine::Load(const char* file) {
    fileName = file ? file : "";
    return Start(fileName.c_str());
}

bool HostedScriptEngine::ExecuteSub(const char* routine, const std::vector<ScriptArgument>& args,
                                    long& result) {
    result = 0;
    if (!loaded) {
        error = "No script is loaded.";
        return false;
    }
    // The language engine belongs to the thread that made it.
    if (!host->OnOwnThread() && !Start(fileName.c_str())) return false;
    std::vector<ScriptValueArg> values;
    values.reserve(args.size());
    for (const ScriptArgument& arg : args) {
        ScriptValueArg value;
        value.isText = arg.isText;
        if (arg.isText)
            value.text = arg.text.GetString() ? arg.text.GetString() : "";
        else
            value.number = arg.number;
        values.push_back(std::move(value));
    }
    if (host->ExecuteSub(routine, values, result)) return true;
    error = host->GetLastError();
    return false;
}

String HostedScriptEngine::GetLastError() {
    return String(error.c_str());
}

void HostedScriptEngine::Close() {
    host->Close();
    loaded = false;
}
