// VBScriptParser: recursive descent over the token list, with VBScript's operator precedence.
#include "VBScriptParser.h"

#include <functional>
#include <set>

namespace {

// Words that cannot name a variable or a routine.
const std::set<std::string> kReserved = {
    "and",   "byref",    "byval",   "call",  "case", "class",   "const", "dim",     "do",
    "each",  "else",     "elseif",  "empty", "end",  "eqv",     "erase", "exit",    "false",
    "for",   "function", "if",      "imp",   "in",   "is",      "loop",  "mod",     "new",
    "next",  "not",      "nothing", "null",  "on",   "option",  "or",    "private", "public",
    "redim", "select",   "set",     "sub",   "then", "to",      "true",  "until",   "wend",
    "while", "with",     "xor",     "let",   "goto", "property"};

// Statements of the language that this interpreter deliberately leaves out.
const std::set<std::string> kUnsupportedStatements = {
    "class",   "with",          "property", "goto", "stop",   "randomize",
    "execute", "executeglobal", "get",      "new",  "resume", "default"};

// Deep enough for any real script, shallow enough that recursion cannot
// exhaust a worker thread's stack.
constexpr int kMaxNesting = 100;

// Walks the token list once with pos_ and builds the tree; nodes own their children through
// unique_ptr. ParseProgram is the entry point and splits the script into procedures and top-level
// statements. Statement methods call ParseBlock for nested bodies and ParseExpression for values.
// A syntax error leaves by exception from any depth and Parse turns it into a return value, so a
// parser that has thrown is abandoned and its counters need no repair.
class Parser {
public:
    explicit Parser(const std::vector<VBToken>& tokens) : t_(tokens) {}

    // Procedures go into their own list and the remaining statements into body, so a routine may
    // stand after the code that calls it. Option Explicit sets one flag for the whole program. The
    // lookahead of one token separates "Private Sub Foo", a procedure, from "Private x", which
    // ParseStatement treats as a Dim.
    void ParseProgram(VBProgram& program) {
        program_ = &program;
        for (;;) {
            SkipEnds();
            if (Peek().kind == VBToken::EndOfFile) return;
            if (IsWord("option")) {
                int line = Peek().line;
                ++pos_;
                if (!IsWord("explicit")) Fail("Expected 'Explicit' after 'Option'", line);
                ++pos_;
                program.optionExplicit = true;
            } else if (IsWord("sub") || IsWord("function") ||
                       ((IsWord("public") || IsWord("private")) &&
                        (IsWord("sub", 1) || IsWord("function", 1)))) {
                ParseProcedure(program);
            } else {
                program.body.push_back(ParseStatement());
            }
            ExpectEndOfStatement();
        }
    }

private:
    // Held by reference, so the token list must outlive the parser and stay unchanged: methods
    // keep references to tokens and their text while pos_ moves on.
    const std::vector<VBToken>& t_;
    size_t pos_ = 0;
    VBProgram* program_ = nullptr;
    int depth_ = 0;
    // Counts the one-line Ifs being parsed, because they can nest. While it is above zero, AtEnd
    // accepts "else" as the end of a statement.
    int oneLineIf_ = 0;
    // This and doDepth_ count the loops open around the current token; ParseExit uses them to
    // decide whether Exit For or Exit Do has a target.
    int forDepth_ = 0;
    int doDepth_ = 0;
    // Points to the routine whose body is being parsed, and is null at top level. It decides which
    // Exit forms are valid and whether Public and Private may declare variables.
    const VBProcedure* procedure_ = nullptr;

