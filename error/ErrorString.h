// ErrorString: one entry of a message table, a code and the text shown for it.
#pragma once

#include "ORVErrorExport.h"
#include "core/List.h"
#include "core/String.h"

class ORVERROR_API ErrorString : public Node {
public:
    explicit ErrorString(unsigned long code = 0, const char* text = nullptr);
    ~ErrorString() override;

    unsigned long code;
    String text;
};
