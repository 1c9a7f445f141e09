// Recordset: executing a query, describing and binding its columns, fetching rows as text.
#include "odbc/Recordset.h"

#include "odbc/ColumnInfo.h"
#include "odbc/Database.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>

namespace {

// A driver gives SQL_SUCCESS_WITH_INFO when a call worked but left a warning, such as cut text, so
// both results count as success.
bool Succeeded(SQLRETURN result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

// "yyyy-mm-dd hh:mm:ss.fff" without its NUL; the floor for timestamps, whose
// reported size some drivers give without the fraction.
constexpr long kTimestampBuffer = 23;

// Long and binary columns (negative types other than bit) could be of any
// size, so they are described but left unbound.
bool IsBindable(short sqlType) {
    // SQL_BIT is itself negative, so the sign test alone would leave it out.
    return sqlType >= 0 || sqlType == SQL_BIT;
}

// The ODBC 2 and ODBC 3 numbers of the timestamp type.
bool IsTimestamp(short sqlType) {
    return sqlType == SQL_TIMESTAMP || sqlType == SQL_TYPE_TIMESTAMP;
}

// Replaces whatever the text held, so one String can serve row after row; a count of 3 starts it
// as "3 ".
void AppendCount(String& text, long count) {
    char number[32];
    std::snprintf(number, sizeof number, "%ld ", count);
    text = number;
}

// Drops the trailing comma of a list; gives the length it had.
long DropFinalComma(String& text) {
    // With no bound column the text is just "0 ", which ends in a space, so nothing is dropped.
    long length = text.GetLength();
    if (length > 0 && text.GetAt(length - 1) == ',') text.SetAt(length - 1, '\0');
    return length;
}

} // namespace

Recordset::Recordset(const char* text, Database* owner) : NamedNode(text), database(owner) {}

// The body runs before the columns member is destroyed, so the statement is freed while the
// buffers bound to it still exist.
Recordset::~Recordset() {
    Close();
}

bool Recordset::Open(const char* statementText) {
    if (!database || !database->IsOpen() || !statementText) return false;
    // The old statement goes before its columns, because its bindings point into their buffers.
    if (open) Close();
    columns.Empty();
    boundCount = 0;

    // The handle stays local until the query has run, so a failed Open leaves the statement member
    // null.
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, database->connection, &handle))) {
        database->GetSQLError(nullptr);
        return false;
    }
    SQLRETURN result = SQLExecDirect(
        handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statementText)), SQL_NTS);
    if (!Succeeded(result)) {
        // The error text belongs to the statement handle and must be read before the handle is
        // freed.
        database->GetSQLError(handle);
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        return false;
    }
    statement = handle;
    open = true;
    endOfData = false;
    return BindColumns();
}

// Leaves columns and boundCount as they are; Open resets them. A second call finds a null
// statement and frees nothing.
void Recordset::Close() {
    if (statement) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        statement = nullptr;
    }
    open = false;
}

// Adds to columns and boundCount without clearing them, so it relies on Open having emptied both.
// A column that cannot be described or bound does not make it fail; only a failed column count or
// a missing statement does.
bool Recordset::BindColumns() {
    if (!statement) return false;
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(statement, &count))) {
        database->GetSQLError(statement);
        return false;
    }
    // ODBC numbers result columns from 1; number 0 is the bookmark column.
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
        SQLCHAR name[257] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN result = SQLDescribeCol(statement, number, name, sizeof name - 1, &nameLength,
                                          &sqlType, &size, &digits, &nullable);
        if (!Succeeded(result)) {
            // A column we cannot describe is still listed, so the numbering holds.
            database->GetSQLError(statement);
            name[0] = '\0';
        }
        auto* column = new ColumnInfo(reinterpret_cast<const char*>(name), number);
        column->sqlType = sqlType;
        column->columnSize = size;
        column->decimalDigits = digits;
        column->nullable = nullable;
        columns.AddTail(column);

        if (!Succeeded(result) || !IsBindable(sqlType)) continue;
        // One byte more than the reported size, for the NUL: VARCHAR(20) asks for 21.
        long length = static_cast<long>(size) + 1;
        if (IsTimestamp(sqlType) && length < kTimestampBuffer) length = kTimestampBuffer;
        if (!column->AllocateBuffer(length)) continue;
        // The driver keeps these addresses and writes to them on each SQLFetch, so the ColumnInfo
        // and its buffer must stay in place as long as the statement can fetch.
        result = SQLBindCol(statement, number, SQL_C_CHAR, column->buffer, column->bufferLength,
                            &column->indicator);
        if (!Succeeded(result)) {
            database->GetSQLError(statement);
            column->FreeBuffer();
            continue;
        }
        column->bound = true;
        ++boundCount;
    }
    return true;
}

// Fetching fills the bound column buffers as a side effect; GetData then turns them into text.
int Recordset::MoveNext() {
    if (!database || !database->IsOpen() || !open) return 1;
    if (endOfData) return -1;
    SQLRETURN result = SQLFetch(statement);
    if (Succeeded(result)) return 0;
    if (result == SQL_NO_DATA) {
        // Remembered so that later calls answer -1 without fetching again from a finished cursor.
        endOfData = true;
        return -1;
    }
    database->GetSQLError(statement);
    return 1;
}

// Reads the values left by the last fetch, so it belongs after a MoveNext that gave 0. Values are
// not escaped: a comma or bracket inside one appears as it is.
long Recordset::GetData(String& row) const {
    AppendCount(row, boundCount);
    for (Node* node = columns.head; node; node = node->next) {
        auto* column = static_cast<ColumnInfo*>(node);
        if (!column->bound) continue;
        row += "[";
        if (withNames) {
            row += column->GetName();
            row += "=";
        }
        row += column->GetValue();
        row += "],";
    }
    return DropFinalComma(row);
}

// Uses only the column descriptions, so it works before the first fetch. Names match GetData's
// order because both skip unbound columns.
void Recordset::GetColumnNames(String& names) const {
    AppendCount(names, boundCount);
    for (Node* node = columns.head; node; node = node->next) {
        auto* column = static_cast<ColumnInfo*>(node);
        if (!column->bound) continue;
        names += "[";
        names += column->GetName();
        names += "],";
    }
    DropFinalComma(names);
}
