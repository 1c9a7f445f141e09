// ErrorString: one entry of a message table, a code and the text shown for it.
#include "error/ErrorString.h"

// A missing text becomes the empty text, so lookups never hand out a null buffer.
ErrorString::ErrorString(unsigned long code, const char* text)
    : code(code), text(text != nullptr ? text : "") {}

ErrorString::~ErrorString() = default;
