// JScript on QJSEngine: parsing, calling global functions with a time limit, and result conversion.
#include "scripthost/JScript.h"

#include "scripthost/ScriptWatchdog.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QStringList>

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Runs before the user's script, in the script's global scope. The objects
// that reached files, processes and the network in the platform's JScript
// exist only to fail; Promise goes, since its jobs would run later, from the
// thread's event loop, where no time limit watches them. The helper it
// returns is kept by the host only, out of the script's reach; it looks a
// routine up, calls it and describes what it throws, all inside the call's
// time limit, so that no script code runs unwatched.
constexpr const char* kPrelude = R"JS(
(function (global, apply) {
    function refuse(name) {
        return function () {
            throw new Error(name + " is not available: scripts cannot reach files, " +
                            "processes or the network.");
        };
    }
    global.ActiveXObject = refuse("ActiveXObject");
    global.GetObject = refuse("GetObject");
    delete global.Promise;

    function describe(e) {
        try {
            var text = (e instanceof Error) ? e.name + ": " + e.message
                                            : "Uncaught exception: " + String(e);
            var line = 0;
            if (e !== null && typeof e === "object") {
                // The innermost frame in the user's script, not in this prelude.
                var frames = typeof e.stack === "string" ? e.stack.split("\n") : [];
                for (var i = 0; i < frames.length && !line; ++i) {
                    var found = /:script:(\d+)$/.exec(frames[i]);
                    if (found) line = Number(found[1]);
                }
                if (!line && typeof e.lineNumber === "number") line = e.lineNumber;
            }
            return [text, line];
        } catch (inner) {
            return ["Uncaught exception", 0];
        }
    }
    return {
        call: function (name, args) {
            var routine = global[name];
            if (typeof routine !== "function")
                return [false, "The routine " + name + " is not defined in the script.", 0];
            try {
                return [true, apply(routine, undefined, args)];
            } catch (e) {
                var d = describe(e);
                return [false, d[0], d[1]];
            }
        },
        describe: describe
    };
})(this, Reflect.apply)
)JS";

// The line of the innermost frame of a stack trace entry "function:line:column:file".
int LineOfTrace(const QStringList& trace) {
    if (trace.isEmpty()) return 0;
    QStringList parts = trace.first().split(QLatin1Char(':'));
    return parts.size() > 1 ? parts[1].toInt() : 0;
}

std::string WithLine(const QString& text, int line) {
    std::string message = text.toStdString();
    if (line > 0) message += " (line " + std::to_string(line) + ")";
    return message;
}

long Truncate(double number) {
    if (std::isnan(number)) return 0;
    number = std::trunc(number);
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<long>(number);
}

} // namespace

JScriptLanguage::JScriptLanguage() = default;

JScriptLanguage::~JScriptLanguage() {
    invoker = QJSValue();
    engine.reset();
}

bool JScriptLanguage::Start(std::string& error) {
    if (!QCoreApplication::instance()) {
        error = "JScript needs the program's QCoreApplication, and there is none.";
        return false;
    }
    engine = std::make_unique<QJSEngine>();
    QJSValue made = engine->evaluate(QString::fromUtf8(kPrelude), QStringLiteral("prelude"));
    if (made.isError() || !made.isObject()) {
        error = "The JScript engine could not be prepared: " + made.toString().toStdString();
        engine.reset();
        return false;
    }
    invoker = made;
    return true;
}

void JScriptLanguage::SetCallLimit(int milliseconds) {
    limitMilliseconds = milliseconds > 0 ? milliseconds : kCallLimitSeconds * 1000;
}

std::string JScriptLanguage::LimitText() const {
    char text[64];
    if (limitMilliseconds == 1000)
        std::snprintf(text, sizeof text, "1 second");
    else if (limitMilliseconds % 1000 == 0)
        std::snprintf(text, sizeof text, "%d seconds", limitMilliseconds / 1000);
    else
        std::snprintf(text, sizeof text, "%.1f seconds", limitMilliseconds / 1000.0);
    return text;
}