    // Counts one unit for each open statement, expression, Not and sign level, and gives it back
    // on scope exit. A parenthesis costs two, one in ParseExpression and one in ParseNegation: in
    // a top-level assignment 48 nested pairs reach 1 + 2 * 49 = 99 and pass, while 49 pairs reach
    // 101 and fail.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxNesting) p.Fail("Nesting too deep");
        }
        ~DepthGuard() { --p.depth_; }
    };

    // Looking past the end yields the last token, which the lexer makes EndOfFile, so callers can
    // test several tokens ahead without a bounds check.
    const VBToken& Peek(size_t k = 0) const {
        size_t i = pos_ + k;
        return i < t_.size() ? t_[i] : t_.back();
    }
    // The token is compared in its folded form, so w must be given in lower case. String tokens
    // never match, even when their text is a keyword.
    bool IsWord(const char* w, size_t k = 0) const {
        return Peek(k).kind == VBToken::Ident && Peek(k).lower == w;
    }
    bool IsSym(const char* s, size_t k = 0) const {
        return Peek(k).kind == VBToken::Symbol && Peek(k).text == s;
    }
    // Does not consume the terminator; callers check it and the enclosing loop skips it. In a
    // one-line If, "Else" ends a statement without a colon before it, as in "If a Then f 1 Else g
    // 2".
    bool AtEnd() const {
        auto k = Peek().kind;
        return k == VBToken::EndOfStatement || k == VBToken::EndOfFile ||
               (oneLineIf_ > 0 && IsWord("else"));
    }
    void SkipEnds() {
        while (Peek().kind == VBToken::EndOfStatement)
            ++pos_;
    }

    // A line of 0 means the line of the current token. Callers that have already moved past the
    // token at fault pass its line themselves.
    [[noreturn]] void Fail(const std::string& message, int line = 0) const {
        throw VBSyntaxError{message, line ? line : Peek().line};
    }

    std::string Describe(const VBToken& tok) const {
        switch (tok.kind) {
        case VBToken::EndOfStatement:
            return tok.colon ? "':'" : "end of line";
        case VBToken::EndOfFile:
            return "end of script";
        case VBToken::String:
            return "string \"" + tok.text + "\"";
        default:
            return "'" + tok.text + "'";
        }
    }

    // Keywords are matched in lower case but shown with a capital, so "then" appears as 'Then' in
    // the message.
    void ExpectWord(const char* w, const std::string& context) {
        if (!IsWord(w)) {
            std::string shown = w;
            shown[0] = AsciiUpper(std::string(1, shown[0]))[0];
            Fail("Expected '" + shown + "' " + context + ", found " + Describe(Peek()));
        }
        ++pos_;
    }
    void ExpectSym(const char* s, const std::string& context) {
        if (!IsSym(s))
            Fail("Expected '" + std::string(s) + "' " + context + ", found " + Describe(Peek()));
        ++pos_;
    }
    void ExpectEndOfStatement() {
        if (!AtEnd()) Fail("Expected end of statement, found " + Describe(Peek()));
    }
    // An identifier that may name a variable or routine.
    const VBToken& ExpectName(const std::string& context) {
        // Words that matter only in one position, such as "step", "error" and "preserve", are not
        // in kReserved and remain usable as names. The returned reference points into the token
        // list, so it stays valid after pos_ advances.
        const VBToken& tok = Peek();
        if (tok.kind != VBToken::Ident || kReserved.count(tok.lower))
            Fail("Expected identifier " + context + ", found " + Describe(tok));
        ++pos_;
        return tok;
    }

    // Statements until one that stop() recognises; the end of the script is an
    // error naming the construct left open.
    VBBlock ParseBlock(const std::function<bool()>& stop, const std::string& closer,
                       const std::string& construct, int openLine) {
        // The closing word is left for the caller, which knows how many tokens to skip. The order
        // of the tests matters: stop() runs before the check for "End", since many closers begin
        // with that word. What remains is an End of some other construct, so an "End Sub" inside
        // an open If is reported with the If and its opening line.
        VBBlock block;
        for (;;) {
            SkipEnds();
            if (Peek().kind == VBToken::EndOfFile)
                Fail("Expected '" + closer + "' to close '" + construct + "' of line " +
                     std::to_string(openLine));
            if (stop()) return block;
            if (IsWord("end"))
                Fail("Expected '" + closer + "' to close '" + construct + "' of line " +
                     std::to_string(openLine) + ", found 'End " + Peek(1).text + "'");
            block.push_back(ParseStatement());
            ExpectEndOfStatement();
        }
    }

    void ParseProcedure(VBProgram& program) {
        if (procedure_) Fail("'Sub' and 'Function' cannot be nested");
        if (IsWord("public") || IsWord("private")) ++pos_;
        auto proc = std::make_unique<VBProcedure>();
        proc->isFunction = IsWord("function");
        proc->line = Peek().line;
        const std::string kind = proc->isFunction ? "Function" : "Sub";
        ++pos_;
        const VBToken& name = ExpectName("after '" + kind + "'");
        proc->name = name.lower;
        proc->display = name.text;
        // Names are compared in lower case, so Foo and FOO clash. The comparison covers the
        // procedures of this program object, and the new one joins them after its body has been
        // parsed.
        for (const auto& other : program.procedures)
            if (other->name == proc->name) Fail("Name redefined: '" + name.text + "'");
        if (IsSym("(")) {
            ++pos_;
            while (!IsSym(")")) {
                VBParameter param;
                if (IsWord("byval") || IsWord("byref")) {
                    param.byRef = IsWord("byref");
                    ++pos_;
                }
                const VBToken& p = ExpectName("in the parameters of '" + name.text + "'");
                param.name = p.lower;
                param.display = p.text;
                // Empty parentheses after a parameter, as in "Sub F(a())", are accepted and leave
                // no mark in the tree.
                if (IsSym("(")) {
                    ++pos_;
                    ExpectSym(")", "after '" + p.text + "('");
                }
                for (const auto& other : proc->params)
                    if (other.name == param.name) Fail("Name redefined: '" + p.text + "'");
                proc->params.push_back(param);
                if (!IsSym(")")) ExpectSym(",", "between parameters");
            }
            ++pos_;
        }
        ExpectEndOfStatement();
        // Must be set before the body is parsed, because Exit Sub, Exit Function and the rule
        // against nested routines depend on it. The pointer stays good when proc is moved into the
        // program, as the object itself does not move.
        procedure_ = proc.get();
        std::string endWord = proc->isFunction ? "function" : "sub";
        proc->body = ParseBlock([&] { return IsWord("end") && IsWord(endWord.c_str(), 1); },
                                "End " + kind, kind + " " + name.text, proc->line);
        // ParseBlock stopped in front of the two words "End Sub" or "End Function"; both are
        // skipped here.
        pos_ += 2;
        procedure_ = nullptr;
        program.procedures.push_back(std::move(proc));
    }

    std::unique_ptr<VBStmt> NewStmt(VBStmt::Kind kind, int line) {
        auto s = std::make_unique<VBStmt>();
        s->kind = kind;
        s->line = line;
        return s;
    }

    // Chooses the form by the first word and leaves pos_ on the terminator, which the caller must
    // check. A word that opens no known form falls through to a set of errors, and anything else
    // is an assignment or a call. One level of nesting is charged for as long as the statement is
    // open, including its whole body.
    std::unique_ptr<VBStmt> ParseStatement() {
        DepthGuard guard(*this);
        const VBToken& first = Peek();
        int line = first.line;
        if (first.kind != VBToken::Ident) Fail("Expected statement, found " + Describe(first));
        const std::string& w = first.lower;
        // Inside a routine Public and Private do not match here and end in the error further down;
        // at top level, even within a block, they declare variables just as Dim does.
        if (w == "dim" || ((w == "public" || w == "private") && !procedure_)) {
            ++pos_;
            auto s = NewStmt(VBStmt::Dim, line);
            ParseDeclarations(*s, false);
            return s;
        }
        if (w == "redim") {
            ++pos_;
            auto s = NewStmt(VBStmt::ReDim, line);
            if (IsWord("preserve")) {
                s->preserve = true;
                ++pos_;
            }
            ParseDeclarations(*s, true);
            return s;
        }
        if (w == "const") {
            ++pos_;
            auto s = NewStmt(VBStmt::Const, line);
            // The loop condition consumes a comma only when one is present, and then reads another
            // constant. The value may be any expression, and it is stored unevaluated.
            do {
                VBDeclaration d;
                const VBToken& n = ExpectName("after 'Const'");
                d.name = n.lower;
                d.display = n.text;
                ExpectSym("=", "after constant '" + n.text + "'");
                d.value = ParseExpression();
                s->declarations.push_back(std::move(d));
            } while (IsSym(",") && (++pos_, true));
            return s;
        }
        if (w == "erase") {
            ++pos_;
            auto s = NewStmt(VBStmt::Erase, line);
            VBDeclaration d;
            const VBToken& n = ExpectName("after 'Erase'");
            d.name = n.lower;
            d.display = n.text;
            s->declarations.push_back(std::move(d));
            return s;
        }
        if (w == "call") {
            ++pos_;
            auto s = NewStmt(VBStmt::CallSub, line);
            const VBToken& n = ExpectName("after 'Call'");
            // Arguments in the parentheses of Call are plain arguments. They do not get the Paren
            // node that ParseAssignOrCall puts around the x of "Foo(x)".
            s->target = ParsePostfix(NameExpr(n));
            return s;
        }
        if (w == "set" || w == "let") {
            ++pos_;
            auto s = NewStmt(VBStmt::Assign, line);
            s->isSet = w == "set";
            const VBToken& n = ExpectName("after '" + first.text + "'");
            s->target = ParsePostfix(NameExpr(n));
            ExpectSym("=", "in assignment");
            s->value = ParseExpression();
            return s;
        }
        if (w == "if") return ParseIf();
        if (w == "select") return ParseSelect();
        if (w == "for") return ParseFor();
        if (w == "do") return ParseDo();
        if (w == "while") return ParseWhile();
        if (w == "exit") return ParseExit();
        if (w == "on") {
            ++pos_;
            ExpectWord("error", "after 'On'");
            if (IsWord("resume")) {
                ++pos_;
                ExpectWord("next", "after 'On Error Resume'");
                return NewStmt(VBStmt::OnErrorResume, line);
            }
            if (IsWord("goto")) {
                ++pos_;
                // The label is compared as written, so "0" is the one spelling accepted; "00" or
                // "&H0" gets the error below.
                if (Peek().kind == VBToken::Number && Peek().text == "0") {
                    ++pos_;
                    return NewStmt(VBStmt::OnErrorGoto0, line);
                }
                Fail("'On Error GoTo' a label is not supported; use 'On Error GoTo 0'");
            }
            Fail("Expected 'Resume Next' or 'GoTo 0' after 'On Error'");
        }
        // These checks run from the specific to the general. "option", "sub" and "class" are also
        // reserved words, so the kReserved test has to come last or it would hide the clearer
        // messages.
        if (w == "option") Fail("'Option Explicit' must be at the script's top level");
        if ((w == "sub" || w == "function") && procedure_)
            Fail("'Sub' and 'Function' cannot be nested");
        if (w == "sub" || w == "function" || w == "public" || w == "private")
            Fail("'" + first.text + "' cannot appear inside a block or a routine");
        // This also catches words that are not reserved, such as "stop" or "default". They cannot
        // begin a statement here, so "default = 1" is refused.
        if (kUnsupportedStatements.count(w)) Fail("'" + first.text + "' is not supported");
        if (kReserved.count(w)) Fail("Unexpected '" + first.text + "'");
        return ParseAssignOrCall();
    }

    void ParseDeclarations(VBStmt& s, bool redim) {
        const std::string context = redim ? "after 'ReDim'" : "in declaration";
        do {
            VBDeclaration d;
            const VBToken& n = ExpectName(context);
            d.name = n.lower;
            d.display = n.text;
            // "Dim a" is no array, "Dim a()" is an array without bounds and "Dim a(2, 3)" has two
            // bound expressions. ReDim insists on at least one bound, since giving a size is its
            // purpose.
            if (IsSym("(")) {
                ++pos_;
                d.isArray = true;
                while (!IsSym(")")) {
                    d.bounds.push_back(ParseExpression());
                    if (!IsSym(")")) ExpectSym(",", "between array bounds");
                }
                ++pos_;
            }
            if (redim && d.bounds.empty())
                Fail("Expected array bounds after 'ReDim " + n.text + "'");
            s.declarations.push_back(std::move(d));
        } while (IsSym(",") && (++pos_, true));
    }

    std::unique_ptr<VBStmt> ParseIf() {
        int line = Peek().line;
        ++pos_;
        auto s = NewStmt(VBStmt::If, line);
        VBBranch first;
        first.condition = ParseExpression();
        ExpectWord("then", "after 'If' condition");
        // A line break after Then selects the block form; anything else, a colon included, selects
        // the one-line form. A comment after Then does not matter, because the lexer has already
        // dropped it.
        if (Peek().kind == VBToken::EndOfStatement && !Peek().colon) {
            s->branches.push_back(std::move(first));
            // One predicate serves each part of the If. It stops at ElseIf, Else or End If without
            // consuming them, and the loop below then decides what comes next.
            auto stop = [&] {
                return IsWord("elseif") || IsWord("else") || (IsWord("end") && IsWord("if", 1));
            };
            s->branches.back().body = ParseBlock(stop, "End If", "If", line);
            for (;;) {
                if (IsWord("elseif")) {
                    ++pos_;
                    VBBranch b;
                    b.condition = ParseExpression();
                    ExpectWord("then", "after 'ElseIf' condition");
                    ExpectEndOfStatement();
                    b.body = ParseBlock(stop, "End If", "If", line);
                    s->branches.push_back(std::move(b));
                } else if (IsWord("else")) {
                    ++pos_;
                    if (s->hasElse) Fail("Unexpected 'Else'");
                    s->hasElse = true;
                    s->elseBody = ParseBlock(stop, "End If", "If", line);
                } else {
                    pos_ += 2;
                    return s;
                }
            }
        }
        // One-line form: statements up to the end of the line, with an optional Else.
        ++oneLineIf_;
        // With the counter raised, "Else" ends a statement. In "If a Then If b Then x Else y" the
        // inner call sees the Else first and takes it, so it belongs to the nearest If.
        first.body = ParseLineStatements();
        s->branches.push_back(std::move(first));
        if (IsWord("else")) {
            ++pos_;
            s->hasElse = true;
            s->elseBody = ParseLineStatements();
        }
        --oneLineIf_;
        if (IsWord("end") && IsWord("if", 1)) pos_ += 2; // tolerated, as VBScript does
        return s;
    }

    // Reads statements separated by colons and leaves the line break for the caller: in "If a Then
    // b : c" both b and c belong to the branch. A trailing colon is allowed, but an empty branch
    // is not, so "If a Then Else b" fails.
    VBBlock ParseLineStatements() {
        VBBlock block;
        for (;;) {
            while (Peek().kind == VBToken::EndOfStatement && Peek().colon)
                ++pos_;
            if (AtEnd()) break;
            if (IsWord("end") && IsWord("if", 1)) break;
            block.push_back(ParseStatement());
            if (!AtEnd()) Fail("Expected end of statement, found " + Describe(Peek()));
            if (!(Peek().kind == VBToken::EndOfStatement && Peek().colon)) break;
        }
        if (block.empty()) Fail("Expected statement in one-line 'If'");
        return block;
    }

    std::unique_ptr<VBStmt> ParseSelect() {
        int line = Peek().line;
        ++pos_;
        ExpectWord("case", "after 'Select'");
        auto s = NewStmt(VBStmt::Select, line);
        s->value = ParseExpression();
        ExpectEndOfStatement();
        // Ends a Case body at the next Case or at End Select. Neither is consumed, so the loop
        // below sees it and chooses the next step.
        auto stop = [&] { return IsWord("case") || (IsWord("end") && IsWord("select", 1)); };
        for (;;) {
            SkipEnds();
            if (IsWord("end") && IsWord("select", 1)) {
                pos_ += 2;
                return s;
            }
            if (Peek().kind == VBToken::EndOfFile)
                Fail("Expected 'End Select' to close 'Select Case' of line " +
                     std::to_string(line));
            ExpectWord("case", "in 'Select Case'");
            // Case Else has to be the last branch; a second Case Else fails here as well.
            if (s->hasElse) Fail("'Case' after 'Case Else'");
            if (IsWord("else")) {
                ++pos_;
                s->hasElse = true;
                s->elseBody = ParseBlock(stop, "End Select", "Select Case", line);
                continue;
            }
            VBBranch b;
            // "Case 1, 2" stores two match expressions in one branch, so both values share a body.
            do {
                b.matches.push_back(ParseExpression());
            } while (IsSym(",") && (++pos_, true));
            b.body = ParseBlock(stop, "End Select", "Select Case", line);
            s->branches.push_back(std::move(b));
        }
    }

    void ParseNext(int line) {
        if (!IsWord("next")) Fail("Expected 'Next' to close 'For' of line " + std::to_string(line));
        ++pos_;
        // The test for "else" matters inside a one-line If: in "If a Then For i = 1 To 2 : f i :
        // Next Else g" the Else would otherwise be skipped as if it were the loop's name.
        if (Peek().kind == VBToken::Ident && !IsWord("else")) ++pos_; // "Next i"
    }

    // Handles both loop kinds, and in each the loop variable must be a plain name, not an element
    // or a member. When Step is not written, step stays null. The depth rises for the body alone,
    // after the header expressions have been read.
    std::unique_ptr<VBStmt> ParseFor() {
        int line = Peek().line;
        ++pos_;
        if (IsWord("each")) {
            ++pos_;
            auto s = NewStmt(VBStmt::ForEach, line);
            s->target = NameExpr(ExpectName("after 'For Each'"));
            ExpectWord("in", "in 'For Each'");
            s->value = ParseExpression();
            ExpectEndOfStatement();
            ++forDepth_;
            s->body = ParseBlock([&] { return IsWord("next"); }, "Next", "For Each", line);
            --forDepth_;
            ParseNext(line);
            return s;
        }
        auto s = NewStmt(VBStmt::For, line);
        s->target = NameExpr(ExpectName("after 'For'"));
        ExpectSym("=", "in 'For'");
        s->value = ParseExpression();
        ExpectWord("to", "in 'For'");
        s->limit = ParseExpression();
        if (IsWord("step")) {
            ++pos_;
            s->step = ParseExpression();
        }
        ExpectEndOfStatement();
        ++forDepth_;
        s->body = ParseBlock([&] { return IsWord("next"); }, "Next", "For", line);
        --forDepth_;
        ParseNext(line);
        return s;
    }

    // The condition may stand after Do or after Loop, but not in both places; with neither,
    // condition stays null. A condition after Loop clears conditionAtTop, which tells the
    // interpreter where the test belongs.
    std::unique_ptr<VBStmt> ParseDo() {
        int line = Peek().line;
        ++pos_;
        auto s = NewStmt(VBStmt::Do, line);
        if (IsWord("while") || IsWord("until")) {
            s->untilCondition = IsWord("until");
            ++pos_;
            s->condition = ParseExpression();
        }
        ExpectEndOfStatement();
        ++doDepth_;
        s->body = ParseBlock([&] { return IsWord("loop"); }, "Loop", "Do", line);
        --doDepth_;
        ++pos_;
        if (IsWord("while") || IsWord("until")) {
            if (s->condition) Fail("'Do' and 'Loop' cannot both have a condition");
            s->untilCondition = IsWord("until");
            s->conditionAtTop = false;
            ++pos_;
            s->condition = ParseExpression();
        }
        return s;
    }

    // While ... Wend becomes a Do statement with its condition at the top, so it needs no
    // statement kind of its own. doDepth_ is not raised, so a While alone does not make Exit Do
    // valid.
    std::unique_ptr<VBStmt> ParseWhile() {
        int line = Peek().line;
        ++pos_;
        auto s = NewStmt(VBStmt::Do, line);
        s->condition = ParseExpression();
        ExpectEndOfStatement();
        s->body = ParseBlock([&] { return IsWord("wend"); }, "Wend", "While", line);
        ++pos_;
        return s;
    }

    std::unique_ptr<VBStmt> ParseExit() {
        int line = Peek().line;
        ++pos_;
        auto s = NewStmt(VBStmt::Exit, line);
        // The target is checked while parsing, so an Exit without a matching construct is a syntax
        // error even in code that would never run. The loop need not be the innermost: Exit For is
        // accepted in a Do that stands inside a For.
        if (IsWord("sub") && procedure_ && !procedure_->isFunction)
            s->exitKind = VBStmt::ExitSub;
        else if (IsWord("function") && procedure_ && procedure_->isFunction)
            s->exitKind = VBStmt::ExitFunction;
        else if (IsWord("for") && forDepth_ > 0)
            s->exitKind = VBStmt::ExitFor;
        else if (IsWord("do") && doDepth_ > 0)
            s->exitKind = VBStmt::ExitDo;
        else
            Fail("Invalid 'Exit' statement: 'Exit " + Peek().text + "' outside its block");
        ++pos_;
        return s;
    }

    // Tells "x = 1", "a(1) = 2", "Foo", "Foo 1, 2" and "Foo(x)" apart, which takes more than the
    // first token. Parentheses are first read as an argument list, and the token after them
    // decides: '=' makes an assignment, the end of the statement makes a call, and anything else
    // means they only opened the first argument.
    std::unique_ptr<VBStmt> ParseAssignOrCall() {
        int line = Peek().line;
        VBExprPtr target = NameExpr(Peek());
        ++pos_;
        while (IsSym(".")) {
            ++pos_;
            const VBToken& m = Peek();
            if (m.kind != VBToken::Ident) Fail("Expected member name after '.'");
            ++pos_;
            target = MemberExpr(std::move(target), m);
        }
        // Remembered so that the parentheses can be read a second time, as part of an expression.
        size_t afterName = pos_;
        if (IsSym("(")) {
            VBExprPtr applied = ParsePostfix(std::move(target));
            if (IsSym("=")) return MakeAssign(std::move(applied), line);
            if (AtEnd()) {
                // "Foo(x)" calls Foo with (x), a value in parentheses; more than
                // one argument in parentheses is VBScript's classic mistake.
                if (applied->args.size() > 1) Fail("Cannot use parentheses when calling a Sub");
                // The Paren node keeps "Foo(x)" distinct from "Foo x" in the tree. "Foo()" has no
                // argument to wrap and becomes a plain call.
                if (applied->args.size() == 1) {
                    auto paren = std::make_unique<VBExpr>();
                    paren->kind = VBExpr::Paren;
                    paren->line = line;
                    paren->left = std::move(applied->args[0]);
                    applied->args[0] = std::move(paren);
                }
                auto s = NewStmt(VBStmt::CallSub, line);
                s->target = std::move(applied);
                return s;
            }
            // Rewinds to the '(' and undoes the first reading. For "Foo (1) + 2" that reading took
            // 1 as the argument and stopped at '+'; now the arguments are dropped, Apply turns
            // back into Name, and the code below parses "(1) + 2" as one argument.
            pos_ = afterName;
            target = std::move(applied);
            target->args.clear();
            if (target->kind == VBExpr::Apply) target->kind = VBExpr::Name;
        }
        if (IsSym("=")) return MakeAssign(std::move(target), line);
        auto s = NewStmt(VBStmt::CallSub, line);
        if (!AtEnd()) {
            do {
                target->args.push_back(ParseExpression());
            } while (IsSym(",") && (++pos_, true));
        }
        s->target = std::move(target);
        return s;
    }

    // The caller has already seen the '=', so it is skipped unchecked. Later '=' signs belong to
    // the expression and compare: "a = b = c" stores the result of b = c in a.
    std::unique_ptr<VBStmt> MakeAssign(VBExprPtr target, int line) {
        ++pos_;
        auto s = NewStmt(VBStmt::Assign, line);
        s->target = std::move(target);
        s->value = ParseExpression();
        return s;
    }

    // Does not move pos_; the caller has consumed the token or does so afterwards. The folded name
    // sits beside the spelling from the script, which the error messages use.
    VBExprPtr NameExpr(const VBToken& tok) {
        auto e = std::make_unique<VBExpr>();
        e->kind = VBExpr::Name;
        e->line = tok.line;
        e->name = tok.lower;
        e->display = tok.text;
        return e;
    }

    VBExprPtr MemberExpr(VBExprPtr base, const VBToken& m) {
        auto e = std::make_unique<VBExpr>();
        e->kind = VBExpr::Member;
        e->line = m.line;
        e->name = m.lower;
        e->display = m.text;
        e->left = std::move(base);
        return e;
    }

    // name(args) and .member(args) after a name.
    VBExprPtr ParsePostfix(VBExprPtr e) {
        for (;;) {
            if (IsSym("(")) {
                // A node has room for one argument list, so "a(1)(2)" and "a.b(1)(2)" are refused,
                // whereas "a(1).b(2)" works because the member is a new node with its own list.
                if (e->kind == VBExpr::Apply || (e->kind == VBExpr::Member && !e->args.empty()))
                    Fail("Indexing the result of a call or element is not supported");
                ++pos_;
                while (!IsSym(")")) {
                    e->args.push_back(ParseExpression());
                    if (!IsSym(")") && !IsSym(","))
                        Fail("Expected ',' or ')' in the arguments of '" + e->display +
                             "', found " + Describe(Peek()));
                    if (IsSym(",")) ++pos_;
                }
                ++pos_;
                // Empty parentheses count too: "x()" is an Apply without arguments, which differs
                // from the Name "x". A Member keeps its kind and simply gains the arguments.
                if (e->kind == VBExpr::Name) e->kind = VBExpr::Apply;
            } else if (IsSym(".")) {
                ++pos_;
                const VBToken& m = Peek();
                // Any identifier will do after the dot, reserved words included, because in this
                // position it cannot start a statement.
                if (m.kind != VBToken::Ident) Fail("Expected member name after '.'");
                ++pos_;
                e = MemberExpr(std::move(e), m);
            } else {
                return e;
            }
        }
    }

    VBExprPtr Binary(VBOp op, VBExprPtr l, VBExprPtr r, int line) {
        auto e = std::make_unique<VBExpr>();
        e->kind = VBExpr::Binary;
        e->op = op;
        e->line = line;
        e->left = std::move(l);
        e->right = std::move(r);
        return e;
    }

    VBExprPtr Unary(VBOp op, VBExprPtr operand, int line) {
        // A negative number written in the script stays a constant, which
        // matters when it is compared with a string.
        if (op == VBOp::Neg && operand->kind == VBExpr::Literal && operand->value.IsNumeric())
            if (operand->value.type != VBType::Boolean) {
                // "-5" becomes the single literal -5. "-(5)" and "-True" stay Unary nodes, since
                // the first has a Paren operand and the second a Boolean. Folding can raise a
                // VBScriptError, which Parse catches separately.
                operand->value = UnaryOp(VBOp::Neg, operand->value);
                return operand;
            }
        auto e = std::make_unique<VBExpr>();
        e->kind = VBExpr::Unary;
        e->op = op;
        e->line = line;
        e->left = std::move(operand);
        return e;
    }

