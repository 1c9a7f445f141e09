// VBScript values: operators, conversions and built-in functions as VBScript defines them.
#include "VBScriptTestHelpers.h"

namespace {

// Pairs a VBScript expression with the outcome expected from Show. Most tables compare the whole
// text, so a right value of the wrong type still fails; ConversionFailuresAreRuntimeErrors instead
// looks for expected as a fragment of the error text.
struct ExprCase {
    const char* expression;
    const char* expected; // TypeName:CStr
};

TEST(VBScriptValues, OperatorsFollowVBScriptTyping) {
    // The rows fix result types and precedence together. 32767 + 1 no longer fits 16 bits and
    // becomes a Long, and 2147483647 + 1 leaves the Long range and becomes a Double. -2 ^ 2 is -4
    // because the power binds tighter than the minus, and Not 1 = 2 is True because the comparison
    // is done before Not. Null + 1 is wrapped in IsNull because Show passes its expression to
    // CStr, which raises an error for Null.
    const ExprCase cases[] = {
        {"1 + 2 * 3", "Integer:7"},
        {"32767 + 1", "Long:32768"},
        {"2147483647 + 1", "Double:2147483648"},
        {"7 / 2", "Double:3.5"},
        {"1 / 3", "Double:0.333333333333333"},
        {"10 ^ 20", "Double:1E+20"},
        {"7 \\ 2", "Integer:3"},
        {"-7 \\ 2", "Integer:-3"},
        {"7.5 Mod 2", "Long:0"}, // 7.5 rounds to 8 first
        {"-2 ^ 2", "Double:-4"},
        {"2 ^ -1", "Double:0.5"},
        {"\"5\" + 3", "Double:8"},
        {"\"a\" + \"b\"", "String:ab"},
        {"\"a\" & 1 & True", "String:a1True"},
        {"Empty + Empty", "Integer:0"},
        {"True + True", "Integer:-2"},
        {"Not 0", "Integer:-1"},
        {"Not True", "Boolean:False"},
        {"5 And 3", "Integer:1"},
        {"True Or False", "Boolean:True"},
        {"True Xor True", "Boolean:False"},
        {"1 < 2 And 2 < 3", "Boolean:True"},
        {"Not 1 = 2", "Boolean:True"},
        {"\"abc\" < \"abd\"", "Boolean:True"},
        {"\"B\" < \"a\"", "Boolean:True"},
        {"3 & 4 = \"34\"", "Boolean:True"},
        {"Nothing Is Nothing", "Boolean:True"},
        {"IsNull(Null + 1)", "Boolean:True"},
        {"Null & \"x\"", "String:x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(c.expression), c.expected) << c.expression;
}

TEST(VBScriptValues, NumberAgainstStringDependsOnLiterals) {
    // A constant converts the variable it meets; two variables of different
    // types never compare equal and every number sorts before every string.
    const char* prelude = "Dim s, n\ns = \"10\"\nn = 10\n";
    // The literal 10 turns the text in s into a number, so 10 meets 10. The assignments in the
    // prelude must have run before T is called, or s would still be Empty here.
    EXPECT_EQ(Show("s = 10", prelude), "Boolean:True");
    EXPECT_EQ(Show("n = \"10\"", prelude), "Boolean:True");
    // Both sides are variables now, so neither is converted and the number 10 differs from the
    // text "10".
    EXPECT_EQ(Show("s = n", prelude), "Boolean:False");
    EXPECT_EQ(Show("n < s", prelude), "Boolean:True");
    // Shows that the comparison is numeric: 10 is above 9, while as text "10" would sort before
    // "9" and give False.
    EXPECT_EQ(Show("s > 9", prelude), "Boolean:True");
    // Empty adapts to the type on the other side, so it can equal a string here and the number 0
    // in the next check.
    EXPECT_EQ(Show("Empty = \"\"", prelude), "Boolean:True");
    EXPECT_EQ(Show("Empty = 0", prelude), "Boolean:True");
}

TEST(VBScriptValues, StringFunctions) {
    // Positions count from 1, and a start argument does more than skip matches: Replace from
    // position 3 of "abcabc" works on "cabc" and returns "cAbc", without the first two characters.
    // InStrRev from position 3 of "a/b/c" searches backwards and finds the slash at 2. A final
    // compare argument of 1 ignores case; without it, "a" sorts after "B" because 97 is above 66.
    const ExprCase cases[] = {
        {"Len(\"hello\")", "Long:5"},
        {"Len(123)", "Long:3"},
        {"Left(\"hello\", 2)", "String:he"},
        {"Left(\"hi\", 10)", "String:hi"},
        {"Right(\"hello\", 3)", "String:llo"},
        {"Mid(\"hello\", 2, 3)", "String:ell"},
        {"Mid(\"hello\", 4)", "String:lo"},
        {"Mid(\"hello\", 9)", "String:"},
        {"InStr(\"a.b.c\", \".\")", "Long:2"},
        {"InStr(3, \"a.b.c\", \".\")", "Long:4"},
        {"InStr(1, \"ABC\", \"b\", 1)", "Long:2"},
        {"InStr(\"ABC\", \"b\")", "Long:0"},
        {"InStr(\"abc\", \"\")", "Long:1"},
        {"InStrRev(\"a/b/c\", \"/\")", "Long:4"},
        {"InStrRev(\"a/b/c\", \"/\", 3)", "Long:2"},
        {"LCase(\"AbC\") & UCase(\"dEf\")", "String:abcDEF"},
        {"\"[\" & Trim(\"  x  \") & LTrim(\" y \") & RTrim(\" z \") & \"]\"", "String:[xy  z]"},
        {"Replace(\"a-b-c\", \"-\", \"+\")", "String:a+b+c"},
        {"Replace(\"a-b-c\", \"-\", \"\", 1, 1)", "String:ab-c"},
        {"Replace(\"aXbx\", \"x\", \"_\", 1, -1, 1)", "String:a_b_"},
        {"Replace(\"abcabc\", \"a\", \"A\", 3)", "String:cAbc"},
        {"Join(Split(\"a,b,,c\", \",\"), \"|\")", "String:a|b||c"},
        {"UBound(Split(\"a,b,c\", \",\"))", "Long:2"},
        {"UBound(Split(\"\", \",\"))", "Long:-1"},
        {"Join(Split(\"a,b,c\", \",\", 2), \"|\")", "String:a|b,c"},
        {"StrComp(\"a\", \"B\")", "Integer:1"},
        {"StrComp(\"a\", \"A\", 1)", "Integer:0"},
        {"Chr(65) & Asc(\"a\")", "String:A97"},
        {"vbCrLf = Chr(13) & Chr(10)", "Boolean:True"},
        {"Len(vbTab)", "Long:1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(c.expression), c.expected) << c.expression;
}

TEST(VBScriptValues, Conversions) {
    // &HFFFF is a 16-bit Integer literal, so its set bits read as -1 and not 65535. CStr(0.1 +
    // 0.2) gives 0.3 because a Double is shown with at most 15 significant digits. Now, Date and
    // Time change from run to run, so just the length of their text is checked.
    const ExprCase cases[] = {
        {"CInt(2.5)", "Integer:2"}, // halves round to even
        {"CInt(3.5)", "Integer:4"},
        {"CInt(\" 12 \")", "Integer:12"},
        {"CLng(\"&HFF\")", "Long:255"},
        {"CLng(7)", "Long:7"},
        {"CDbl(\"1.5e3\")", "Double:1500"},
        {"CStr(0.1 + 0.2)", "String:0.3"},
        {"CStr(True)", "String:True"},
        {"CBool(\"false\")", "Boolean:False"},
        {"CBool(2)", "Boolean:True"},
        {"IsEmpty(Empty) And Not IsEmpty(0)", "Boolean:True"},
        {"IsNumeric(\"1e5\")", "Boolean:True"},
        {"IsNumeric(\"12abc\")", "Boolean:False"},
        {"IsNumeric(Empty)", "Boolean:True"},
        {"True", "Boolean:True"},
        {"CInt(True)", "Integer:-1"},
        {"&HFFFF", "Integer:-1"},
        {"Len(Now) > 0 And Len(Date) > 0 And Len(Time) > 0", "Boolean:True"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(c.expression), c.expected) << c.expression;
}

TEST(VBScriptValues, ConversionFailuresAreRuntimeErrors) {
    const ExprCase cases[] = {
        {"CInt(\"abc\")", "Type mismatch"},
        {"CInt(40000)", "Overflow"},
        {"1 / 0", "Division by zero"},
        {"5 \\ 0", "Division by zero"},
        {"\"a\" * 2", "Type mismatch"},
        {"Mid(\"abc\", 0)", "Invalid procedure call or argument"},
        {"Chr(300)", "Invalid procedure call or argument"},
        {"Left(\"abc\")", "Wrong number of arguments"},
        {"UBound(5)", "Type mismatch"},
        {"CStr(Null)", "Invalid use of Null"},
    };
    for (const auto& c : cases) {
        // The expression fails while the arguments of Err.Raise are being worked out, so error
        // 1000 is not raised and Show returns the engine's message with its prefix intact.
        std::string shown = Show(c.expression);
        EXPECT_NE(shown.find(c.expected), std::string::npos) << c.expression << " -> " << shown;
        EXPECT_NE(shown.find("at line 3"), std::string::npos) << shown;
    }
}

TEST(VBScriptValues, ResultsConvertAsVariants) {
    struct ResultCase {
        const char* body;
        bool ok;
        long result;
        const char* error = "";
    };
    // A function's result reaches the host as a long by rules of its own: fractions are cut
    // towards zero, so 3.9 gives 3 and -3.9 gives -3, where CInt would round. 3000000000 is past
    // 2147483647, the top of a VBScript Long, and must overflow even where the C++ long is wider.
    // Null is a type mismatch here, unlike in CStr.
    const ResultCase cases[] = {
        {"", true, 0}, // never assigned: Empty
        {"F = True", true, -1},
        {"F = False", true, 0},
        {"F = 3.9", true, 3},
        {"F = -3.9", true, -3},
        {"F = \"42\"", true, 42},
        {"F = \" 7 \"", true, 7},
        {"F = \"2.5\"", true, 2},
        {"F = \"abc\"", false, 0, "Type mismatch"},
        {"F = Null", false, 0, "Type mismatch"},
        {"F = Array(1)", false, 0, "Type mismatch"},
        {"F = 3000000000", false, 0, "Overflow"},
    };
    for (const auto& c : cases) {
        VBScriptEngine engine;
        std::string error;
        // Stops the test on a parse failure, since there would be no F to call.
        ASSERT_TRUE(engine.Parse(std::string("Function F()\n") + c.body + "\nEnd Function", error))
            << error;
        CallOutcome out = CallRoutine(engine, "F");
        EXPECT_EQ(out.ok, c.ok) << c.body << " " << out.error;
        // The number is compared just for successful calls; a failed call is judged by its error
        // text.
        if (c.ok) {
            EXPECT_EQ(out.result, c.result) << c.body;
        } else {
            EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
        }
    }
}

} // namespace
