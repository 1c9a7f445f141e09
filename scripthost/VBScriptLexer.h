// VBScriptLexer: splits script text into tokens, folding comments and line continuations away.
#pragma once

#include "VBScriptValue.h"

#include <string>
#include <vector>

struct VBToken {
    enum Kind { Ident, Number, String, Symbol, EndOfStatement, EndOfFile };
    Kind kind = EndOfFile;
    std::string text;  // as written (symbols: the operator)
    std::string lower; // identifiers folded to lower case
    VBValue value;     // numbers and strings
    int line = 0;
    bool colon = false; // EndOfStatement written as ':' rather than a line break
};

// A syntax error; the parser and lexer report them the same way.
struct VBSyntaxError {
    std::string message;
    int line = 0;
};

class VBScriptLexer {
public:
    // False with error set when the text holds a token VBScript does not allow.
    static bool Tokenize(const std::string& text, std::vector<VBToken>& tokens,
                         VBSyntaxError& error);
};
