// Database: one named connection to an ODBC data source and the recordsets open on it.
#pragma once

#include "ORVODBCExport.h"
#include "core/List.h"
#include "core/String.h"

#include <string>
#include <string_view>

class Recordset;

// The SQL types a table definition asks the data source to name, by their ODBC numbers.
enum class ColumnType : short {
    kBigInt = -5,   // SQL_BIGINT
    kLongText = -1, // SQL_LONGVARCHAR
};

class ORVODBC_API Database : public NamedNode {
public:
    explicit Database(const char* name);
    ~Database() override;

    // The driver manager owns data sources, accounts and drivers: only the
    // name is passed, with an empty user name and password.
    bool Connect(const char* dataSourceName);
    // Connects with a whole connection string ("Driver=...;Server=...;..." or "DSN=name;..."),
    // the driver never prompting. A string that does not parse reaches no driver, and the value
    // of a password in it never shows in the error fields.
    bool DriverConnect(std::string_view connectionString);
    void Disconnect();
    bool IsOpen() const { return open; }

    bool Execute(const char* statementText);

    // A transaction holds every statement from here until Commit or Rollback ends it;
    // outside one each statement commits itself. Disconnecting rolls an open one back.
    bool BeginTransaction();
    bool Commit();
    bool Rollback();
    bool InTransaction() const { return transaction; }

    // The data source's own name of an SQL type, for table definitions that every database
    // reads; false when it has none.
    bool TypeName(ColumnType type, std::string& name);
    // Whether the data source has a table of that name; false when it cannot say.
    bool TableExists(std::string_view table, bool& exists);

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
    // Counts the connections made, so a statement knows whether its handle is still alive.
    unsigned long connectionNumber = 0;

private:
    // The environment and connection handles, before connecting.
    bool Allocate();
    bool EndTransaction(short completion);
    bool transaction = false;
};
