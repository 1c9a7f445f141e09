// VBScript statements: routines, control flow, arrays and argument passing, called as the host
// does.
#include "VBScriptTestHelpers.h"

namespace {

// One script holding many small routines, each a case below.
const char* const kScript = R"VBS(
Option Explicit
Rem routines the table below calls
Const LIMIT = 10, GREETING = "hi"
Dim counter, grid(2, 1)
counter = 0

Function Sum(n)
    Dim i, total
    total = 0
    For i = 1 To n
        total = total + i
    Next
    Sum = total
End Function

Function CountDown(from)
    Dim i, s
    For i = from To 1 Step -2
        s = s & i
    Next
    CountDown = CLng(s)
End Function

Function Grade(score)
    If score >= 90 Then
        Grade = 1
    ElseIf score >= 50 Then
        Grade = 2
    Else
        Grade = 3
    End If
End Function

Function OneLine(x)
    If x > 0 Then OneLine = 1 : counter = counter + 1 Else OneLine = -1
End Function

Function Kind(ext)
    Select Case LCase(ext)
        Case "htm", "html"
            Kind = 1
        Case "gif", "jpg", "png"
            Kind = 2
        Case Else
            Kind = 0
    End Select
End Function

Function Fact(n)
    If n <= 1 Then
        Fact = 1
        Exit Function
    End If
    Fact = n * Fact(n - 1)
End Function

Function FirstOver(limitValue)
    Dim values, v
    values = Array(3, 8, 12, 20)
    For Each v In values
        If v > limitValue Then
            FirstOver = v
            Exit For
        End If
    Next
End Function

Function Loops()
    Dim n, m, w
    n = 0
    Do While n < 5
        n = n + 1
    Loop
    Do
        m = m + 1
    Loop Until m >= 3
    Do Until w = 4
        w = w + 2
    Loop
    Do
        If n > 7 Then Exit Do
        n = n + 1
    Loop
    While w < 10
        w = w + 3
    Wend
    Loops = n * 100 + m * 10 + w - 10
End Function

Sub Bump(ByRef x, ByVal y)
    x = x + 1
    y = y + 1
End Sub

Sub BumpDefault(x)
    x = x * 10
End Sub

Function ByRefCases()
    Dim a, b, c
    a = 1 : b = 1 : c = 1
    Bump a, b
    Call BumpDefault(c)
    BumpDefault (c)
    ByRefCases = a * 100 + b * 10 + c
End Function

Function Arrays()
    Dim fixed(3), dynamic(), copy, i
    For i = 0 To UBound(fixed)
        fixed(i) = i * i
    Next
    ReDim dynamic(1)
    dynamic(0) = 5 : dynamic(1) = 6
    ReDim Preserve dynamic(2)
    dynamic(2) = 7
    copy = fixed
    copy(0) = 100
    grid(2, 1) = 9
    Arrays = fixed(0) + fixed(3) * 10 + dynamic(0) + dynamic(2) * 1000 + grid(2, 1) * 10000 _
        + UBound(grid, 1) * 100000 + copy(0) * 0
End Function

Function Concat(root, url, status)
    Concat = Len(root & url) + status
End Function

Function CaseInsensitive()
    DIM Value
    value = GREETING
    caseinsensitive = LEN(VALUE) + limit
End Function

Function Counted()
    counter = counter + 1
    Counted = counter
End Function

Function NoArgs
    NoArgs = Counted + 1000
End Function

Sub Nothing_()
End Sub
)VBS";

class VBScriptStatements : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine.Parse(kScript, error)) << error;
    }
    long Run(const std::string& routine, const std::vector<ScriptValueArg>& args = {}) {
        CallOutcome out = CallRoutine(engine, routine, args);
        EXPECT_TRUE(out.ok) << routine << ": " << out.error;
        return out.result;
    }
    VBScriptEngine engine;
};

TEST_F(VBScriptStatements, RoutinesReturnTheirResults) {
    struct Case {
        const char* routine;
        std::vector<ScriptValueArg> args;
        long expected;
    };
    const Case cases[] = {
        {"Sum", {NumberArg(10)}, 55},
        {"sum", {NumberArg(0)}, 0},
        {"CountDown", {NumberArg(7)}, 7531},
        {"Grade", {NumberArg(95)}, 1},
        {"Grade", {NumberArg(50)}, 2},
        {"Grade", {NumberArg(49)}, 3},
        {"Grade", {TextArg("95")}, 1},
        {"OneLine", {NumberArg(4)}, 1},
        {"OneLine", {NumberArg(-4)}, -1},
        {"Kind", {TextArg("HTML")}, 1},
        {"Kind", {TextArg("png")}, 2},
        {"Kind", {TextArg("css")}, 0},
        {"Fact", {NumberArg(10)}, 3628800},
        {"FirstOver", {NumberArg(10)}, 12},
        {"FirstOver", {NumberArg(50)}, 0},
        {"Loops", {}, 800 + 30 + 0},
        {"ByRefCases", {}, 2 * 100 + 1 * 10 + 10},
        {"Arrays", {}, 0 + 90 + 5 + 7000 + 90000 + 200000},
        {"Concat", {TextArg("http://a/"), TextArg("b.htm"), NumberArg(200)}, 214},
        {"CaseInsensitive", {}, 12},
        {"Nothing_", {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.routine, c.args), c.expected) << c.routine;
}

TEST_F(VBScriptStatements, GlobalsPersistBetweenCalls) {
    long first = Run("Counted");
    EXPECT_EQ(Run("Counted"), first + 1);
    EXPECT_EQ(Run("NoArgs"), first + 1002); // a function named without arguments is called
}

TEST_F(VBScriptStatements, CallingWithTheWrongArgumentsFails) {
    CallOutcome missing = CallRoutine(engine, "NoSuchRoutine");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("'NoSuchRoutine'"), std::string::npos) << missing.error;
    CallOutcome count = CallRoutine(engine, "Sum", {NumberArg(1), NumberArg(2)});
    EXPECT_FALSE(count.ok);
    EXPECT_NE(count.error.find("Wrong number of arguments"), std::string::npos) << count.error;
    CallOutcome text = CallRoutine(engine, "Sum", {TextArg("ten")});
    EXPECT_FALSE(text.ok);
    EXPECT_NE(text.error.find("Type mismatch"), std::string::npos) << text.error;
}

TEST(VBScriptStatementsTopLevel, TopLevelCodeRunsAtParseAndRoutinesAreKnownBeforeIt) {
    VBScriptEngine engine;
    std::string error;
    ASSERT_TRUE(
        engine.Parse("Dim x\nx = Twice(21)\nFunction Twice(n): Twice = n * 2: End Function\n"
                     "Function GetX()\nGetX = x\nEnd Function",
                     error))
        << error;
    EXPECT_EQ(CallRoutine(engine, "GetX").result, 42);
}

TEST(VBScriptStatementsTopLevel, ArraysAreCopiedOnAssignmentAndFixedOnesCannotBeResized) {
    EXPECT_EQ(Show("a(0) & b(0)", "Dim a, b\na = Array(1, 2)\nb = a\nb(0) = 9"), "String:19");
    VBScriptEngine engine;
    std::string error;
    EXPECT_FALSE(engine.Parse("Dim a(2)\nReDim a(5)", error));
    EXPECT_NE(error.find("Runtime error 10 at line 2"), std::string::npos) << error;
}

} // namespace
