// VBScriptParser: turns tokens into a program, refusing constructs outside the supported subset.
#pragma once

#include "VBScriptAst.h"
#include "VBScriptLexer.h"

#include <string>

class VBScriptParser {
public:
    // False with error set (message and line) when the text is not valid VBScript
    // or uses a construct this interpreter does not offer.
    static bool Parse(const std::string& text, VBProgram& program, VBSyntaxError& error);
};
