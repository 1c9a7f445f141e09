// ColumnInfo: the owned value buffer and how a fetched value reads as text.
#include "odbc/ColumnInfo.h"

#include <sql.h>

#include <new>
#include <type_traits>

// The indicator word is handed to the driver as an SQLLEN.
static_assert(std::is_same_v<SQLLEN, long>);

ColumnInfo::ColumnInfo(const char* text, unsigned short columnNumber)
    : NamedNode(text), number(columnNumber), described(true) {}

ColumnInfo::~ColumnInfo() {
    FreeBuffer();
}

bool ColumnInfo::AllocateBuffer(long length) {
    FreeBuffer();
    if (length < 1) return false;
    buffer = new (std::nothrow) char[length + 1]();
    if (!buffer) return false;
    bufferLength = length;
    return true;
}

void ColumnInfo::FreeBuffer() {
    delete[] buffer;
    buffer = nullptr;
    bufferLength = 0;
}

const char* ColumnInfo::GetValue() const {
    if (!buffer || indicator == SQL_NULL_DATA) return "";
    return buffer;
}
