// Database: connecting, direct execution, the recordset registry and ODBC error texts.
#include "odbc/Database.h"

#include "core/Ascii.h"
#include "odbc/ConnectionString.h"
#include "odbc/Recordset.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

bool Succeeded(SQLRETURN result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

SQLCHAR* Text(const char* text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
}

// Copies text into a caller's buffer of size bytes, cutting it so that the
// NUL always fits.
void CopyOut(const char* text, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

} // namespace

Database::Database(const char* text) : NamedNode(text) {}

Database::~Database() {
    Disconnect();
}

bool Database::Connect(const char* dataSourceName) {
    if (open || environment || connection) Disconnect();
    if (!dataSourceName || !Allocate()) return false;
    SQLRETURN result = SQLConnect(static_cast<SQLHDBC>(connection), Text(dataSourceName), SQL_NTS,
                                  Text(""), SQL_NTS, Text(""), SQL_NTS);
    if (!Succeeded(result)) {
        GetSQLError(nullptr);
        Disconnect();
        return false;
    }
    open = true;
    return true;
}

bool Database::DriverConnect(std::string_view connectionString) {
    if (open || environment || connection) Disconnect();
    std::vector<ConnectionAttribute> attributes;
    if (!ParseConnectionString(connectionString, attributes) || attributes.empty()) {
        nativeError = 0;
        std::memcpy(sqlState, "HY000", sizeof sqlState);
        errorMessage = "The connection string does not parse";
        lastError = "0: HY000, The connection string does not parse";
        return false;
    }
    if (!Allocate()) return false;
    const std::string text(connectionString);
    SQLSMALLINT written = 0;
    SQLRETURN result =
        SQLDriverConnect(static_cast<SQLHDBC>(connection), nullptr, Text(text.c_str()),
                         static_cast<SQLSMALLINT>(std::min<size_t>(text.size(), 32767)), nullptr, 0,
                         &written, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(result)) {
        GetSQLError(nullptr);
        errorMessage = HideSecrets(errorMessage.GetString(), text).c_str();
        lastError = HideSecrets(lastError.GetString(), text).c_str();
        Disconnect();
        return false;
    }
    open = true;
    return true;
}

bool Database::Allocate() {
    SQLHENV env = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
    environment = env;
    SQLRETURN result =
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (Succeeded(result)) result = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (!Succeeded(result)) {
        GetSQLError(nullptr);
        Disconnect();
        return false;
    }
    connection = dbc;
    ++connectionNumber;
    return true;
}

void Database::Disconnect() {
    recordsets.Empty();
    // A connection with a transaction open refuses to close: what it did is not kept.
    if (transaction) Rollback();
    if (statement) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        statement = nullptr;
    }
    if (connection) {
        if (open) SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        connection = nullptr;
    }
    if (environment) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
        environment = nullptr;
    }
    open = false;
}

bool Database::Execute(const char* statementText) {
    if (!open || !statementText) return false;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle))) {
        GetSQLError(nullptr);
        return false;
    }
    statement = handle;
    SQLRETURN result = SQLExecDirect(handle, Text(statementText), SQL_NTS);
    // No data is how an update or delete that matched no rows answers.
    bool done = Succeeded(result) || result == SQL_NO_DATA;
    if (!done) GetSQLError(handle);
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
    statement = nullptr;
    return done;
}

bool Database::BeginTransaction() {
    if (!open || transaction) return false;
    SQLRETURN result = SQLSetConnectAttr(static_cast<SQLHDBC>(connection), SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!Succeeded(result)) {
        GetSQLError(nullptr);
        return false;
    }
    transaction = true;
    return true;
}

bool Database::Commit() {
    return EndTransaction(SQL_COMMIT);
}

bool Database::Rollback() {
    return EndTransaction(SQL_ROLLBACK);
}

bool Database::EndTransaction(short completion) {
    if (!open || !transaction) return false;
    auto* dbc = static_cast<SQLHDBC>(connection);
    const bool ended = Succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc, completion));
    if (!ended) GetSQLError(nullptr);
    // A commit that failed leaves the transaction open for a rollback; either way statements
    // commit themselves again once it is over.
    if (ended || completion == SQL_ROLLBACK) {
        transaction = false;
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                          0);
    }
    return ended;
}

namespace {

// Column 'number' of the current row as text; false for NULL or a failure.
bool ColumnText(SQLHSTMT handle, SQLUSMALLINT number, std::string& text) {
    char buffer[512];
    SQLLEN indicator = 0;
    if (!Succeeded(SQLGetData(handle, number, SQL_C_CHAR, buffer, sizeof buffer, &indicator)) ||
        indicator == SQL_NULL_DATA)
        return false;
    text = buffer;
    return true;
}

} // namespace

