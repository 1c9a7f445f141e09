// ColumnInfo: one described result column and the text buffer it is bound to.
#pragma once

#include "ORVODBCExport.h"
#include "core/List.h"
#include "core/String.h"

class ORVODBC_API ColumnInfo : public NamedNode {
public:
    ColumnInfo(const char* name, unsigned short number);
    ~ColumnInfo() override;

    // A zero-filled buffer of length bytes for the driver, plus one NUL of
    // our own that the driver is never told about, so the value stays
    // terminated whatever the driver writes.
    bool AllocateBuffer(long length);
    void FreeBuffer();

    // The value of the last fetch; a NULL value is empty, not what the
    // buffer still holds from an earlier row.
    const char* GetValue() const;

    unsigned short number = 0; // from 1
    short sqlType = 0;
    bool described = false; // set when the driver's description filled it
    unsigned long columnSize = 0;
    short decimalDigits = 0;
    short nullable = 0;
    bool bound = false;
    char* buffer = nullptr;
    long bufferLength = 0;
    long indicator = 0; // length or NULL marker, written by the driver on each fetch
};
