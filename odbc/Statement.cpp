// Statement: preparing, binding parameters at execution, and reading columns in pieces.
#include "odbc/Statement.h"

#include "odbc/Database.h"

#include <sql.h>
#include <sqlext.h>

#include <type_traits>

// The indicator word is handed to the driver as an SQLLEN.
static_assert(std::is_same_v<SQLLEN, long>);

namespace {

// A result with info still counts as success: a column piece cut to the buffer is reported that
// way, and GetData must go on reading after it.
bool Succeeded(SQLRETURN result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

} // namespace

Statement::Statement(Database& owner) : database(owner) {}

Statement::~Statement() {
    Free();
}

// An open database is not enough: after a disconnect and a new connect, IsOpen is true again while
// the handle belonged to the earlier connection. A statement prepared on connection 1 is therefore
// refused once the number is 2.
bool Statement::Alive() const {
    return handle && database.IsOpen() && database.connectionNumber == connectionNumber;
}

void Statement::Free() {
    // A handle of a connection that has gone was freed with it.
    if (Alive()) SQLFreeHandle(SQL_HANDLE_STMT, handle);
    // Cleared whether or not it was freed, so a second call does nothing.
    handle = nullptr;
    prepared = false;
}

// Starts over completely: earlier parameters go even if this call fails, so values must be bound
// after it. The prepared flag is set last, which makes Execute and Fetch refuse after any failure
// here.
bool Statement::Prepare(std::string_view text) {
    prepared = false;
    ClearParameters();
    Free();
    if (!database.IsOpen()) return false;
    SQLHSTMT made = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, database.connection, &made))) {
        // There is no statement handle to ask yet, so the error is read from the connection.
        database.GetSQLError(nullptr);
        return false;
    }
    // Stored before the text is prepared, so a statement whose preparation fails is still freed by
    // the destructor or the next Prepare. The connection number goes with it because Alive
    // compares the two.
    handle = made;
    connectionNumber = database.connectionNumber;
    // A string_view need not end in a NUL, so the driver gets a terminated copy along with its
    // length.
    const std::string copy(text);
    SQLRETURN result = SQLPrepare(made, reinterpret_cast<SQLCHAR*>(const_cast<char*>(copy.c_str())),
                                  static_cast<SQLINTEGER>(copy.size()));
    if (!Succeeded(result)) {
        database.GetSQLError(made);
        return false;
    }
    prepared = true;
    return true;
}

// Grows the list up to the number asked for. Gaps hold default parameters, which are NULL: binding
// only number 3 sends 1 and 2 as NULL. Number 0 is taken as 1. The reference holds only until the
// list next grows or is cleared.
Statement::Parameter& Statement::At(unsigned short number) {
    if (number == 0) number = 1;
    if (parameters.size() < number) parameters.resize(number);
    return parameters[number - 1];
}

void Statement::BindText(unsigned short number, std::string_view value) {
    Parameter& parameter = At(number);
    parameter.kind = Kind::kText;
    parameter.bytes.assign(value);
}

void Statement::BindBytes(unsigned short number, std::string_view value) {
    Parameter& parameter = At(number);
    parameter.kind = Kind::kBytes;
    parameter.bytes.assign(value);
}

void Statement::BindInteger(unsigned short number, std::int64_t value) {
    Parameter& parameter = At(number);
    parameter.kind = Kind::kInteger;
    parameter.integer = value;
}

// Replaces the whole parameter, since a default one is NULL; this also drops any earlier bytes.
void Statement::BindNull(unsigned short number) {
    At(number) = Parameter{};
}

void Statement::ClearParameters() {
    parameters.clear();
}

