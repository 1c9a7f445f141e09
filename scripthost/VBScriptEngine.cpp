// VBScriptEngine: passes the host's arguments in and turns a routine's result into a number.
#include "VBScriptEngine.h"

#include "VBScriptInterpreter.h"

#include <cmath>
#include <limits>

namespace {

// The host reads a routine's result as a 32-bit number, converting as a
// variant does: Empty is 0, True -1, numbers truncate, numeric text parses.
// Returns 0 on success, else the VBScript error number.
int ResultNumber(const VBValue& v, long& out) {
    double d;
    if (v.type == VBType::Null || v.type == VBType::Array || v.type == VBType::Object ||
        !ToDoubleChecked(v, d))
        return 13;
    d = std::trunc(d);
    if (d < double(std::numeric_limits<int32_t>::min()) ||
        d > double(std::numeric_limits<int32_t>::max()))
        return 6;
    out = long(d);
    return 0;
}

} // namespace

VBScriptEngine::VBScriptEngine() : interpreter_(std::make_unique<VBScriptInterpreter>()) {}

VBScriptEngine::~VBScriptEngine() = default;

bool VBScriptEngine::Parse(const std::string& text, std::string& error) {
    return interpreter_->Load(text, error);
}

bool VBScriptEngine::Call(const std::string& routine, const std::vector<ScriptValueArg>& args,
                          long& result, std::string& error) {
    std::vector<VBValue> values;
    values.reserve(args.size());
    for (const auto& a : args) {
        if (a.isText)
            values.push_back(VBValue::Str(a.text));
        else
            values.push_back(VBValue::Int(a.number));
    }
    VBValue value;
    if (!interpreter_->Call(routine, values, value, error)) return false;
    int failure = ResultNumber(value, result);
    if (failure) {
        std::string shown = TypeName(value);
        if (value.type == VBType::String) shown += " \"" + value.text.substr(0, 40) + "\"";
        if (value.type == VBType::Double) shown += " " + FormatDouble(value.number);
        error = "Runtime error " + std::to_string(failure) + ": " + VBErrorDescription(failure) +
                ": the result of '" + routine + "' (" + shown + ") is not a 32-bit number";
        return false;
    }
    return true;
}

void VBScriptEngine::SetCallLimit(int milliseconds) {
    interpreter_->SetTimeLimit(std::chrono::milliseconds(milliseconds));
}

std::unique_ptr<ScriptLanguage> MakeVBScript() {
    return std::make_unique<VBScriptEngine>();
}
