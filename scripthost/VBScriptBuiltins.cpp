// VBScriptBuiltins: string, conversion and array functions; nothing here reaches files,
// processes or the network.
#include "VBScriptBuiltins.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <set>

namespace {

using Args = std::vector<VBValue>;

// Throws a script error with a free description. Call uses it for names in kUnsupported, and since
// it never returns, the table lookup after it is reached only by other names.
[[noreturn]] void Refuse(int number, const std::string& description) {
    VBScriptError e;
    e.number = number;
    e.description = description;
    throw e;
}

// Looks at the first count arguments only, so a caller covers its text arguments and leaves later
// options out. Replace passes 3 for text, search text and replacement. The test against a.size()
// allows a count larger than the list.
bool AnyNull(const Args& a, size_t count) {
    for (size_t i = 0; i < count && i < a.size(); ++i)
        if (a[i].type == VBType::Null) return true;
    return false;
}

// For lengths and counts that are cast to size_t afterwards: a negative number would turn into a
// huge unsigned one, so it raises error 5 here first.
int64_t NonNegative(const VBValue& v) {
    int64_t n = ToLong(v);
    if (n < 0) ThrowVB(5);
    return n;
}

// Reads the optional compare mode at position index. A missing argument or 0 compares exactly, 1
// ignores case, and other numbers raise error 5.
bool TextCompare(const Args& a, size_t index) {
    if (index >= a.size()) return false;
    int64_t mode = ToLong(a[index]);
    if (mode != 0 && mode != 1) ThrowVB(5);
    return mode == 1;
}

// Finds needle in hay from byte offset from; npos when absent.
size_t Find(const std::string& hay, const std::string& needle, size_t from, bool ignoreCase) {
    // The offset found in the lowered copy is used by callers on the original text, so this relies
    // on AsciiLower keeping the byte count unchanged.
    if (ignoreCase) return AsciiLower(hay).find(AsciiLower(needle), from);
    return hay.find(needle, from);
}

// The argument before is the highest offset at which a match may begin, not where it must end.
// InStrRev subtracts the needle's length to get it.
size_t FindLast(const std::string& hay, const std::string& needle, size_t before, bool ignoreCase) {
    if (ignoreCase) return AsciiLower(hay).rfind(AsciiLower(needle), before);
    return hay.rfind(needle, before);
}

// Turns an Integer result into a Long and leaves other subtypes alone, so that lengths and
// positions have one subtype whatever their size: VarType(Len("abc")) is 3, not 2.
VBValue MakeLong(int64_t i) {
    VBValue v = VBValue::Int(i);
    if (v.type == VBType::Integer) v.type = VBType::Long;
    return v;
}

// Returns a reference into the argument's own array, not a copy, so it must not outlive the
// argument. A value that is no array, or has none attached, raises error 13.
const VBArray& ArrayArg(const VBValue& v) {
    if (v.type != VBType::Array || !v.array) ThrowVB(13);
    return *v.array;
}

// Dimensions count from 1 and bounds holds each one's highest index; the lowest is 0. LBound
// checks the dimension too, so an array without bounds or a dimension out of range raises error 9
// for both functions. An array without items, such as Split makes of an empty text, has the upper
// bound -1.
VBValue Bound(const Args& a, bool upper) {
    const VBArray& arr = ArrayArg(a[0]);
    int64_t dim = a.size() > 1 ? ToLong(a[1]) : 1;
    if (arr.bounds.empty() || dim < 1 || dim > int64_t(arr.bounds.size())) ThrowVB(9);
    return MakeLong(upper ? arr.bounds[size_t(dim - 1)] : 0);
}

std::string Pad2(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Uses localtime_r with a local buffer because scripts of different sites run on their own
// threads, and plain localtime may share one static buffer among them.
std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Dates are given as text in the US form VBScript shows by default; this
// interpreter has no Date subtype.
std::string DateText(const std::tm& tm) {
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions. Month and day are not
    // padded.
    return std::to_string(tm.tm_mon + 1) + "/" + std::to_string(tm.tm_mday) + "/" +
           std::to_string(tm.tm_year + 1900);
}

std::string TimeText(const std::tm& tm) {
    // Hours 0 and 12 both leave 0 here and are shown as 12: five past midnight is 12:05:00 AM,
    // five past noon 12:05:00 PM, and 13:05 becomes 1:05:00 PM.
    int hour = tm.tm_hour % 12;
    return std::to_string(hour == 0 ? 12 : hour) + ":" + Pad2(tm.tm_min) + ":" + Pad2(tm.tm_sec) +
           (tm.tm_hour < 12 ? " AM" : " PM");
}

VBValue Replace(const Args& a) {
    if (AnyNull(a, 3)) return VBValue::Null();
    std::string s = ToString(a[0]), find = ToString(a[1]), with = ToString(a[2]);
    int64_t start = a.size() > 3 ? ToLong(a[3]) : 1;
    int64_t count = a.size() > 4 ? ToLong(a[4]) : -1;
    bool ignoreCase = TextCompare(a, 5);
    // A count of -1 means no limit, so it is the one negative value let through. Start is a
    // position from 1, which keeps start - 1 below from wrapping.
    if (start < 1 || count < -1) ThrowVB(5);
    if (size_t(start) > s.size()) return VBValue::Str("");
    s = s.substr(size_t(start - 1)); // VBScript returns the text from start on
    // An empty search text would match at pos every time without moving it forward, so the loop
    // below could run on without end. It has to be sorted out here.
    if (find.empty() || count == 0) return VBValue::Str(s);
    std::string out;
    size_t pos = 0;
    // Searching goes on in s after each match and never in out, so a replacement is not searched
    // again: replacing "a" with "aa" in "aba" gives "aabaa" and ends. A negative count leaves the
    // loop only when no match remains.
    for (int64_t done = 0; count < 0 || done < count; ++done) {
        size_t hit = Find(s, find, pos, ignoreCase);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out += with;
        // Checked after each replacement, so that a short text with a long replacement raises
        // error 7 while the result is growing, not after all of it has been built.
        if (out.size() > kMaxStringLength) ThrowVB(7);
        pos = hit + find.size();
    }
    out.append(s, pos, std::string::npos);
    return VBValue::Str(out);
}

VBValue Split(const Args& a) {
    if (a[0].type == VBType::Null) return VBValue::Null();
    std::string s = ToString(a[0]);
    std::string delim = a.size() > 1 ? ToString(a[1]) : " ";
    int64_t count = a.size() > 2 ? ToLong(a[2]) : -1;
    bool ignoreCase = TextCompare(a, 3);
    if (count < -1) ThrowVB(5);
    std::vector<std::string> parts;
    // An empty text or a count of 0 skips this block and leaves no parts, which gives an array
    // with upper bound -1. Otherwise there is at least one part.
    if (!s.empty() && count != 0) {
        size_t pos = 0;
        // One place is kept for the rest of the text, added after the loop. Split("a,b,c", ",", 2)
        // takes "a", then 1 + 1 < 2 fails, and "b,c" becomes the last part. An empty delimiter
        // skips the loop, so the whole text is a single item.
        while (!delim.empty() && (count < 0 || int64_t(parts.size()) + 1 < count)) {
            size_t hit = Find(s, delim, pos, ignoreCase);
            if (hit == std::string::npos) break;
            parts.push_back(s.substr(pos, hit - pos));
            pos = hit + delim.size();
            if (parts.size() > kMaxArrayItems) ThrowVB(7);
        }
        parts.push_back(s.substr(pos));
    }
    VBValue v;
    v.type = VBType::Array;
    // MakeArray is given the highest index, not the number of items: three parts pass 2, and no
    // parts pass -1. The loop below relies on there being one item for each part.
    v.array = MakeArray({int64_t(parts.size()) - 1}, false);
    for (size_t i = 0; i < parts.size(); ++i)
        v.array->items[i] = VBValue::Str(parts[i]);
    return v;
}

VBValue Join(const Args& a) {
    const VBArray& arr = ArrayArg(a[0]);
    // Only an array with exactly one dimension can be joined; one that has no bounds yet fails
    // here as well.
    if (arr.bounds.size() != 1) ThrowVB(5);
    std::string delim = a.size() > 1 ? ToString(a[1]) : " ";
    std::string out;
    for (size_t i = 0; i < arr.items.size(); ++i) {
        if (i) out += delim;
        const VBValue& item = arr.items[i];
        // A Null item adds no text but keeps its delimiter, so "a", Null, "c" joined with "," give
        // "a,,c".
        if (item.type != VBType::Null) out += ToString(item);
        if (out.size() > kMaxStringLength) ThrowVB(7);
    }
    return VBValue::Str(out);
}

VBValue InStr(const Args& a) {
    // With three or more arguments the first one is the start position and the texts move up by
    // one. With two, the texts come first and the search starts at 1. A compare mode is therefore
    // read only in the form with four arguments.
    size_t first = a.size() >= 3 ? 1 : 0;
    int64_t start = first ? ToLong(a[0]) : 1;
    if (start < 1) ThrowVB(5);
    if (a[first].type == VBType::Null || a[first + 1].type == VBType::Null) return VBValue::Null();
    std::string hay = ToString(a[first]), needle = ToString(a[first + 1]);
    bool ignoreCase = TextCompare(a, 3);
    // The order of these two tests matters: a start beyond the text gives 0 even for an empty
    // needle, while within the text an empty needle is found at start itself.
    if (size_t(start) > hay.size()) return MakeLong(0);
    if (needle.empty()) return MakeLong(start);
    size_t hit = Find(hay, needle, size_t(start - 1), ignoreCase);
    return MakeLong(hit == std::string::npos ? 0 : int64_t(hit) + 1);
}

VBValue InStrRev(const Args& a) {
    if (AnyNull(a, 2)) return VBValue::Null();
    std::string hay = ToString(a[0]), needle = ToString(a[1]);
    int64_t start = a.size() > 2 ? ToLong(a[2]) : -1;
    bool ignoreCase = TextCompare(a, 3);
    // The default of -1 stands for the end of the text and must be replaced before the range check
    // below, which refuses everything under 1.
    if (start == -1) start = int64_t(hay.size());
    if (start < 1) ThrowVB(5);
    if (size_t(start) > hay.size()) return MakeLong(0);
    if (needle.empty()) return MakeLong(start);
    // Keeps the unsigned subtraction on the next line from wrapping when the needle is longer than
    // the part searched.
    if (needle.size() > size_t(start)) return MakeLong(0);
    // The whole match must lie within the first start characters. InStrRev("abcabc", "bc", 5)
    // searches back from offset 5 - 2 = 3, passes over the match at offset 4, finds the one at
    // offset 1 and returns 2.
    size_t hit = FindLast(hay, needle, size_t(start) - needle.size(), ignoreCase);
    return MakeLong(hit == std::string::npos ? 0 : int64_t(hit) + 1);
}

// Removes blanks only; tabs and line ends stay. For a text of nothing but blanks the left pass
// moves b up to e, the right pass then stops at once, and the result is empty.
VBValue Trim(const VBValue& v, bool left, bool right) {
    if (v.type == VBType::Null) return v;
    std::string s = ToString(v);
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == ' ')
            ++b;
    if (right)
        while (e > b && s[e - 1] == ' ')
            --e;
    return VBValue::Str(s.substr(b, e - b));
}

VBValue RoundValue(const Args& a) {
    if (a[0].type == VBType::Null) return a[0];
    int64_t digits = a.size() > 1 ? ToLong(a[1]) : 0;
    if (digits < 0 || digits > 15) ThrowVB(5);
    VBValue n = ToNumeric(a[0]);
    // Whole numbers need no rounding and keep their subtype; a Boolean becomes -1 or 0.
    if (n.type != VBType::Double)
        return n.type == VBType::Boolean ? VBValue::Int(n.boolean ? -1 : 0) : n;
    double scale = std::pow(10.0, double(digits));
    // In the default rounding mode nearbyint sends halves to the even neighbour: Round(2.5) is 2
    // and Round(3.5) is 4. With two digits, 0.125 is scaled to 12.5, rounded to 12 and returned as
    // 0.12.
    return VBValue::Dbl(std::nearbyint(n.number * scale) / scale);
}

VBValue IntOrFix(const VBValue& v, bool floorIt) {
    if (v.type == VBType::Null) return v;
    VBValue n = ToNumeric(v);
    if (n.type == VBType::Boolean) return VBValue::Int(n.boolean ? -1 : 0);
    if (n.type != VBType::Double) return n;
    // The two differ only below zero: Int(-2.5) is -3 and Fix(-2.5) is -2. The result stays a
    // Double, whole as it is.
    return VBValue::Dbl(floorIt ? std::floor(n.number) : std::trunc(n.number));
}

std::string Radix(const VBValue& v, int base) {
    int64_t n = ToLong(v);
    // Integer-sized values show as 16-bit patterns, the rest as 32-bit ones.
    uint32_t bits =
        (v.type == VBType::Integer || v.type == VBType::Boolean || v.type == VBType::Empty)
            ? uint16_t(n)
            : uint32_t(n);
    // The loop below writes no digit for zero, so zero is answered here.
    if (bits == 0) return "0";
    std::string out;
    while (bits) {
        // Digits come out lowest first and are therefore put in front. An Integer -1 has been cut
        // to 65535 and gives "FFFF" in base 16, while a Long -1 gives "FFFFFFFF".
        out.insert(out.begin(), "0123456789ABCDEF"[bits % unsigned(base)]);
        bits /= unsigned(base);
    }
    return out;
}

// Shared frame of the one-argument math functions: Null passes through, and a result that is not a
// number raises error 5, which is how Sqr(-1) fails. Because f is a plain function pointer, the
// lambdas given to it cannot capture anything.
VBValue Math(const VBValue& v, double (*f)(double), bool positive) {
    if (v.type == VBType::Null) return v;
    double d = ToDouble(v);
    if (positive && d <= 0) ThrowVB(5);
    double r = f(d);
    if (std::isnan(r)) ThrowVB(5);
    return VBValue::Dbl(r);
}

// Call checks the argument count against minArgs and maxArgs before run, so the functions read
// their first minArgs arguments without looking at the size. Lowering minArgs for an entry means
// adding such checks to its function.
struct Builtin {
    size_t minArgs;
    size_t maxArgs;
    std::function<VBValue(const Args&)> run;
};

// Built once, on first use, and constant afterwards, so the threads of several sites can read it
// together. Keys are in lower case and matched exactly, so names must arrive already folded.
const std::map<std::string, Builtin>& Table() {
    static const std::map<std::string, Builtin> table = {
        {"len",
         {1, 1,
          [](const Args& a) {
              if (a[0].type == VBType::Null) return VBValue::Null();
              return MakeLong(int64_t(ToString(a[0]).size()));
          }}},
        {"left",
         {2, 2,
          [](const Args& a) {
              if (a[0].type == VBType::Null) return VBValue::Null();
              int64_t n = NonNegative(a[1]);
              // substr cuts a count that is too large down to what is there, so Left("abc", 10)
              // gives "abc".
              return VBValue::Str(ToString(a[0]).substr(0, size_t(n)));
          }}},
        {"right",
         {2, 2,
          [](const Args& a) {
              if (a[0].type == VBType::Null) return VBValue::Null();
              std::string s = ToString(a[0]);
              size_t n = size_t(NonNegative(a[1]));
              // The comparison comes first because s.size() - n would wrap for an n larger than
              // the text.
              return VBValue::Str(n >= s.size() ? s : s.substr(s.size() - n));
          }}},
        {"mid",
         {2, 3,
          [](const Args& a) {
              if (a[0].type == VBType::Null) return VBValue::Null();
              std::string s = ToString(a[0]);
              int64_t start = ToLong(a[1]);
              if (start < 1) ThrowVB(5);
              // Without a length, npos takes everything up to the end. A negative length is
              // refused even when start lies past the end, because that case is answered only
              // afterwards. Mid("abcdef", 3, 2) gives "cd".
              size_t length = a.size() > 2 ? size_t(NonNegative(a[2])) : std::string::npos;
              if (size_t(start) > s.size()) return VBValue::Str("");
              return VBValue::Str(s.substr(size_t(start - 1), length));
          }}},
        {"instr", {2, 4, InStr}},
        {"instrrev", {2, 4, InStrRev}},
        {"lcase",
         {1, 1,
          [](const Args& a) {
              return a[0].type == VBType::Null ? a[0] : VBValue::Str(AsciiLower(ToString(a[0])));
          }}},
        {"ucase",
         {1, 1,
          [](const Args& a) {
              return a[0].type == VBType::Null ? a[0] : VBValue::Str(AsciiUpper(ToString(a[0])));
          }}},
        {"trim", {1, 1, [](const Args& a) { return Trim(a[0], true, true); }}},
        {"ltrim", {1, 1, [](const Args& a) { return Trim(a[0], true, false); }}},
        {"rtrim", {1, 1, [](const Args& a) { return Trim(a[0], false, true); }}},
        {"replace", {3, 6, Replace}},
        {"split", {1, 4, Split}},
        {"join", {1, 2, Join}},
        {"ubound", {1, 2, [](const Args& a) { return Bound(a, true); }}},
        {"lbound", {1, 2, [](const Args& a) { return Bound(a, false); }}},
        {"strcomp",
         {2, 3,
          [](const Args& a) {
              if (AnyNull(a, 2)) return VBValue::Null();
              return VBValue::Int(CompareText(ToString(a[0]), ToString(a[1]), TextCompare(a, 2)));
          }}},
        {"strreverse",
         {1, 1,
          [](const Args& a) {
              std::string s = ToString(a[0]);
              return VBValue::Str(std::string(s.rbegin(), s.rend()));
          }}},
        {"cstr", {1, 1, [](const Args& a) { return VBValue::Str(ToString(a[0])); }}},
        {"cint",
         {1, 1,
          [](const Args& a) {
              int64_t n = ToLong(a[0]);
              // The limits are those of a 16-bit Integer; a number outside them raises error 6
              // rather than becoming a Long.
              if (n < -32768 || n > 32767) ThrowVB(6);
              return VBValue::Int(n);
          }}},
        {"clng", {1, 1, [](const Args& a) { return MakeLong(ToLong(a[0])); }}},
        {"cdbl", {1, 1, [](const Args& a) { return VBValue::Dbl(ToDouble(a[0])); }}},
        {"csng", {1, 1, [](const Args& a) { return VBValue::Dbl(double(float(ToDouble(a[0])))); }}},
        {"cbyte",
         {1, 1,
          [](const Args& a) {
              int64_t n = ToLong(a[0]);
              if (n < 0 || n > 255) ThrowVB(6);
              return VBValue::Int(n);
          }}},
        {"cbool", {1, 1, [](const Args& a) { return VBValue::Bool(ToBoolean(a[0])); }}},
        {"isempty",
         {1, 1, [](const Args& a) { return VBValue::Bool(a[0].type == VBType::Empty); }}},
        {"isnull", {1, 1, [](const Args& a) { return VBValue::Bool(a[0].type == VBType::Null); }}},
        {"isarray",
         {1, 1, [](const Args& a) { return VBValue::Bool(a[0].type == VBType::Array); }}},
        {"isobject",
         {1, 1, [](const Args& a) { return VBValue::Bool(a[0].type == VBType::Object); }}},
        {"isnumeric",
         {1, 1,
          [](const Args& a) {
              double d;
              // Null is ruled out before the conversion is tried. Only the success flag counts;
              // the number put in d is not used.
              return VBValue::Bool(a[0].type != VBType::Null && ToDoubleChecked(a[0], d));
          }}},
        {"chr",
         {1, 1,
          [](const Args& a) {
              int64_t n = ToLong(a[0]);
              if (n < 0 || n > 255) ThrowVB(5);
              return VBValue::Str(std::string(1, char(n)));
          }}},
        {"asc",
         {1, 1,
          [](const Args& a) {
              std::string s = ToString(a[0]);
              if (s.empty()) ThrowVB(5);
              // Through unsigned char, a byte above 127 keeps its value where char is signed: 233
              // stays 233 instead of becoming -23.
              return VBValue::Int(static_cast<unsigned char>(s[0]));
          }}},
        {"now",
         {0, 0,
          [](const Args&) {
              std::tm tm = LocalNow();
              // Both parts come from one reading of the clock, so the date and time still belong
              // together when midnight passes during the call.
              return VBValue::Str(DateText(tm) + " " + TimeText(tm));
          }}},
        {"date", {0, 0, [](const Args&) { return VBValue::Str(DateText(LocalNow())); }}},
        {"time", {0, 0, [](const Args&) { return VBValue::Str(TimeText(LocalNow())); }}},
        {"timer",
         {0, 0,
          [](const Args&) {
              std::tm tm = LocalNow();
              // Seconds since local midnight, in whole seconds: 01:01:05 gives 3600 + 60 + 5 =
              // 3665.
              return VBValue::Dbl(tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec);
          }}},
        {"array",
         {0, kMaxArrayItems,
          [](const Args& a) {
              VBValue v;
              v.type = VBType::Array;
              v.array = MakeArray({int64_t(a.size()) - 1}, false);
              for (size_t i = 0; i < a.size(); ++i)
                  v.array->items[i] = CopyForStore(a[i]);
              return v;
          }}},
        {"abs",
         {1, 1,
          [](const Args& a) {
              if (a[0].type == VBType::Null) return a[0];
              VBValue n = ToNumeric(a[0]);
              if (n.type == VBType::Double) return VBValue::Dbl(std::fabs(n.number));
              // True counts as -1, so Abs(True) is 1.
              int64_t i = n.type == VBType::Boolean ? (n.boolean ? -1 : 0) : n.integer;
              VBValue r = VBValue::Int(i < 0 ? -i : i);
              // VBValue::Int may choose the Integer subtype for a small result, so a Long argument
              // gets its subtype back here.
              if (n.type == VBType::Long && r.type == VBType::Integer) r.type = VBType::Long;
              return r;
          }}},
        {"int", {1, 1, [](const Args& a) { return IntOrFix(a[0], true); }}},
        {"fix", {1, 1, [](const Args& a) { return IntOrFix(a[0], false); }}},
        {"round", {1, 2, RoundValue}},
        {"sgn",
         {1, 1,
          [](const Args& a) {
              double d = ToDouble(a[0]);
              return VBValue::Int(d < 0 ? -1 : d > 0 ? 1 : 0);
          }}},
        {"sqr",
         {1, 1,
          [](const Args& a) {
              return Math(
                  a[0], [](double d) { return std::sqrt(d); }, false);
          }}},
        {"exp",
         {1, 1,
          [](const Args& a) {
              return Math(
                  a[0], [](double d) { return std::exp(d); }, false);
          }}},
        {"log",
         {1, 1,
          [](const Args& a) {
              // The flag refuses zero and negative numbers beforehand. The logarithm of 0 is minus
              // infinity, which the test for NaN in Math would let through.
              return Math(
                  a[0], [](double d) { return std::log(d); }, true);
          }}},
        {"sin",
         {1, 1,
          [](const Args& a) {
              return Math(
                  a[0], [](double d) { return std::sin(d); }, false);
          }}},
        {"cos",
         {1, 1,
          [](const Args& a) {
              return Math(
                  a[0], [](double d) { return std::cos(d); }, false);
          }}},
        {"tan",
         {1, 1,
          [](const Args& a) {
              return Math(
                  a[0], [](double d) { return std::tan(d); }, false);
          }}},
        {"atn",
         {1, 1,
          [](const Args& a) {
              return Math(
                  a[0], [](double d) { return std::atan(d); }, false);
          }}},
        {"space",
         {1, 1,
          [](const Args& a) {
              size_t n = size_t(NonNegative(a[0]));
              // Tested before the text is built, so an oversized request fails without taking the
              // memory first.
              if (n > kMaxStringLength) ThrowVB(7);
              return VBValue::Str(std::string(n, ' '));
          }}},
        {"string",
         {2, 2,
          [](const Args& a) {
              size_t n = size_t(NonNegative(a[0]));
              if (n > kMaxStringLength) ThrowVB(7);
              char c;
              // A text gives its first character, any other value a character code cut to its low
              // eight bits: 321 becomes 65, "A". The subtype decides, so the text "65" repeats "6"
              // and the number 65 repeats "A".
              if (a[1].type == VBType::String) {
                  if (a[1].text.empty()) ThrowVB(5);
                  c = a[1].text[0];
              } else {
                  c = char(ToLong(a[1]) & 0xFF);
              }
              return VBValue::Str(std::string(n, c));
          }}},
        {"hex", {1, 1, [](const Args& a) { return VBValue::Str(Radix(a[0], 16)); }}},
        {"oct", {1, 1, [](const Args& a) { return VBValue::Str(Radix(a[0], 8)); }}},
        {"typename", {1, 1, [](const Args& a) { return VBValue::Str(TypeName(a[0])); }}},
        {"vartype",
         {1, 1,
          [](const Args& a) {
              // Every subtype a value can have needs an entry, since at() throws
              // std::out_of_range, not a script error, for one that is absent. The code for an
              // array is vbArray, 8192, plus 12, VBScript's code for Variant.
              static const std::map<VBType, int> codes = {
                  {VBType::Empty, 0},  {VBType::Null, 1},     {VBType::Integer, 2},
                  {VBType::Long, 3},   {VBType::Double, 5},   {VBType::String, 8},
                  {VBType::Object, 9}, {VBType::Boolean, 11}, {VBType::Array, 8204}};
              return VBValue::Int(codes.at(a[0].type));
          }}},
        // Scripts steer a crawl; they get no objects that reach the machine or the network.
        {"createobject", {1, 2, [](const Args& a) -> VBValue { ThrowVB(429, ToString(a[0])); }}},
        {"getobject",
         {0, 2, [](const Args& a) -> VBValue { ThrowVB(429, a.empty() ? "" : ToString(a[0])); }}},
    };
    return table;
}

// Functions of the language left out on purpose: they evaluate code, talk to
// the user or need the Date subtype.
const std::set<std::string> kUnsupported = {"eval",
                                            "execute",
                                            "executeglobal",
                                            "getref",
                                            "msgbox",
                                            "inputbox",
                                            "loadpicture",
                                            "rgb",
                                            "rnd",
                                            "cdate",
                                            "ccur",
                                            "isdate",
                                            "dateadd",
                                            "datediff",
                                            "datepart",
                                            "dateserial",
                                            "datevalue",
                                            "timeserial",
                                            "timevalue",
                                            "year",
                                            "month",
                                            "day",
                                            "hour",
                                            "minute",
                                            "second",
                                            "weekday",
                                            "monthname",
                                            "weekdayname",
                                            "formatnumber",
                                            "formatcurrency",
                                            "formatpercent",
                                            "formatdatetime",
                                            "filter",
                                            "escape",
                                            "unescape",
                                            "setlocale",
                                            "getlocale",
                                            "scriptengine",
                                            "scriptenginemajorversion",
                                            "scriptengineminorversion",
                                            "scriptenginebuildversion"};

} // namespace

