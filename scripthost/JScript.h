// JScript: the JScript language of the host, on Qt's JavaScript engine (QJSEngine).
#pragma once

#include "scripthost/ScriptLanguage.h"

#include <QJSValue>

#include <memory>
#include <string>

class QJSEngine;

// One engine per site, made and used on that site's thread; it needs the
// program's QCoreApplication. Scripts see ECMAScript's built-ins only:
// ActiveXObject and GetObject exist only to fail with a script error, and
// Promise is gone, since its jobs would run later outside any time limit.
class JScriptLanguage : public ScriptLanguage {
public:
    JScriptLanguage();
    ~JScriptLanguage() override;

    // False, with error set, when the engine could not be made.
    bool Start(std::string& error);

    bool Parse(const std::string& text, std::string& error) override;
    bool Call(const std::string& routine, const std::vector<ScriptValueArg>& args, long& result,
              std::string& error) override;
    void SetCallLimit(int milliseconds) override;

    // A routine's value as a script host's variant converts it to a number:
    // undefined, null and objects 0, true -1, false 0, numbers truncated
    // toward zero (within 32 bits), numeric texts parsed (others 0).
    static long ResultToNumber(const QJSValue& value);

private:
    std::string LimitText() const;

    std::unique_ptr<QJSEngine> engine;
    QJSValue invoker; // calls a routine and catches what it throws
    int limitMilliseconds = kCallLimitSeconds * 1000;
};
