// CScriptEngine: file loading, language choice, script states, parsing and routine calls.
#include "scripthost/CScriptEngine.h"

#include "scripthost/JScript.h"

#include <cctype>
#include <fstream>
#include <sstream>

// Atomic because engines on different threads share it. 0 means that no default was set and the
// language keeps its own limit.
std::atomic<int> CScriptEngine::defaultCallLimit{0};

namespace {

// Null becomes an empty string. The cast to unsigned char is needed because tolower is undefined
// for negative values other than EOF.
std::string Lower(const char* text) {
    std::string lower = text ? text : "";
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

CScriptEngine::CScriptEngine() = default;

CScriptEngine::~CScriptEngine() {
    language.reset();
}

// Gives false so that callers can write return Fail(...). Of the operations here only Create
// clears the message on success, so lastError means something only right after a failure.
bool CScriptEngine::Fail(const std::string& message) {
    lastError = message;
    return false;
}

bool CScriptEngine::LoadFile(const char* path, std::string& text) {
    text.clear();
    if (!path || !*path) return Fail("No script file was named.");
    // Binary mode keeps the bytes and line ends as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(std::string("The script file ") + path + " cannot be read.");
    std::ostringstream contents;
    contents << in.rdbuf();
    // Only the input stream is checked: copying an empty file sets the fail bit on contents, and
    // an empty script is not an error.
    if (in.bad()) return Fail(std::string("The script file ") + path + " cannot be read.");
    text = contents.str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return true;
}

bool CScriptEngine::Create(const char* name) {
    // Runs before the name is checked, so an unknown language also leaves the previous engine
    // closed.
    Close();
    std::string wanted = Lower(name);
    std::string error;
    if (wanted == "jscript" || wanted == "javascript") {
        auto js = std::make_unique<JScriptLanguage>();
        // Started before it is moved into language, so a failed start leaves no engine behind and
        // IsCreated stays false.
        if (!js->Start(error)) return Fail(error);
        language = std::move(js);
        languageName = "JScript";
    } else if (wanted == "vbscript") {
        language = MakeVBScript();
        if (!language) return Fail("The VBScript engine could not be made.");
        languageName = "VBScript";
    } else {
        return Fail(std::string("There is no script language named ") + (name ? name : "") + ".");
    }
    // From here on, parsing, calls and state changes are refused on any other thread.
    owner = std::this_thread::get_id();
    state = kInitialized;
    // The engine's own limit wins over the shared default: with callLimit 0 and a default of 500
    // the language gets 500, and with both 0 it is not told anything.
    int limit = callLimit ? callLimit : defaultCallLimit.load();
    if (limit > 0) language->SetCallLimit(limit);
    lastError.clear();
    return true;
}

bool CScriptEngine::OnOwnThread() const {
    return language && owner == std::this_thread::get_id();
}

bool CScriptEngine::SetScriptState(long newState) {
    if (!language) return Fail("No script engine has been created.");
    if (!OnOwnThread()) return Fail("The script engine belongs to another thread.");
    if (newState < kUninitialized || newState > kInitialized)
        return Fail("There is no script state " + std::to_string(newState) + ".");
    // kClosed is never stored: Close sets the state to kUninitialized, and that is what
    // GetScriptState gives afterwards.
    if (newState == kClosed) {
        Close();
        return true;
    }
    // Set before the waiting texts run, so the engine stays started even if one of them fails and
    // this returns false.
    state = newState;
    if (state == kStarted || state == kConnected) return RunPending();
    return true;
}

bool CScriptEngine::RunPending() {
    std::vector<std::string> texts;
    // Taking the whole queue first means no text runs twice on a later start. After a failure the
    // remaining texts are dropped with the local list.
    texts.swap(pending);
    for (const std::string& text : texts) {
        std::string error;
        if (!language->Parse(text, error)) return Fail(error);
    }
    return true;
}

bool CScriptEngine::ParseScriptText(const std::string& text, long startLine, unsigned long flags,
                                    std::string* exception) {
    (void)flags;
    if (exception) exception->clear();
    bool ok = true;
    if (!language) {
        ok = Fail("No script engine has been created.");
    } else if (!OnOwnThread()) {
        ok = Fail("The script engine belongs to another thread.");
    } else {
        // Lines before the text keep the line numbers in messages true.
        std::string numbered =
            startLine > 0 ? std::string(static_cast<size_t>(startLine), '\n') + text : text;
        if (state == kStarted || state == kConnected) {
            std::string error;
            if (!language->Parse(numbered, error)) ok = Fail(error);
        } else {
            // The text is only stored, so the result is true even if it has a syntax error; that
            // shows when SetScriptState starts the engine.
            pending.push_back(std::move(numbered));
        }
    }
    if (!ok && exception) *exception = lastError;
    return ok;
}

bool CScriptEngine::ExecuteSub(const char* routine, const std::vector<ScriptValueArg>& args,
                               long& result) {
    // Cleared before the checks, so a refused call leaves 0 and not an old value.
    result = 0;
    if (!language) return Fail("No script engine has been created.");
    if (!OnOwnThread()) return Fail("The script engine belongs to another thread.");
    if (state != kStarted && state != kConnected) return Fail("The script engine is not started.");
    if (!routine || !*routine) return Fail("No routine was named.");
    std::string error;
    if (!language->Call(routine, args, result, error)) return Fail(error);
    return true;
}

// Keeps callLimit and lastError, so a limit set once also holds for the next Create. The default
// thread id stands for no thread.
void CScriptEngine::Close() {
    language.reset();
    languageName.clear();
    pending.clear();
    state = kUninitialized;
    owner = std::thread::id();
}

void CScriptEngine::SetCallLimit(int milliseconds) {
    callLimit = milliseconds > 0 ? milliseconds : 0;
    // A running engine takes the new limit at once. For 0 it gets the language's own 10 seconds,
    // passed as 10000, and not the shared default, which only Create looks at.
    if (language)
        language->SetCallLimit(callLimit ? callLimit : ScriptLanguage::kCallLimitSeconds * 1000);
}

// Engines that already exist keep their limit; a negative value counts as 0.
void CScriptEngine::SetDefaultCallLimit(int milliseconds) {
    defaultCallLimit = milliseconds > 0 ? milliseconds : 0;
}

int CScriptEngine::DefaultCallLimit() {
    int limit = defaultCallLimit.load();
    return limit > 0 ? limit : ScriptLanguage::kCallLimitSeconds * 1000;
}