// Expects the name in lower case, as the table's keys are. When the name is unknown, out is left
// as it was.
bool VBScriptBuiltins::Constant(const std::string& name, VBValue& out) {
    static const std::map<std::string, VBValue> constants = {
        {"vbcrlf", VBValue::Str("\r\n")},
        {"vbnewline", VBValue::Str("\r\n")},
        {"vbcr", VBValue::Str("\r")},
        {"vblf", VBValue::Str("\n")},
        {"vbtab", VBValue::Str("\t")},
        {"vbnullstring", VBValue::Str("")},
        {"vbnullchar", VBValue::Str(std::string(1, '\0'))},
        {"vbbinarycompare", VBValue::Int(0)},
        {"vbtextcompare", VBValue::Int(1)},
        {"vbtrue", VBValue::Int(-1)},
        {"vbfalse", VBValue::Int(0)},
        {"vbempty", VBValue::Int(0)},
        {"vbnull", VBValue::Int(1)},
        {"vbinteger", VBValue::Int(2)},
        {"vblong", VBValue::Int(3)},
        {"vbdouble", VBValue::Int(5)},
        {"vbstring", VBValue::Int(8)},
        {"vbobject", VBValue::Int(9)},
        {"vbboolean", VBValue::Int(11)},
        {"vbarray", VBValue::Int(8192)}};
    auto it = constants.find(name);
    if (it == constants.end()) return false;
    out = it->second;
    return true;
}

bool VBScriptBuiltins::IsFunction(const std::string& name) {
    // Unsupported names count as functions too, so that a caller asking here first goes on to Call
    // and gets its message naming the function.
    return Table().count(name) || kUnsupported.count(name);
}

VBValue VBScriptBuiltins::Call(const std::string& name, const std::string& display,
                               const std::vector<VBValue>& args) {
    if (kUnsupported.count(name)) Refuse(5, "'" + display + "' is not supported in these scripts");
    // at() throws std::out_of_range, not a script error, for a name in neither list, so callers
    // must have had a yes from IsFunction for this name.
    const Builtin& b = Table().at(name);
    if (args.size() < b.minArgs || args.size() > b.maxArgs) ThrowVB(450, display);
    return b.run(args);
}
