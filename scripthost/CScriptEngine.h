// CScriptEngine: the script host of one web site; loads a script, runs it, calls its routines.
#pragma once

#include "ORVScriptExport.h"
#include "scripthost/ScriptLanguage.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The operations the spider's script events need, over the
// languages of this library: "JScript" on Qt's JavaScript engine and
// "VBScript" on the library's own interpreter. One instance per site; once
// created it is used on the thread that created it only. Every operation
// reports by its result; GetLastError describes the last failure.
class ORVSCRIPT_API CScriptEngine {
public:
    // The states of an ActiveX script engine; only started runs code.
    enum ScriptState : long {
        kUninitialized = 0,
        kStarted = 1,
        kConnected = 2,
        kDisconnected = 3,
        kClosed = 4,
        kInitialized = 5,
    };
    // ParseScriptText flag: the text's code is visible (the only one used).
    static constexpr unsigned long kTextIsVisible = 2;

    CScriptEngine();
    virtual ~CScriptEngine();
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;

    // Reads the whole file into text (a UTF-8 byte order mark dropped).
    bool LoadFile(const char* path, std::string& text);
    // Makes the language engine for a language name, in any case: "JScript"
    // (also "JavaScript") or "VBScript". An engine made before is closed first.
    bool Create(const char* language);
    // Started (1) runs the text parsed so far and any parsed later; the
    // other states keep the engine but run nothing.
    bool SetScriptState(long state);
    long GetScriptState() const { return state; }
    // Adds script text. Top-level code runs now when the engine is started,
    // else when it is. startLine is the text's first line less one, as the
    // platform counts. On failure exception (when given) gets the message.
    bool ParseScriptText(const std::string& text, long startLine = 0,
                         unsigned long flags = kTextIsVisible, std::string* exception = nullptr);
    // Calls a global routine of the script with args in order; result is
    // its value as a number. Fails when the engine is not started.
    bool ExecuteSub(const char* routine, const std::vector<ScriptValueArg>& args, long& result);
    std::string GetLastError() const { return lastError; }
    // Releases the script and the language engine; Create may follow.
    virtual void Close();

    bool IsCreated() const { return language != nullptr; }
    const std::string& GetLanguage() const { return languageName; }
    // Whether the calling thread is the one the engine was created on.
    bool OnOwnThread() const;

    // Milliseconds a single call or top-level run may take before it is
    // interrupted; 0 restores ScriptLanguage's 10 seconds.
    void SetCallLimit(int milliseconds);
    // The limit engines get when they are created (for tests).
    static void SetDefaultCallLimit(int milliseconds);
    static int DefaultCallLimit();

private:
    bool Fail(const std::string& message);
    bool RunPending();

    std::unique_ptr<ScriptLanguage> language;
    std::string languageName;
    std::thread::id owner;
    long state = kUninitialized;
    std::vector<std::string> pending; // parsed before the engine was started
    std::string lastError;
    int callLimit = 0;
    static std::atomic<int> defaultCallLimit;
};
