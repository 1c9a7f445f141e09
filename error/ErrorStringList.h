// ErrorStringList: the message table read from an error file, in file order.
#pragma once

#include "ORVErrorExport.h"
#include "core/List.h"

class ORVERROR_API ErrorStringList : public List {
public:
    static constexpr unsigned long kErrNullFileName = 0x60509101UL;
    static constexpr unsigned long kErrOpenFailed = 0x20109102UL;
    static constexpr unsigned long kErrReadFailed = 0x20209103UL;
    static constexpr unsigned long kErrNoMemory = 0x10209104UL;
    // Longest line of an error file; longer lines are cut to this length.
    static constexpr long kLineSize = 256;

    ErrorStringList() = default;
    ~ErrorStringList();

    // 0 on success, else one of the codes above. Entries read before a
    // failure stay in the table.
    unsigned long LoadErrorFile(const char* fileName, bool append);
    const char* FindErrorString(unsigned long code) const;
    void FreeErrorStrings();
};
