// VBScriptLexer: tokens with their line numbers, so every later error can name its line.
#include "VBScriptLexer.h"

namespace {

// These tests are plain ASCII ranges, so the locale plays no part. A byte outside ASCII is never a
// letter and can stand only inside a string or a comment; elsewhere Tokenize rejects it as an
// invalid character.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "&H1F" or "&O17" rather than the '&' operator.
bool IsRadixPrefix(const std::string& text, size_t i) {
    // The prefix needs two more characters, a radix letter and one digit of that radix. "&H" at
    // the end of the text and "&O8" therefore stay the '&' operator, while "a&HA" reads as a name
    // followed by the number 10, not as a concatenation.
    if (i + 2 >= text.size()) return false;
    char r = text[i + 1], d = text[i + 2];
    if (r == 'h' || r == 'H') return IsHexDigit(d);
    if (r == 'o' || r == 'O') return d >= '0' && d <= '7';
    return false;
}

bool Fail(VBSyntaxError& error, int line, const std::string& message) {
    error.message = message;
    error.line = line;
    return false;
}

} // namespace

// Makes one pass with i as the cursor; each branch consumes its characters and usually pushes one
// token. Newlines are tokens because they end statements, whereas comments and continuations leave
// none. The first bad character stops the scan, with the tokens read so far still in the list. On
// success the list ends with EndOfStatement and EndOfFile, even for empty text, and the parser's
// lookahead relies on that.
bool VBScriptLexer::Tokenize(const std::string& text, std::vector<VBToken>& tokens,
                             VBSyntaxError& error) {
    tokens.clear();
    int line = 1;
    size_t i = 0, n = text.size();
    auto atStatementStart = [&] {
        return tokens.empty() || tokens.back().kind == VBToken::EndOfStatement;
    };
    auto endStatement = [&](bool colon) {
        VBToken t;
        t.kind = VBToken::EndOfStatement;
        t.text = colon ? ":" : "\n";
        t.line = line;
        t.colon = colon;
        tokens.push_back(t);
    };
    auto skipToLineEnd = [&] {
        while (i < n && text[i] != '\n' && text[i] != '\r')
            ++i;
    };
    while (i < n) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '\r' || c == '\n') {
            endStatement(false);
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            ++i;
            ++line;
        } else if (c == ':') {
            endStatement(true);
            ++i;
        } else if (c == '\'') {
            // Stops in front of the line break, so the next round still emits the EndOfStatement
            // that closes a statement with a trailing comment.
            skipToLineEnd();
        } else if (c == '_') {
            // A line continuation: the underscore must end its line.
            size_t j = i + 1;
            // An underscore inside a name never gets here, because the identifier branch takes it:
            // "a_b" is one token. Only blanks may follow a continuation. The break is then skipped
            // without an EndOfStatement, but line still advances, so later errors name the
            // physical line.
            while (j < n && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            if (j < n && text[j] != '\r' && text[j] != '\n')
                return Fail(error, line, "Invalid character '_'");
            if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ++j;
            i = j + 1;
            ++line;
        } else if (IsLetter(c)) {
            size_t start = i;
            while (i < n && (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '_'))
                ++i;
            VBToken t;
            t.kind = VBToken::Ident;
            t.text = text.substr(start, i - start);
            t.lower = AsciiLower(t.text);
            t.line = line;
            if (t.lower == "rem" && atStatementStart()) {
                skipToLineEnd();
                continue;
            }
            tokens.push_back(t);
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text[i + 1]) &&
                                  (tokens.empty() || tokens.back().kind != VBToken::Ident))) {
            // A leading dot starts a number unless the previous token is an identifier, where it
            // is the member operator: "= .5" gives 0.5, while "x.5" gives x, '.' and 5.
            size_t start = i;
            bool isDouble = false;
            while (i < n && IsDigit(text[i]))
                ++i;
            if (i < n && text[i] == '.') {
                isDouble = true;
                ++i;
                while (i < n && IsDigit(text[i]))
                    ++i;
            }
            if (i < n && (text[i] == 'e' || text[i] == 'E')) {
                // The exponent is taken only when a digit follows it. "2e3" becomes the Double
                // 2000; in "1e+" the scan stops at the 'e', and the check for a letter right after
                // the number then reports it.
                size_t j = i + 1;
                if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
                if (j < n && IsDigit(text[j])) {
                    isDouble = true;
                    i = j;
                    while (i < n && IsDigit(text[i]))
                        ++i;
                }
            }
            VBToken t;
            t.kind = VBToken::Number;
            t.text = text.substr(start, i - start);
            t.line = line;
            double d = 0;
            if (!ParseNumber(t.text, d))
                return Fail(error, line, "Invalid number '" + t.text + "'");
            // Whole numbers up to 2147483647 become Int; 2147483648, or anything written with a
            // dot or an exponent such as "3.0", becomes a Double.
            t.value = (isDouble || d > 2147483647.0) ? VBValue::Dbl(d) : VBValue::Int(int64_t(d));
            if (i < n && (IsLetter(text[i]) || text[i] == '_'))
                return Fail(error, line, "Expected end of statement after '" + t.text + "'");
            tokens.push_back(t);
        } else if (c == '&' && IsRadixPrefix(text, i)) {
            bool hex = text[i + 1] == 'h' || text[i + 1] == 'H';
            size_t start = i;
            i += 2;
            uint64_t value = 0;
            while (i < n) {
                char d = text[i];
                int digit = IsDigit(d)                    ? d - '0'
                            : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                            : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                          : -1;
                if (digit < 0 || digit >= (hex ? 16 : 8)) break;
                value = value * (hex ? 16 : 8) + uint64_t(digit);
                // Testing after each digit keeps value below 2^32 before the next multiplication,
                // so the 64-bit accumulator cannot wrap however many digits follow. &HFFFFFFFF
                // passes and &H100000000 fails.
                if (value > 0xFFFFFFFFull) return Fail(error, line, "Overflow in number");
                ++i;
            }
            if (i < n && text[i] == '&') ++i;
            VBToken t;
            t.kind = VBToken::Number;
            t.text = text.substr(start, i - start);
            t.line = line;
            // Up to four hex digits make an Integer, so &HFFFF is -1, as in VBScript.
            t.value = value <= 0xFFFF ? VBValue::Int(int16_t(uint16_t(value)))
                                      : VBValue::Int(int32_t(uint32_t(value)));
            tokens.push_back(t);
        } else if (c == '"') {
            std::string s;
            ++i;
            for (;;) {
                if (i >= n || text[i] == '\n' || text[i] == '\r')
                    return Fail(error, line, "Unterminated string constant");
                // A doubled quote is one quote character and the string goes on; a single one
                // closes it. The source "a""b" therefore yields a"b.
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        s += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += text[i++];
            }
            VBToken t;
            t.kind = VBToken::String;
            t.text = s;
            t.value = VBValue::Str(s);
            t.line = line;
            tokens.push_back(t);
        } else if (c == '#') {
            return Fail(error, line, "Date literals ('#...#') are not supported");
        } else if (c == '[') {
            return Fail(error, line, "Bracketed identifiers ('[...]') are not supported");
        } else {
            static const char* const kTwo[] = {"<=", ">=", "<>"};
            VBToken t;
            t.kind = VBToken::Symbol;
            t.line = line;
            // Two-character operators are tried first, otherwise "<=" would split into '<' and
            // '='. At the last character compare sees just one character and cannot match.
            for (const char* two : kTwo)
                if (text.compare(i, 2, two) == 0) t.text = two;
            if (t.text.empty()) {
                if (std::string("&+-*/\\^=<>(),.").find(c) == std::string::npos)
                    return Fail(error, line, std::string("Invalid character '") + c + "'");
                t.text = std::string(1, c);
            }
            i += t.text.size();
            tokens.push_back(t);
        }
    }
    // Closes the last statement when the text does not end in a line break, so the parser needs no
    // special case for it.
    endStatement(false);
    VBToken end;
    end.kind = VBToken::EndOfFile;
    end.line = line;
    tokens.push_back(end);
    return true;
}
