// Recordset: one named result set of a query, every column bound as text.
#pragma once

#include "ORVODBCExport.h"
#include "core/List.h"
#include "core/String.h"

class Database;

class ORVODBC_API Recordset : public NamedNode {
public:
    Recordset(const char* name, Database* owner);
    ~Recordset() override;

    bool Open(const char* statementText);
    void Close();
    bool IsOpen() const { return open; }
    bool BindColumns();

    // 0 a row, -1 the end of the data, 1 an error.
    int MoveNext();
    // The row text; the result is its length before the final comma was
    // removed.
    long GetData(String& row) const;
    void GetColumnNames(String& names) const;

    Database* database = nullptr;
    void* statement = nullptr; // SQLHSTMT
    bool open = false;
    bool endOfData = false;
    bool withNames = true;
    List columns; // of ColumnInfo, in column order
    long boundCount = 0;
};
