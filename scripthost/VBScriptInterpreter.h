// VBScriptInterpreter: runs parsed VBScript programs and calls their routines by name.
#pragma once

#include "VBScriptAst.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class VBScriptInterpreter {
public:
    VBScriptInterpreter();
    ~VBScriptInterpreter();

    // Parses text and runs its top-level code; false with error set on a
    // syntax error or a runtime error that top-level code did not handle.
    bool Load(const std::string& text, std::string& error);
    // Calls the Sub or Function named routine (any case) with args passed by value.
    bool Call(const std::string& routine, const std::vector<VBValue>& args, VBValue& result,
              std::string& error);
    // How long top-level code or a single call may run before it is interrupted.
    void SetTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    std::chrono::milliseconds TimeLimit() const { return limit_; }

private:
    struct Cell {
        VBValue value;
        bool isConst = false;
    };
    using CellPtr = std::shared_ptr<Cell>;
    struct Frame {
        std::unordered_map<std::string, CellPtr> locals;
        const VBProcedure* procedure = nullptr;
        CellPtr result; // the function's own name
        bool resumeNext = false;
    };
    enum class Flow { Normal, ExitFor, ExitDo, ExitProcedure };
    struct ErrState {
        int64_t number = 0;
        std::string description;
        std::string source;
    };

    bool Run(const std::function<void()>& body, std::string& error);
    void Tick();

    Flow ExecBlock(const VBBlock& block);
    Flow Exec(const VBStmt& s);
    Flow ExecIf(const VBStmt& s);
    Flow ExecSelect(const VBStmt& s);
    Flow ExecFor(const VBStmt& s);
    Flow ExecForEach(const VBStmt& s);
    Flow ExecDo(const VBStmt& s);
    void ExecDim(const VBStmt& s);
    void ExecReDim(const VBStmt& s);
    void ExecErase(const VBStmt& s);
    void ExecCall(const VBExpr& target);
    void Assign(const VBExpr& target, VBValue value, bool isSet);

    VBValue Eval(const VBExpr& e);
    VBValue EvalName(const VBExpr& e);
    VBValue EvalApply(const VBExpr& e);
    VBValue EvalMember(const VBExpr& e);
    bool Condition(const VBExpr& e);
    std::vector<int64_t> Indices(const std::vector<VBExprPtr>& args);

    CellPtr FindVariable(const std::string& name);
    // The variable an assignment or loop writes to, declared implicitly when
    // Option Explicit allows it.
    CellPtr TargetCell(const VBExpr& target);
    const VBProcedure* FindProcedure(const std::string& name) const;
    VBValue CallProcedure(const VBProcedure& proc, const std::vector<VBExprPtr>* argExprs,
                          const std::vector<VBValue>* argValues);
    VBValue CallBuiltin(const VBExpr& e);
    void RecordError(const VBScriptError& e);
    [[noreturn]] void Undefined(const VBExpr& e);

    std::vector<std::unique_ptr<VBProgram>> programs_;
    std::unordered_map<std::string, const VBProcedure*> procedures_;
    Frame global_;
    Frame* current_ = &global_;
    ErrState err_;
    bool optionExplicit_ = false;
    int callDepth_ = 0;
    uint64_t steps_ = 0;
    std::chrono::milliseconds limit_;
    std::chrono::steady_clock::time_point deadline_;
};
