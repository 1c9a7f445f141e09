// VBScriptInterpreter: a tree walker with VBScript's scoping, ByRef passing and On Error rules.
#include "VBScriptInterpreter.h"

#include "ScriptLanguage.h"
#include "VBScriptBuiltins.h"
#include "VBScriptParser.h"

#include <new>

namespace {

// Calls nest this deep at most; each costs several native frames, and a
// site's worker thread must keep its stack.
constexpr int kMaxCallDepth = 150;
// The clock is read every few statements so a runaway loop of heavy string
// statements still stops close to its limit.
constexpr uint64_t kStepsPerClockCheck = 16;

// Whole seconds read as seconds and the rest as milliseconds: 10000 ms gives "10 seconds", 1500 ms
// gives "1500 ms".
std::string LimitText(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " seconds";
    return std::to_string(limit.count()) + " ms";
}

std::string FormatError(const VBScriptError& e) {
    std::string where = e.line > 0 ? " at line " + std::to_string(e.line) : std::string();
    std::string text = e.description;
    if (!e.detail.empty()) text += ": '" + e.detail + "'";
    if (e.fatal) return "Script error" + where + ": " + text;
    return "Runtime error " + std::to_string(e.number) + where + ": " + text;
}

} // namespace

VBScriptInterpreter::VBScriptInterpreter()
    : limit_(std::chrono::seconds(ScriptLanguage::kCallLimitSeconds)) {}

VBScriptInterpreter::~VBScriptInterpreter() = default;

// Top-level code and host calls both go through here, so each starts with a fresh deadline, step
// count and call depth, in the global scope. Global variables and err_ carry over from one run to
// the next. Script errors and exhausted memory become text in error; other exceptions pass through
// to the caller.
bool VBScriptInterpreter::Run(const std::function<void()>& body, std::string& error) {
    deadline_ = std::chrono::steady_clock::now() + limit_;
    steps_ = 0;
    callDepth_ = 0;
    current_ = &global_;
    try {
        body();
        return true;
    } catch (const VBScriptError& e) {
        error = FormatError(e);
    } catch (const std::bad_alloc&) {
        // ExecBlock catches only VBScriptError, so a bad_alloc thrown by a statement ends the run
        // here even under On Error Resume Next.
        error = "Runtime error 7: Out of memory";
    }
    current_ = &global_;
    return false;
}

// A syntax error returns before anything is registered, so what was loaded earlier stays as it
// was. A runtime error in the top-level code also returns false, but by then the program is kept
// and its routines can be called.
bool VBScriptInterpreter::Load(const std::string& text, std::string& error) {
    auto program = std::make_unique<VBProgram>();
    VBSyntaxError syntax;
    if (!VBScriptParser::Parse(text, *program, syntax)) {
        error = "Syntax error";
        if (syntax.line > 0) error += " at line " + std::to_string(syntax.line);
        error += ": " + syntax.message;
        return false;
    }
    // The flag is only ever switched on here, so one program with Option Explicit makes the rule
    // hold for all code in this interpreter.
    if (program->optionExplicit) optionExplicit_ = true;
    // Routines exist before any top-level statement runs, wherever they are written.
    for (const auto& proc : program->procedures)
        procedures_[proc->name] = proc.get();
    // Taken before the move, which leaves program null. The tree itself stays where it is, and
    // programs_ must keep it alive because procedures_ holds raw pointers into it.
    const VBProgram& p = *program;
    programs_.push_back(std::move(program));
    return Run([&] { ExecBlock(p.body); }, error);
}

// Script names are stored in lower case, hence the conversion before the lookup. On failure result
// keeps its old value, since it is assigned only after CallProcedure has returned. A Sub yields
// Empty.
bool VBScriptInterpreter::Call(const std::string& routine, const std::vector<VBValue>& args,
                               VBValue& result, std::string& error) {
    const VBProcedure* proc = FindProcedure(AsciiLower(routine));
    if (!proc) {
        error = "Runtime error 35: Sub or Function not defined: '" + routine + "'";
        return false;
    }
    return Run([&] { result = CallProcedure(*proc, nullptr, &args); }, error);
}

