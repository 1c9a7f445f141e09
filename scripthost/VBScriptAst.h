// VBScriptAst: the parsed form of a script that the interpreter walks.
#pragma once

#include "VBScriptValue.h"

#include <memory>
#include <string>
#include <vector>

struct VBExpr;
using VBExprPtr = std::unique_ptr<VBExpr>;

struct VBExpr {
    enum Kind {
        Literal, // value
        Name,    // name without parentheses: a variable, a constant or a call without arguments
        Apply,   // name(args): an array element or a call
        Member,  // left.name or left.name args (only Err has members)
        Unary,   // op left
        Binary,  // left op right
        Paren    // (left): passed by value even to a ByRef parameter
    };
    Kind kind = Literal;
    int line = 0;
    VBValue value;
    std::string name;    // folded to lower case
    std::string display; // as written, for messages
    std::vector<VBExprPtr> args;
    VBExprPtr left, right;
    VBOp op = VBOp::Add;
};

struct VBStmt;
using VBBlock = std::vector<std::unique_ptr<VBStmt>>;

struct VBDeclaration {
    std::string name;
    std::string display;
    bool isArray = false;          // written with parentheses
    std::vector<VBExprPtr> bounds; // empty for a dynamic array
    VBExprPtr value;               // Const
};

struct VBBranch {
    VBExprPtr condition;            // If and ElseIf
    std::vector<VBExprPtr> matches; // Case
    VBBlock body;
};

struct VBStmt {
    enum Kind {
        Assign,  // target = value (Set when isSet)
        CallSub, // target is Name, Apply or Member; args in target
        Dim,
        ReDim,
        Const,
        Erase,
        If,
        Select,
        For,
        ForEach,
        Do,
        Exit,
        OnErrorResume,
        OnErrorGoto0
    };
    Kind kind = CallSub;
    int line = 0;
    VBExprPtr target, value; // Assign, CallSub; For: target=counter, value=start
    VBExprPtr limit, step;   // For
    bool isSet = false;      // Set x = ...
    bool preserve = false;   // ReDim Preserve
    std::vector<VBDeclaration> declarations;
    std::vector<VBBranch> branches; // If/ElseIf, Case
    VBBlock elseBody;
    bool hasElse = false;
    VBBlock body;                // loops
    VBExprPtr condition;         // Do
    bool conditionAtTop = true;  // Do While ... Loop vs Do ... Loop While
    bool untilCondition = false; // Until rather than While
    enum ExitKind { ExitSub, ExitFunction, ExitFor, ExitDo } exitKind = ExitSub;
};

struct VBParameter {
    std::string name;
    std::string display;
    bool byRef = true; // VBScript passes by reference unless told ByVal
};

struct VBProcedure {
    std::string name;
    std::string display;
    bool isFunction = false;
    int line = 0;
    std::vector<VBParameter> params;
    VBBlock body;
};

struct VBProgram {
    bool optionExplicit = false;
    std::vector<std::unique_ptr<VBProcedure>> procedures;
    VBBlock body;
};