bool JScriptLanguage::Parse(const std::string& text, std::string& error) {
    if (!engine) {
        error = "The JScript engine is not running.";
        return false;
    }
    QJSEngine* running = engine.get();
    QStringList trace;
    QJSValue outcome;
    bool expired;
    {
        ScriptTimeLimit limit(std::chrono::milliseconds(limitMilliseconds),
                              [running] { running->setInterrupted(true); });
        outcome =
            engine->evaluate(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                             QStringLiteral("script"), 1, &trace);
        expired = limit.Stop();
    }
    if (expired) {
        engine->setInterrupted(false);
        error =
            "The script's top-level code ran longer than " + LimitText() + " and was interrupted.";
        return false;
    }
    if (!outcome.isError() && trace.isEmpty()) return true;

    // What was thrown is described by the helper, within a time limit too.
    QJSValue described;
    {
        ScriptTimeLimit limit(std::chrono::milliseconds(limitMilliseconds),
                              [running] { running->setInterrupted(true); });
        described = invoker.property(QStringLiteral("describe")).call({outcome});
        expired = limit.Stop();
    }
    if (expired) engine->setInterrupted(false);
    if (expired || described.isError() || !described.isArray()) {
        error = WithLine(QStringLiteral("Uncaught exception"), LineOfTrace(trace));
        return false;
    }
    int line = described.property(1).toInt();
    if (line <= 0) line = LineOfTrace(trace);
    error = WithLine(described.property(0).toString(), line);
    return false;
}

bool JScriptLanguage::Call(const std::string& routine, const std::vector<ScriptValueArg>& args,
                           long& result, std::string& error) {
    result = 0;
    if (!engine) {
        error = "The JScript engine is not running.";
        return false;
    }
    QJSValue list = engine->newArray(static_cast<uint>(args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
        const ScriptValueArg& arg = args[i];
        QJSValue value;
        if (arg.isText)
            value = QJSValue(
                QString::fromUtf8(arg.text.data(), static_cast<qsizetype>(arg.text.size())));
        else if (arg.number >= INT_MIN && arg.number <= INT_MAX)
            value = QJSValue(static_cast<int>(arg.number));
        else
            value = QJSValue(static_cast<double>(arg.number));
        list.setProperty(static_cast<quint32>(i), value);
    }

    QJSEngine* running = engine.get();
    QJSValue outcome;
    bool expired;
    {
        ScriptTimeLimit limit(std::chrono::milliseconds(limitMilliseconds),
                              [running] { running->setInterrupted(true); });
        outcome = invoker.property(QStringLiteral("call"))
                      .call({QJSValue(QString::fromStdString(routine)), list});
        expired = limit.Stop();
    }
    if (expired) {
        // Even a routine that caught the interruption and returned ran too long.
        engine->setInterrupted(false);
        error =
            "The routine " + routine + " ran longer than " + LimitText() + " and was interrupted.";
        return false;
    }
    if (outcome.isError() || !outcome.isArray()) {
        error = "The routine " + routine + " failed.";
        return false;
    }
    if (!outcome.property(0).toBool()) {
        error = WithLine(outcome.property(1).toString(), outcome.property(2).toInt());
        return false;
    }
    result = ResultToNumber(outcome.property(1));
    return true;
}

long JScriptLanguage::ResultToNumber(const QJSValue& value) {
    if (value.isBool()) return value.toBool() ? -1 : 0;
    // A text converts as Number() does: blanks around it are ignored, an
    // empty text is 0, and a text that is no number is NaN, hence 0.
    if (value.isNumber() || value.isString()) return Truncate(value.toNumber());
    return 0;
}

std::unique_ptr<ScriptLanguage> MakeJScript() {
    auto language = std::make_unique<JScriptLanguage>();
    std::string error;
    if (!language->Start(error)) return nullptr;
    return language;
}