// Parameters stay after a run, so a repeated run needs to bind only the values that change.
bool Statement::Execute() {
    if (!prepared || !Alive()) return false;
    // Closes a cursor left by an earlier run; a query cannot be executed again while its cursor is
    // open. Without one this does nothing.
    SQLFreeStmt(handle, SQL_CLOSE);
    // Drops the addresses of the last run, which may be stale because the list can have grown and
    // moved since.
    SQLFreeStmt(handle, SQL_RESET_PARAMS);
    // Bound only now, when no parameter can move any more: the driver reads them while it runs.
    for (size_t i = 0; i < parameters.size(); ++i) {
        Parameter& p = parameters[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN result;
        if (p.kind == Kind::kInteger) {
            // The last run may have left the NULL marker here: BindInteger does not touch the
            // indicator, so without this a number bound after a NULL would be sent as NULL.
            p.indicator = 0;
            result = SQLBindParameter(handle, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                                      0, &p.integer, 0, &p.indicator);
        } else {
            const bool bytes = p.kind == Kind::kBytes;
            // This word is what tells an empty value (0) from NULL. An explicit length also
            // carries a NUL inside the value, so "a\0b" goes as 3 bytes. NULL takes the character
            // path, where its marker makes the data pointer irrelevant.
            p.indicator =
                p.kind == Kind::kNull ? SQL_NULL_DATA : static_cast<SQLLEN>(p.bytes.size());
            // A driver may not take a column size of 0, even for an empty value.
            const SQLULEN size = p.bytes.empty() ? 1 : p.bytes.size();
            result =
                SQLBindParameter(handle, number, SQL_PARAM_INPUT, bytes ? SQL_C_BINARY : SQL_C_CHAR,
                                 bytes ? SQL_LONGVARBINARY : SQL_LONGVARCHAR, size, 0,
                                 p.bytes.data(), static_cast<SQLLEN>(p.bytes.size()), &p.indicator);
        }
        if (!Succeeded(result)) {
            database.GetSQLError(handle);
            return false;
        }
    }
    SQLRETURN result = SQLExecute(handle);
    // No data is how an update or delete that matched no rows answers.
    if (Succeeded(result) || result == SQL_NO_DATA) return true;
    database.GetSQLError(handle);
    return false;
}

// A statement that is not prepared, or whose connection has gone, gives 1 without changing the
// error fields.
int Statement::Fetch() {
    if (!prepared || !Alive()) return 1;
    SQLRETURN result = SQLFetch(handle);
    if (Succeeded(result)) return 0;
    if (result == SQL_NO_DATA) return -1;
    database.GetSQLError(handle);
    return 1;
}

bool Statement::GetData(unsigned short column, short cType, std::string& value, bool* isNull) {
    value.clear();
    if (isNull) *isNull = false;
    if (!prepared || !Alive()) return false;
    // Character data ends each piece with a NUL of the driver's that is not part of the value.
    const size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    char piece[8192];
    for (;;) {
        SQLLEN indicator = 0;
        // Repeated calls for the same column continue where the last one stopped.
        SQLRETURN result = SQLGetData(handle, column, cType, piece, sizeof piece, &indicator);
        if (result == SQL_NO_DATA) return true; // every piece was read
        if (!Succeeded(result)) {
            database.GetSQLError(handle);
            return false;
        }
        if (indicator == SQL_NULL_DATA) {
            if (isNull) *isNull = true;
            return true;
        }
        // The indicator is the length left before this call, not the size of this piece, so it is
        // capped at what fits. A text of 20000 bytes reports 20000, 11809 and 3618, and the pieces
        // taken are 8191, 8191 and 3618. Without a known total the piece is full.
        size_t got = sizeof piece - terminator;
        if (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) < got)
            got = static_cast<size_t>(indicator);
        value.append(piece, got);
        // Plain success marks the last piece; a cut one comes with info and loops again.
        if (result == SQL_SUCCESS) return true;
    }
}

bool Statement::GetText(unsigned short column, std::string& value, bool* isNull) {
    return GetData(column, SQL_C_CHAR, value, isNull);
}

bool Statement::GetBytes(unsigned short column, std::string& value, bool* isNull) {
    return GetData(column, SQL_C_BINARY, value, isNull);
}

bool Statement::GetInteger(unsigned short column, std::int64_t& value, bool* isNull) {
    value = 0;
    if (isNull) *isNull = false;
    if (!prepared || !Alive()) return false;
    SQLLEN indicator = 0;
    // Read into a local, so value stays 0 on failure and for NULL; only isNull tells a NULL from a
    // stored 0.
    SQLBIGINT number = 0;
    if (!Succeeded(SQLGetData(handle, column, SQL_C_SBIGINT, &number, sizeof number, &indicator))) {
        database.GetSQLError(handle);
        return false;
    }
    if (indicator == SQL_NULL_DATA) {
        if (isNull) *isNull = true;
        return true;
    }
    value = number;
    return true;
}

// The prepared text and the parameters stay. Execute closes the cursor too, so this is for ending
// a read early.
void Statement::CloseCursor() {
    if (Alive()) SQLFreeStmt(handle, SQL_CLOSE);
}
