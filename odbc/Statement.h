// Statement: one prepared statement with bound parameters, and the rows a query gives.
#pragma once

#include "ORVODBCExport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Database;

// A statement lives on one connection: once the database disconnects, its handle is gone
// with the connection and the statement must be prepared again.
// The text of the statement is fixed when it is prepared; every value reaches the database as a
// parameter ("?" in the text), never as part of the text, so no value can change what the
// statement does. Errors go to the database's error fields.
class ORVODBC_API Statement {
public:
    explicit Statement(Database& database);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Prepare(std::string_view text);

    // Parameters count from 1. The value is copied: it may go once the call returns. Text is
    // passed as character data, bytes as binary data, both with their length, so a NUL inside
    // either is passed too.
    void BindText(unsigned short number, std::string_view value);
    void BindBytes(unsigned short number, std::string_view value);
    void BindInteger(unsigned short number, std::int64_t value);
    void BindNull(unsigned short number);
    void ClearParameters();

    // Runs the prepared statement with the parameters bound now; a query's rows are then read
    // with Fetch. A statement that touched no rows has succeeded.
    bool Execute();

    // 0 a row, -1 the end of the rows, 1 an error.
    int Fetch();
    // A column of the row fetched, from 1, whole however long; false for a failure. A NULL
    // value reads as empty with isNull set.
    bool GetText(unsigned short column, std::string& value, bool* isNull = nullptr);
    bool GetBytes(unsigned short column, std::string& value, bool* isNull = nullptr);
    bool GetInteger(unsigned short column, std::int64_t& value, bool* isNull = nullptr);
    // Ends the reading of a query's rows, so the statement can run again.
    void CloseCursor();

private:
    enum class Kind { kText, kBytes, kInteger, kNull };
    struct Parameter {
        Kind kind = Kind::kNull;
        std::string bytes;
        std::int64_t integer = 0;
        long indicator = 0; // the length or NULL marker handed to the driver
    };
    bool Alive() const;
    void Free();
    bool GetData(unsigned short column, short cType, std::string& value, bool* isNull);
    Parameter& At(unsigned short number);

    Database& database;
    void* handle = nullptr;             // SQLHSTMT
    unsigned long connectionNumber = 0; // the database's connection the handle belongs to
    bool prepared = false;
    std::vector<Parameter> parameters;
};