static_assert(static_cast<short>(ColumnType::kBigInt) == SQL_BIGINT &&
              static_cast<short>(ColumnType::kLongText) == SQL_LONGVARCHAR);

bool Database::TypeName(ColumnType type, std::string& name) {
    if (!open) return false;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle))) {
        GetSQLError(nullptr);
        return false;
    }
    bool found = false;
    if (!Succeeded(SQLGetTypeInfo(handle, static_cast<SQLSMALLINT>(type))))
        GetSQLError(handle);
    else if (Succeeded(SQLFetch(handle)))
        found = ColumnText(handle, 1, name) && !name.empty();
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
    return found;
}

bool Database::TableExists(std::string_view table, bool& exists) {
    exists = false;
    if (!open) return false;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle))) {
        GetSQLError(nullptr);
        return false;
    }
    // The name is a pattern to the driver ("_" matches any character): the rows it gives are
    // compared with the name itself.
    const std::string name(table);
    SQLRETURN result = SQLTables(handle, nullptr, 0, nullptr, 0, Text(name.c_str()), SQL_NTS,
                                 Text("TABLE"), SQL_NTS);
    if (!Succeeded(result)) {
        GetSQLError(handle);
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        return false;
    }
    std::string found;
    while (!exists && Succeeded(SQLFetch(handle)))
        exists =
            ColumnText(handle, 3, found) && AsciiCompareNoCase(found.c_str(), name.c_str()) == 0;
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
    return true;
}

bool Database::OpenRecordset(const char* name, const char* statementText) {
    if (!name || FindRecordset(name)) return false;
    auto* recordset = new (std::nothrow) Recordset(name, this);
    if (!recordset) return false;
    if (!recordset->Open(statementText)) {
        delete recordset;
        return false;
    }
    recordsets.AddTail(recordset);
    return true;
}

bool Database::CloseRecordset(const char* name) {
    Recordset* recordset = FindRecordset(name);
    if (!recordset) return false;
    recordsets.RemoveNode(recordset, 1);
    return true;
}

Recordset* Database::FindRecordset(const char* name) const {
    if (!name) return nullptr;
    return static_cast<Recordset*>(recordsets.FindNode(name, 1, 0));
}

int Database::MoveNext(const char* name, char* buffer, int size) {
    CopyOut("", buffer, size);
    Recordset* recordset = FindRecordset(name);
    if (!recordset) return 1;
    int result = recordset->MoveNext();
    if (result == 0) {
        String row;
        recordset->GetData(row);
        CopyOut(row.GetString(), buffer, size);
    }
    return result;
}

bool Database::GetColumnNames(const char* name, char* buffer, int size) {
    CopyOut("", buffer, size);
    Recordset* recordset = FindRecordset(name);
    if (!recordset || !recordset->IsOpen()) return false;
    String names;
    recordset->GetColumnNames(names);
    CopyOut(names.GetString(), buffer, size);
    return true;
}

short Database::GetSQLError(void* statementHandle) {
    SQLSMALLINT handleType = SQL_HANDLE_STMT;
    SQLHANDLE handle = statementHandle;
    if (!handle) {
        handleType = connection ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
        handle = connection ? connection : environment;
    }
    nativeError = 0;
    sqlState[0] = '\0';
    errorMessage = "";
    lastError = "";
    if (!handle) return SQL_INVALID_HANDLE;

    // Drivers' messages have no fixed bound: ask again with the length the
    // first answer reports when it did not fit.
    std::vector<SQLCHAR> message(512);
    SQLINTEGER native = 0;
    SQLCHAR state[6] = {};
    SQLSMALLINT length = 0;
    SQLRETURN result;
    constexpr size_t kLongest = 32767; // the buffer length is a small int
    for (;;) {
        result = SQLGetDiagRec(handleType, handle, 1, state, &native, message.data(),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        if (result != SQL_SUCCESS_WITH_INFO || static_cast<size_t>(length) < message.size() ||
            message.size() == kLongest)
            break;
        message.resize(std::min(static_cast<size_t>(length) + 1, kLongest));
    }
    if (!Succeeded(result)) return result;

    nativeError = native;
    std::memcpy(sqlState, state, sizeof sqlState);
    sqlState[5] = '\0';
    errorMessage = reinterpret_cast<const char*>(message.data());
    std::vector<char> text(std::strlen(sqlState) + errorMessage.GetLength() + 32);
    std::snprintf(text.data(), text.size(), "%ld: %s, %s", nativeError, sqlState,
                  errorMessage.GetString());
    lastError = text.data();
    return result;
}
