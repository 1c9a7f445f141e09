// VBScriptValue: the variant every VBScript expression yields, and the language's conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class VBType { Empty, Null, Boolean, Integer, Long, Double, String, Array, Object };

// A runtime failure with VBScript's error number. Fatal ones (the time limit)
// cannot be swallowed by On Error Resume Next.
struct VBScriptError {
    int number = 0;
    std::string description;
    std::string detail; // the name the failure is about, shown after the description
    int line = 0;
    bool fatal = false;
};

[[noreturn]] void ThrowVB(int number, const std::string& detail = std::string());

// Standard descriptions for the error numbers the interpreter raises.
std::string VBErrorDescription(int number);

struct VBArray;

struct VBValue {
    VBType type = VBType::Empty;
    bool boolean = false;
    int64_t integer = 0; // Integer and Long
    double number = 0;   // Double
    std::string text;
    std::shared_ptr<VBArray> array;
    int object = 0; // 0 is Nothing; scripts can reach no other object through values

    static VBValue Null();
    static VBValue Bool(bool b);
    static VBValue Int(int64_t i); // Integer, Long or Double, whichever holds it
    static VBValue Dbl(double d);
    static VBValue Str(std::string s);
    static VBValue Nothing();

    bool IsNumeric() const; // Boolean, Integer, Long, Double
};

// Upper bounds per dimension (lower bounds are always 0); elements are stored
// with the first index varying fastest, the order For Each walks them.
struct VBArray {
    std::vector<int64_t> bounds;
    std::vector<VBValue> items;
    bool fixed = false;

    size_t Offset(const std::vector<int64_t>& index) const; // throws Subscript out of range
};

// Arrays are values in VBScript: assigning one copies it.
VBValue CopyForStore(VBValue v);
std::shared_ptr<VBArray> MakeArray(const std::vector<int64_t>& bounds, bool fixed);

constexpr size_t kMaxStringLength = size_t(32) << 20;
constexpr size_t kMaxArrayItems = size_t(16) << 20;

std::string FormatDouble(double d);
bool ParseNumber(const std::string& s, double& out); // VBScript's numeric-string rule
bool ToDoubleChecked(const VBValue& v, double& out);

double ToDouble(const VBValue& v);
std::string ToString(const VBValue& v);
bool ToBoolean(const VBValue& v);
int64_t ToLong(const VBValue& v); // banker's rounding, Long range
int64_t RoundToEven(double d);
VBValue ToNumeric(const VBValue& v); // numbers stay, strings become Double
std::string TypeName(const VBValue& v);

enum class VBOp {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
    Neg,
    Not
};

// leftLiteral / rightLiteral: whether the operand was written as a constant,
// which changes how a number and a string compare.
VBValue BinaryOp(VBOp op, const VBValue& a, const VBValue& b, bool leftLiteral = false,
                 bool rightLiteral = false);
VBValue UnaryOp(VBOp op, const VBValue& a);
// -1, 0, 1; Null when either side is Null (returned through isNull).
int Compare(const VBValue& a, const VBValue& b, bool leftLiteral, bool rightLiteral, bool& isNull);
int CompareText(const std::string& a, const std::string& b, bool ignoreCase);
std::string AsciiLower(std::string s);
std::string AsciiUpper(std::string s);
