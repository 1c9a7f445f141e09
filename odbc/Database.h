// Database: one named connection to an ODBC data source and the recordsets open on it.
#pragma once

#include "ORVODBCExport.h"
#include "core/List.h"
#include "core/String.h"

class Recordset;

class ORVODBC_API Database : public NamedNode {
public:
    explicit Database(const char* name);
    ~Database() override;

    // The driver manager owns data sources, accounts and drivers: only the
    // name is passed, with an empty user name and password.
    bool Connect(const char* dataSourceName);
    void Disconnect();
    bool IsOpen() const { return open; }

    bool Execute(const char* statementText);

    // Recordset names are case-sensitive and unique among the open ones.
    bool OpenRecordset(const char* name, const char* statementText);
    bool CloseRecordset(const char* name);
    Recordset* FindRecordset(const char* name) const;

    // 0 a row, -1 the end of the data, 1 an error or no such recordset. The
    // row text is cut to size - 1 bytes and always terminated; on anything
    // but a row the buffer is left empty.
    int MoveNext(const char* name, char* buffer, int size);
    // The column-name text, cut and terminated as MoveNext's rows.
    bool GetColumnNames(const char* name, char* buffer, int size);

    // Reads the last error of the given statement (null: of the connection,
    // or of the environment before there is one) into the error fields and
    // lastError; gives the ODBC result of that query.
    short GetSQLError(void* statementHandle);

    void* environment = nullptr; // SQLHENV
    void* connection = nullptr;  // SQLHDBC
    void* statement = nullptr;   // SQLHSTMT of Execute

    long nativeError = 0;
    char sqlState[6] = {};
    String errorMessage;
    String lastError; // "native: state, message"

    List recordsets; // of Recordset, in opening order
    bool open = false;
};