public:
    // Starts at the loosest level, so a whole expression can stand wherever this is called:
    // conditions, arguments, bounds and the inside of parentheses. The guard covers that
    // recursion.
    VBExprPtr ParseExpression() {
        DepthGuard guard(*this);
        return ParseLevel(0);
    }

private:
    struct Level {
        std::vector<std::pair<const char*, VBOp>> ops;
    };

    // Binary levels from the loosest: Imp, Eqv, Xor, Or, And, (Not), comparisons,
    // &, + -, Mod, \, * /.
    static const std::vector<Level>& Levels() {
        // Built on first use and then shared. The position in the list is the precedence, and the
        // entry without operators marks the place of Not, so a new operator goes into the row of
        // its equals.
        static const std::vector<Level> levels = {
            {{{"imp", VBOp::Imp}}},
            {{{"eqv", VBOp::Eqv}}},
            {{{"xor", VBOp::Xor}}},
            {{{"or", VBOp::Or}}},
            {{{"and", VBOp::And}}},
            {{}}, // Not
            {{{"=", VBOp::Eq},
              {"<>", VBOp::Ne},
              {"<=", VBOp::Le},
              {">=", VBOp::Ge},
              {"<", VBOp::Lt},
              {">", VBOp::Gt},
              {"is", VBOp::Is}}},
            {{{"&", VBOp::Concat}}},
            {{{"+", VBOp::Add}, {"-", VBOp::Sub}}},
            {{{"mod", VBOp::Mod}}},
            {{{"\\", VBOp::IntDiv}}},
            {{{"*", VBOp::Mul}, {"/", VBOp::Div}}},
        };
        return levels;
    }

    // Reports a match without consuming the token. Operators that start with a lower-case letter
    // are matched against identifiers and the others against symbols, so the string "mod" is not
    // taken for an operator.
    bool MatchOp(const Level& level, VBOp& op) const {
        const VBToken& tok = Peek();
        for (const auto& [text, o] : level.ops) {
            bool word = text[0] >= 'a' && text[0] <= 'z';
            if ((word && tok.kind == VBToken::Ident && tok.lower == text) ||
                (!word && tok.kind == VBToken::Symbol && tok.text == text)) {
                op = o;
                return true;
            }
        }
        return false;
    }

    // Each level reads its operands from the next tighter level and then loops over its own
    // operators. Since the right operand also comes from the tighter level, equal operators group
    // from the left: 10 - 4 - 3 is (10 - 4) - 3 = 3. In 1 + 2 * 3 the '+' level receives 2 * 3 as
    // a finished operand, giving 7.
    VBExprPtr ParseLevel(size_t index) {
        const auto& levels = Levels();
        if (index == levels.size()) return ParseNegation();
        if (levels[index].ops.empty()) { // Not binds looser than comparisons
            if (IsWord("not")) {
                // The operand is read at this same level, so "Not Not a" works and "Not a = b"
                // negates the whole comparison. This recursion bypasses ParseExpression and
                // therefore needs its own guard.
                DepthGuard guard(*this);
                int line = Peek().line;
                ++pos_;
                return Unary(VBOp::Not, ParseLevel(index), line);
            }
            return ParseLevel(index + 1);
        }
        VBExprPtr left = ParseLevel(index + 1);
        VBOp op;
        while (MatchOp(levels[index], op)) {
            int line = Peek().line;
            ++pos_;
            left = Binary(op, std::move(left), ParseLevel(index + 1), line);
        }
        return left;
    }

    // A sign binds tighter than '*' but looser than '^', so -2 ^ 2 is -(2 ^ 2) = -4. Signs may
    // repeat, each costing one nesting level, and a plus leaves no node.
    VBExprPtr ParseNegation() {
        DepthGuard guard(*this);
        if (IsSym("-") || IsSym("+")) {
            bool negate = IsSym("-");
            int line = Peek().line;
            ++pos_;
            VBExprPtr operand = ParseNegation();
            return negate ? Unary(VBOp::Neg, std::move(operand), line) : std::move(operand);
        }
        return ParsePower();
    }

    // The loop groups from the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64. The exponent is a primary, so
    // it needs the sign handling here for 2 ^ -1 to parse; ParseNegation lies above this level.
    VBExprPtr ParsePower() {
        VBExprPtr left = ParsePrimary();
        while (IsSym("^")) {
            int line = Peek().line;
            ++pos_;
            VBExprPtr right;
            if (IsSym("-") || IsSym("+")) {
                bool negate = IsSym("-");
                ++pos_;
                right = ParsePrimary();
                if (negate) right = Unary(VBOp::Neg, std::move(right), line);
            } else {
                right = ParsePrimary();
            }
            left = Binary(VBOp::Pow, std::move(left), std::move(right), line);
        }
        return left;
    }

    VBExprPtr Literal(VBValue v, int line) {
        auto e = std::make_unique<VBExpr>();
        e->kind = VBExpr::Literal;
        e->line = line;
        e->value = std::move(v);
        return e;
    }

    VBExprPtr ParsePrimary() {
        const VBToken& tok = Peek();
        if (tok.kind == VBToken::Number || tok.kind == VBToken::String) {
            ++pos_;
            return Literal(tok.value, tok.line);
        }
        if (IsSym("(")) {
            ++pos_;
            // The parentheses stay in the tree as a node instead of vanishing into grouping, so
            // later code can tell "(x)" from "x".
            auto e = std::make_unique<VBExpr>();
            e->kind = VBExpr::Paren;
            e->line = tok.line;
            e->left = ParseExpression();
            ExpectSym(")", "to close '('");
            return e;
        }
        if (tok.kind == VBToken::Ident) {
            const std::string& w = tok.lower;
            if (w == "true" || w == "false") {
                ++pos_;
                return Literal(VBValue::Bool(w == "true"), tok.line);
            }
            if (w == "empty") {
                ++pos_;
                return Literal(VBValue(), tok.line);
            }
            if (w == "null") {
                ++pos_;
                return Literal(VBValue::Null(), tok.line);
            }
            if (w == "nothing") {
                ++pos_;
                return Literal(VBValue::Nothing(), tok.line);
            }
            if (w == "new") Fail("'New' is not supported");
            // A reserved word that is not one of the constants above cannot be an operand and
            // falls through to the error at the end. Other names take their arguments and members
            // along through ParsePostfix.
            if (!kReserved.count(w)) {
                ++pos_;
                return ParsePostfix(NameExpr(tok));
            }
        }
        Fail("Expected expression, found " + Describe(tok));
    }
};

} // namespace

// Tokenizes the whole text before parsing, so a bad token near the end is reported ahead of a
// syntax error near the start. The program is filled in place and not cleared first; after a
// failure it may hold the parts parsed up to then, so callers should use it only when this returns
// true.
bool VBScriptParser::Parse(const std::string& text, VBProgram& program, VBSyntaxError& error) {
    std::vector<VBToken> tokens;
    if (!VBScriptLexer::Tokenize(text, tokens, error)) return false;
    try {
        Parser parser(tokens);
        parser.ParseProgram(program);
    } catch (const VBSyntaxError& e) {
        error = e;
        return false;
    } catch (const VBScriptError& e) { // a constant that overflows while folded
        error.message = e.description;
        error.line = 0;
        return false;
    }
    return true;
}
