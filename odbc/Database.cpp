// Database: connecting, direct execution, the recordset registry and ODBC error texts.
#include "odbc/Database.h"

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
    if (!dataSourceName) return false;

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
    result = SQLConnect(dbc, Text(dataSourceName), SQL_NTS, Text(""), SQL_NTS, Text(""), SQL_NTS);
    if (!Succeeded(result)) {
        GetSQLError(nullptr);
        Disconnect();
        return false;
    }
    open = true;
    return true;
}

void Database::Disconnect() {
    recordsets.Empty();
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