// ExecBlock calls this for each statement and the loops call it for each pass, so a loop with an
// empty body is stopped too. The error is marked fatal so that On Error Resume Next cannot skip
// it.
void VBScriptInterpreter::Tick() {
    if (++steps_ % kStepsPerClockCheck != 0) return;
    if (std::chrono::steady_clock::now() < deadline_) return;
    VBScriptError e;
    e.fatal = true;
    e.description = "interrupted after running longer than " + LimitText(limit_);
    throw e;
}

// Fills what the script sees as Err. The line and the detail are not kept there; only FormatError
// shows them.
void VBScriptInterpreter::RecordError(const VBScriptError& e) {
    err_.number = e.number;
    err_.description = e.description;
    err_.source = "VBScript runtime error";
}

// On Error Resume Next takes effect here, one statement at a time. If a procedure does not have it
// on, an error leaves all its blocks and reaches the block of the caller, which may have it on and
// then continues after the statement that made the call.
VBScriptInterpreter::Flow VBScriptInterpreter::ExecBlock(const VBBlock& block) {
    for (const auto& stmt : block) {
        Flow flow;
        try {
            Tick();
            flow = Exec(*stmt);
        } catch (VBScriptError& e) {
            // The innermost block sets the line first and outer blocks leave it alone, so an error
            // inside a called procedure reports the line in that procedure, not the line of the
            // call.
            if (e.line == 0) e.line = stmt->line;
            if (e.fatal || !current_->resumeNext) throw;
            RecordError(e);
            continue;
        }
        // An Exit travels upward as a return value: each block stops and hands it on until the
        // matching loop or CallProcedure absorbs it.
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

VBScriptInterpreter::Flow VBScriptInterpreter::Exec(const VBStmt& s) {
    switch (s.kind) {
    case VBStmt::Assign:
        // The right side is evaluated before Assign works out the target's subscripts, so a
        // function called in the value can still affect which element is written.
        Assign(*s.target, Eval(*s.value), s.isSet);
        return Flow::Normal;
    case VBStmt::CallSub:
        ExecCall(*s.target);
        return Flow::Normal;
    case VBStmt::Dim:
        ExecDim(s);
        return Flow::Normal;
    case VBStmt::ReDim:
        ExecReDim(s);
        return Flow::Normal;
    case VBStmt::Const:
        // Declarations are evaluated in order, so a later one can see an earlier one. Each gets a
        // new cell, and isConst makes TargetCell, Assign and ExecReDim refuse to change it.
        for (const auto& d : s.declarations) {
            auto cell = std::make_shared<Cell>();
            cell->value = CopyForStore(Eval(*d.value));
            cell->isConst = true;
            current_->locals[d.name] = cell;
        }
        return Flow::Normal;
    case VBStmt::Erase:
        ExecErase(s);
        return Flow::Normal;
    case VBStmt::If:
        return ExecIf(s);
    case VBStmt::Select:
        return ExecSelect(s);
    case VBStmt::For:
        return ExecFor(s);
    case VBStmt::ForEach:
        return ExecForEach(s);
    case VBStmt::Do:
        return ExecDo(s);
    case VBStmt::Exit:
        switch (s.exitKind) {
        case VBStmt::ExitFor:
            return Flow::ExitFor;
        case VBStmt::ExitDo:
            return Flow::ExitDo;
        default:
            return Flow::ExitProcedure;
        }
    case VBStmt::OnErrorResume:
        // The switch belongs to the current frame, so it ends with the procedure, while err_ is
        // shared by all frames and lets a caller read an error recorded further down.
        current_->resumeNext = true;
        err_ = ErrState();
        return Flow::Normal;
    case VBStmt::OnErrorGoto0:
        current_->resumeNext = false;
        err_ = ErrState();
        return Flow::Normal;
    }
    return Flow::Normal;
}

// Null counts as false, both for If and for loops: Do While ends on Null, Do Until goes on.
bool VBScriptInterpreter::Condition(const VBExpr& e) {
    VBValue v = Eval(e);
    if (v.type == VBType::Null) return false;
    return ToBoolean(v);
}

VBScriptInterpreter::Flow VBScriptInterpreter::ExecIf(const VBStmt& s) {
    for (const auto& branch : s.branches) {
        bool taken;
        try {
            taken = Condition(*branch.condition);
        } catch (VBScriptError& e) {
            // Under On Error Resume Next, VBScript goes on with the statement
            // after the failed one, which is the first of the Then block.
            if (e.fatal || !current_->resumeNext) throw;
            if (e.line == 0) e.line = s.line;
            RecordError(e);
            taken = true;
        }
        // The first branch taken ends the search, so the conditions of later ElseIf branches are
        // not evaluated.
        if (taken) return ExecBlock(branch.body);
    }
    return s.hasElse ? ExecBlock(s.elseBody) : Flow::Normal;
}

// The test value is evaluated once, the Case values one by one until the first match. A comparison
// with Null matches nothing and can only end in Case Else. Unlike in ExecIf, an error in a Case
// value is not caught here, so under On Error Resume Next the whole Select is skipped.
VBScriptInterpreter::Flow VBScriptInterpreter::ExecSelect(const VBStmt& s) {
    VBValue test = Eval(*s.value);
    bool testLiteral = s.value->kind == VBExpr::Literal;
    for (const auto& branch : s.branches) {
        for (const auto& match : branch.matches) {
            bool isNull;
            int c =
                Compare(test, Eval(*match), testLiteral, match->kind == VBExpr::Literal, isNull);
            if (!isNull && c == 0) return ExecBlock(branch.body);
        }
    }
    return s.hasElse ? ExecBlock(s.elseBody) : Flow::Normal;
}

// Start, limit and step are evaluated once, before the counter is touched, so changing the limit's
// variable in the body has no effect. The counter is read back on each pass, so changing it in the
// body does.
VBScriptInterpreter::Flow VBScriptInterpreter::ExecFor(const VBStmt& s) {
    VBValue start = ToNumeric(Eval(*s.value));
    VBValue limit = ToNumeric(Eval(*s.limit));
    VBValue step = s.step ? ToNumeric(Eval(*s.step)) : VBValue::Int(1);
    double end = ToDouble(limit), stepValue = ToDouble(step);
    CellPtr counter = TargetCell(*s.target);
    counter->value = start;
    for (;;) {
        Tick();
        double at = ToDouble(counter->value);
        // The sign of the step picks the test. 1 To 3 runs three times and leaves the counter at
        // 4; 10 To 1 Step -3 runs for 10, 7, 4 and 1 and leaves -2. With a step of 0 and a start
        // not above the limit, only an Exit, an error or the time limit ends the loop.
        if (stepValue >= 0 ? at > end : at < end) break;
        Flow flow = ExecBlock(s.body);
        if (flow == Flow::ExitFor) break;
        // An Exit Do inside a For is not meant for this loop and passes up to the Do around it, as
        // an exit from the procedure passes up to CallProcedure.
        if (flow != Flow::Normal) return flow;
        counter->value = BinaryOp(VBOp::Add, counter->value, step);
    }
    return Flow::Normal;
}

VBScriptInterpreter::Flow VBScriptInterpreter::ExecForEach(const VBStmt& s) {
    VBValue group = Eval(*s.value);
    if (group.type != VBType::Array || !group.array) ThrowVB(451, s.value->display);
    std::vector<VBValue> items = group.array->items; // the loop walks what was there at its start
    CellPtr element = TargetCell(*s.target);
    for (const auto& item : items) {
        Tick();
        // The element variable gets a copy, so assigning to it in the body does not change the
        // array.
        element->value = CopyForStore(item);
        Flow flow = ExecBlock(s.body);
        if (flow == Flow::ExitFor) break;
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

VBScriptInterpreter::Flow VBScriptInterpreter::ExecDo(const VBStmt& s) {
    // True when the loop should stop: While stops on a false condition, Until on a true one.
    // Without a condition it stays false and only an Exit, an error or the time limit ends the
    // loop.
    auto done = [&] { return s.condition && Condition(*s.condition) == s.untilCondition; };
    for (;;) {
        Tick();
        if (s.conditionAtTop && done()) break;
        Flow flow = ExecBlock(s.body);
        if (flow == Flow::ExitDo) break;
        if (flow != Flow::Normal) return flow;
        if (!s.conditionAtTop && done()) break;
    }
    return Flow::Normal;
}

void VBScriptInterpreter::ExecDim(const VBStmt& s) {
    for (const auto& d : s.declarations) {
        // Only global names can clash with a routine; inside a procedure a local variable may hide
        // one.
        if (current_ == &global_ && procedures_.count(d.name)) ThrowVB(501, d.display);
        VBValue value;
        if (d.isArray) {
            value.type = VBType::Array;
            // Empty parentheses declare a dynamic array that ReDim must size before use; given
            // bounds make a fixed one, which ExecReDim refuses to resize.
            if (d.bounds.empty()) {
                value.array = MakeArray({}, false);
            } else {
                value.array = MakeArray(Indices(d.bounds), true);
            }
        }
        auto& slot = current_->locals[d.name];
        // A new name has a null slot at this point. A plain variable that exists already, such as
        // a parameter, is left alone, while an array declaration replaces it with a fresh cell.
        if (slot && !d.isArray) continue; // declaring again keeps the value
        slot = std::make_shared<Cell>();
        slot->value = std::move(value);
    }
}

// The new array goes into the existing cell, so a ByRef parameter and the caller's variable both
// see it. It is built completely first, so a bad bound or a failed Preserve leaves the old
// contents. An unknown name is created in the current scope, even under Option Explicit.
void VBScriptInterpreter::ExecReDim(const VBStmt& s) {
    for (const auto& d : s.declarations) {
        CellPtr cell = FindVariable(d.name);
        if (!cell) {
            cell = std::make_shared<Cell>();
            current_->locals[d.name] = cell;
        }
        if (cell->isConst) ThrowVB(501, d.display);
        const VBValue old = cell->value;
        if (old.type == VBType::Array && old.array && old.array->fixed) ThrowVB(10, d.display);
        VBValue fresh;
        fresh.type = VBType::Array;
        fresh.array = MakeArray(Indices(d.bounds), false);
        // An array without bounds has nothing to keep, so Preserve then acts as a plain ReDim.
        if (s.preserve && old.type == VBType::Array && old.array && !old.array->bounds.empty()) {
            const VBArray& from = *old.array;
            VBArray& to = *fresh.array;
            if (from.bounds.size() != to.bounds.size()) ThrowVB(9, d.display);
            std::vector<int64_t> index(to.bounds.size(), 0);
            // Bounds are the highest valid subscripts, and index counts along with i in storage
            // order. Growing (1,1) to (1,2) visits (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); the
            // last two lie outside the old array and stay as MakeArray left them. The inside test
            // also keeps Offset within the old bounds when a dimension shrinks or grows.
            for (size_t i = 0; i < to.items.size(); ++i) {
                bool inside = true;
                for (size_t k = 0; k < index.size(); ++k)
                    if (index[k] > from.bounds[k]) inside = false;
                if (inside) to.items[i] = from.items[from.Offset(index)];
                for (size_t k = 0; k < index.size(); ++k) { // first index varies fastest
                    if (++index[k] <= to.bounds[k]) break;
                    index[k] = 0;
                }
            }
        }
        cell->value = std::move(fresh);
    }
}

void VBScriptInterpreter::ExecErase(const VBStmt& s) {
    const VBDeclaration& d = s.declarations.front();
    CellPtr cell = FindVariable(d.name);
    if (!cell || cell->value.type != VBType::Array || !cell->value.array) ThrowVB(13, d.display);
    VBArray& a = *cell->value.array;
    // A fixed array keeps its size and has its elements set to Empty; a dynamic one loses its
    // bounds and needs a ReDim before it can be used again.
    if (a.fixed) {
        for (auto& item : a.items)
            item = VBValue();
    } else {
        a.bounds.clear();
        a.items.clear();
    }
}

std::vector<int64_t> VBScriptInterpreter::Indices(const std::vector<VBExprPtr>& args) {
    std::vector<int64_t> out;
    for (const auto& a : args)
        out.push_back(ToLong(Eval(*a)));
    return out;
}

// Looks in the current frame, then among the globals, so a local hides a global and a procedure
// does not see its caller's locals. Returns null if neither has the name.
VBScriptInterpreter::CellPtr VBScriptInterpreter::FindVariable(const std::string& name) {
    auto it = current_->locals.find(name);
    if (it != current_->locals.end()) return it->second;
    if (current_ != &global_) {
        it = global_.locals.find(name);
        if (it != global_.locals.end()) return it->second;
    }
    return nullptr;
}

const VBProcedure* VBScriptInterpreter::FindProcedure(const std::string& name) const {
    auto it = procedures_.find(name);
    return it == procedures_.end() ? nullptr : it->second;
}

// Throws in both cases. EvalApply relies on that, as it has no return after calling this.
void VBScriptInterpreter::Undefined(const VBExpr& e) {
    if (optionExplicit_) ThrowVB(500, e.display);
    ThrowVB(13, e.display);
}

// Finds the cell to write to and creates it in the current scope if the name is new, so assigning
// an undeclared name inside a procedure makes a local. Variables are checked first because a
// function's own name is a local holding its result; outside that function the same name is
// refused.
VBScriptInterpreter::CellPtr VBScriptInterpreter::TargetCell(const VBExpr& target) {
    if (CellPtr cell = FindVariable(target.name)) {
        if (cell->isConst) ThrowVB(501, target.display);
        return cell;
    }
    if (FindProcedure(target.name) || target.name == "err") ThrowVB(501, target.display);
    if (optionExplicit_) ThrowVB(500, target.display);
    VBValue constant;
    if (VBScriptBuiltins::Constant(target.name, constant) ||
        VBScriptBuiltins::IsFunction(target.name))
        ThrowVB(501, target.display);
    auto cell = std::make_shared<Cell>();
    current_->locals[target.name] = cell;
    return cell;
}

// Set accepts only objects. The target can be a plain name, an array element or a property of Err.
void VBScriptInterpreter::Assign(const VBExpr& target, VBValue value, bool isSet) {
    if (isSet && value.type != VBType::Object) ThrowVB(424, target.display);
    if (target.kind == VBExpr::Name) {
        TargetCell(target)->value = CopyForStore(std::move(value));
        return;
    }
    if (target.kind == VBExpr::Apply) {
        CellPtr cell = FindVariable(target.name);
        // Writing an element does not create the variable: x(1) = 2 with an unknown x is an error
        // even without Option Explicit.
        if (!cell) {
            if (FindProcedure(target.name)) ThrowVB(501, target.display);
            Undefined(target);
        }
        if (cell->value.type != VBType::Array || !cell->value.array) ThrowVB(13, target.display);
        if (cell->isConst) ThrowVB(501, target.display);
        VBArray& a = *cell->value.array;
        a.items[a.Offset(Indices(target.args))] = CopyForStore(std::move(value));
        return;
    }
    if (target.kind == VBExpr::Member && target.left->kind == VBExpr::Name &&
        target.left->name == "err" && target.args.empty()) {
        // Assigning these only changes what the script reads back from Err; it raises no error.
        if (target.name == "number") {
            err_.number = ToLong(value);
            return;
        }
        if (target.name == "description") {
            err_.description = ToString(value);
            return;
        }
        if (target.name == "source") {
            err_.source = ToString(value);
            return;
        }
        ThrowVB(438, "Err." + target.display);
    }
    ThrowVB(424, target.display);
}

void VBScriptInterpreter::ExecCall(const VBExpr& target) {
    if (target.kind == VBExpr::Member) {
        EvalMember(target);
        return;
    }
    // Procedures come before variables here, the reverse of EvalName. Inside a function its name
    // is also a local variable, and this order lets a call statement there still recurse.
    if (const VBProcedure* proc = FindProcedure(target.name)) {
        CallProcedure(*proc, &target.args, nullptr);
        return;
    }
    if (VBScriptBuiltins::IsFunction(target.name)) {
        CallBuiltin(target);
        return;
    }
    if (FindVariable(target.name)) ThrowVB(13, target.display);
    Undefined(target);
}

VBValue VBScriptInterpreter::CallBuiltin(const VBExpr& e) {
    std::vector<VBValue> args;
    for (const auto& a : e.args)
        args.push_back(Eval(*a));
    return VBScriptBuiltins::Call(e.name, e.display, args);
}

// Script calls pass argExprs and host calls pass argValues; the other is null. The arguments are
// evaluated while current_ is still the caller's frame, so names in them mean the caller's
// variables.
VBValue VBScriptInterpreter::CallProcedure(const VBProcedure& proc,
                                           const std::vector<VBExprPtr>* argExprs,
                                           const std::vector<VBValue>* argValues) {
    size_t count = argExprs ? argExprs->size() : argValues->size();
    if (count != proc.params.size()) ThrowVB(450, proc.display);
    auto frame = std::make_unique<Frame>();
    frame->procedure = &proc;
    for (size_t i = 0; i < count; ++i) {
        const VBParameter& param = proc.params[i];
        if (argExprs) {
            const VBExpr& arg = *(*argExprs)[i];
            // ByRef binds the caller's own variable; anything else gets a copy.
            if (param.byRef && arg.kind == VBExpr::Name) {
                // Only a bare variable name is bound. With n ByRef and x = 4, a routine that adds
                // 1 to n turns x into 5 when given x, but leaves it at 4 when given (x), which is
                // a Paren node. Array elements, constants and unknown names also go through Eval
                // into a new cell.
                CellPtr cell = FindVariable(arg.name);
                if (cell && !cell->isConst) {
                    frame->locals[param.name] = cell;
                    continue;
                }
            }
            auto cell = std::make_shared<Cell>();
            cell->value = CopyForStore(Eval(arg));
            frame->locals[param.name] = cell;
        } else {
            auto cell = std::make_shared<Cell>();
            cell->value = (*argValues)[i];
            frame->locals[param.name] = cell;
        }
    }
    if (proc.isFunction) {
        // The result cell is also entered as a local under the function's name, so assigning to
        // that name sets the return value. If the body does not assign it, the function returns
        // Empty.
        frame->result = std::make_shared<Cell>();
        frame->locals.emplace(proc.name, frame->result);
    }
    // Checked before Restore exists, so a refused call does not lower a depth it never raised.
    // With 150 calls active the next one fails.
    if (callDepth_ >= kMaxCallDepth) ThrowVB(28, proc.display);
    // Runs on return and on exceptions alike. The caller's frame must be current again before
    // ExecBlock's handler reads resumeNext. Being declared after frame, it is destroyed first, so
    // current_ does not point at a freed frame.
    struct Restore {
        VBScriptInterpreter& self;
        Frame* saved;
        ~Restore() {
            self.current_ = saved;
            --self.callDepth_;
        }
    } restore{*this, current_};
    ++callDepth_;
    current_ = frame.get();
    // The returned flow is dropped, which is where Exit Sub and Exit Function end.
    ExecBlock(proc.body);
    return proc.isFunction ? frame->result->value : VBValue();
}

VBValue VBScriptInterpreter::Eval(const VBExpr& e) {
    switch (e.kind) {
    case VBExpr::Literal:
        return e.value;
    case VBExpr::Name:
        return EvalName(e);
    case VBExpr::Apply:
        return EvalApply(e);
    case VBExpr::Member:
        return EvalMember(e);
    case VBExpr::Paren:
        // The value is unchanged, but the node is no longer a Name or Literal: CallProcedure then
        // passes a copy, and BinaryOp is not told of a literal.
        return Eval(*e.left);
    case VBExpr::Unary:
        return UnaryOp(e.op, Eval(*e.left));
    case VBExpr::Binary: {
        // Both sides are evaluated, left first, for And and Or too. In i <= 3 And a(i) > 0 the
        // element is read even when i is 4.
        VBValue a = Eval(*e.left);
        VBValue b = Eval(*e.right);
        return BinaryOp(e.op, a, b, e.left->kind == VBExpr::Literal,
                        e.right->kind == VBExpr::Literal);
    }
    }
    return VBValue();
}

// Variables win, so inside a function its own name reads the result so far instead of calling it
// again. An unknown name reads as Empty without creating a variable, unless Option Explicit is on.
VBValue VBScriptInterpreter::EvalName(const VBExpr& e) {
    if (CellPtr cell = FindVariable(e.name)) return cell->value;
    if (e.name == "err") return VBValue::Int(err_.number);
    VBValue constant;
    if (VBScriptBuiltins::Constant(e.name, constant)) return constant;
    if (const VBProcedure* proc = FindProcedure(e.name)) {
        // A bare name passes no arguments, so a function that has parameters fails the count check
        // in CallProcedure.
        std::vector<VBExprPtr> none;
        return CallProcedure(*proc, &none, nullptr);
    }
    if (VBScriptBuiltins::IsFunction(e.name)) return CallBuiltin(e);
    if (optionExplicit_) ThrowVB(500, e.display);
    return VBValue();
}

VBValue VBScriptInterpreter::EvalApply(const VBExpr& e) {
    CellPtr cell = FindVariable(e.name);
    // Inside a function its own name is its result; with arguments it recurses.
    if (cell && !(current_->result && cell == current_->result)) {
        if (cell->value.type != VBType::Array || !cell->value.array) ThrowVB(13, e.display);
        const VBArray& a = *cell->value.array;
        return a.items[a.Offset(Indices(e.args))];
    }
    if (const VBProcedure* proc = FindProcedure(e.name))
        return CallProcedure(*proc, &e.args, nullptr);
    if (VBScriptBuiltins::IsFunction(e.name)) return CallBuiltin(e);
    Undefined(e);
}

VBValue VBScriptInterpreter::EvalMember(const VBExpr& e) {
    // Err is the only object with members here, and a script variable named err hides it, which
    // makes the access fail.
    if (e.left->kind != VBExpr::Name || e.left->name != "err" || FindVariable("err"))
        ThrowVB(424, e.left->display);
    const std::string& m = e.name;
    if (m == "number" && e.args.empty()) return VBValue::Int(err_.number);
    if (m == "description" && e.args.empty()) return VBValue::Str(err_.description);
    if (m == "source" && e.args.empty()) return VBValue::Str(err_.source);
    if (m == "clear" && e.args.empty()) {
        err_ = ErrState();
        return VBValue();
    }
    if (m == "raise" && !e.args.empty() && e.args.size() <= 3) {
        std::vector<VBValue> args;
        for (const auto& a : e.args)
            args.push_back(Eval(*a));
        // The error carries no line yet; ExecBlock adds that of the raising statement and, under
        // On Error Resume Next, records it in Err. Raising 13 alone uses the standard description,
        // while a third argument replaces it.
        VBScriptError raised;
        raised.number = int(ToLong(args[0]));
        raised.description =
            args.size() > 2 ? ToString(args[2]) : VBErrorDescription(raised.number);
        throw raised;
    }
    ThrowVB(438, "Err." + e.display);
}
