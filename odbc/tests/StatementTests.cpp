// Connection strings, prepared statements with bound parameters and transactions, against a real
// SQLite database through the SQLite ODBC driver.
#include "odbc/Database.h"
#include "odbc/Statement.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// No data-source files at all: the driver is named by its path in the connection string.
class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(LINKMOOR_SQLITE_ODBC_DRIVER))
            << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array.
        char pattern[] = "/tmp/linkmoor-statement-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Both variables must be set before connecting. They point into the new, empty directory,
        // so data sources set up on the machine cannot affect the tests.
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        ASSERT_TRUE(db.DriverConnect(Connection())) << db.lastError.GetString();
    }

    // This runs even when SetUp stopped early, so the directory may never have been made. The
    // connection is closed first because its database file lies in there.
    void TearDown() override {
        db.Disconnect();
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // The path stays the same throughout a test, so a second connection finds the data the first
    // one kept.
    std::string Connection() const {
        return "Driver=" LINKMOOR_SQLITE_ODBC_DRIVER ";Database=" + dir + "/test.db";
    }

    // A table name cannot be a parameter, so it is joined into the text; the callers pass fixed
    // names. The count starts at -1 so that a failed read does not pass for an empty table.
    long long Count(const char* table) {
        Statement count(db);
        EXPECT_TRUE(count.Prepare(std::string("SELECT COUNT(*) FROM ") + table));
        EXPECT_TRUE(count.Execute()) << db.lastError.GetString();
        std::int64_t n = -1;
        EXPECT_EQ(count.Fetch(), 0);
        EXPECT_TRUE(count.GetInteger(1, n));
        return n;
    }

    std::string dir;
    Database db{"export"};
};

TEST_F(StatementTest, HostileValuesGoInAsParametersAndComeBackWhole) {
    ASSERT_TRUE(db.Execute("CREATE TABLE item (id INTEGER, title TEXT, body BLOB, n BIGINT)"));
    // The length is given because the constructor would otherwise stop at the NUL and keep only
    // "a".
    const std::string nul("a\0b", 3);
    // These bytes are not valid UTF-8, so any conversion on the way would change them.
    const std::string invalid = "caf\xE9 \xFF\xC3";
    struct Case {
        std::string text;
        std::string bytes;
    };
    // The long values force reading in pieces: 65539 text bytes are eight full pieces of 8191 and
    // one of 11, and 70000 binary bytes are eight of 8192 and one of 4464. The other cases cover
    // quotes, an empty text, empty bytes and embedded NULs.
    const std::vector<Case> cases = {
        {"'); DROP TABLE item; --", "x"},
        {"it's \"quoted\" \\ back", ""},
        {std::string(64 * 1024, 't') + "end", std::string(70000, '\0')},
        {"\xE2\x82\xAC und \xE6\x97\xA5\xE6\x9C\xAC", nul},
        {invalid, invalid},
        {"", nul + invalid},
    };
    Statement insert(db);
    ASSERT_TRUE(insert.Prepare("INSERT INTO item (id, title, body, n) VALUES (?, ?, ?, ?)"))
        << db.lastError.GetString();
    // One preparation serves every row; each pass overwrites all four parameters, so nothing of
    // the previous row remains.
    for (size_t i = 0; i < cases.size(); ++i) {
        insert.BindInteger(1, static_cast<std::int64_t>(i));
        insert.BindText(2, cases[i].text);
        insert.BindBytes(3, cases[i].bytes);
        // 2 to the power of 40 does not fit in 32 bits, so a value narrowed anywhere would come
        // back wrong.
        insert.BindInteger(4, (std::int64_t{1} << 40) + static_cast<std::int64_t>(i));
        ASSERT_TRUE(insert.Execute()) << i << ": " << db.lastError.GetString();
    }
    // A NULL is not an empty value.
    insert.BindInteger(1, 99);
    // These parameters still hold the last row's values, which must not be sent again. The id 99
    // sorts this row after the others, which have 0 to 5.
    insert.BindNull(2);
    insert.BindNull(3);
    insert.BindNull(4);
    ASSERT_TRUE(insert.Execute()) << db.lastError.GetString();

    Statement select(db);
    ASSERT_TRUE(select.Prepare("SELECT id, title, body, n FROM item WHERE id >= ? ORDER BY id"));
    select.BindInteger(1, 0);
    ASSERT_TRUE(select.Execute()) << db.lastError.GetString();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(select.Fetch(), 0) << db.lastError.GetString();
        std::string title, body;
        std::int64_t id = -1, n = 0;
        // Starts true, so the check below proves that GetText sets it to false.
        bool null = true;
        ASSERT_TRUE(select.GetInteger(1, id));
        EXPECT_EQ(id, static_cast<std::int64_t>(i));
        ASSERT_TRUE(select.GetText(2, title, &null));
        EXPECT_FALSE(null);
        EXPECT_EQ(title, cases[i].text);
        ASSERT_TRUE(select.GetBytes(3, body, &null));
        EXPECT_EQ(body, cases[i].bytes);
        ASSERT_TRUE(select.GetInteger(4, n));
        EXPECT_EQ(n, (std::int64_t{1} << 40) + static_cast<std::int64_t>(i));
    }
    ASSERT_EQ(select.Fetch(), 0);
    // Both start with the wrong answer, so GetText must really empty the text and set the flag.
    std::string title = "stale";
    bool null = false;
    EXPECT_TRUE(select.GetText(2, title, &null));
    EXPECT_TRUE(null);
    EXPECT_EQ(title, "");
    EXPECT_EQ(select.Fetch(), -1);
    // Six cases and the NULL row make 7. That the table can still be counted also shows the DROP
    // TABLE text was stored and not run.
    EXPECT_EQ(Count("item"), static_cast<long long>(cases.size()) + 1);
}

TEST_F(StatementTest, TransactionsKeepAllOrNothing) {
    ASSERT_TRUE(db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY)"));
    Statement insert(db);
    // Prepared before any transaction starts and used in and outside several, since ending one
    // must leave the statement usable.
    ASSERT_TRUE(insert.Prepare("INSERT INTO t (id) VALUES (?)"));

    ASSERT_TRUE(db.BeginTransaction()) << db.lastError.GetString();
    EXPECT_TRUE(db.InTransaction());
    // Transactions do not nest: the second start is refused and the first stays open.
    EXPECT_FALSE(db.BeginTransaction());
    for (int id : {1, 2, 3}) {
        insert.BindInteger(1, id);
        ASSERT_TRUE(insert.Execute()) << db.lastError.GetString();
    }
    // A failed statement inside fails the whole: the rows before it go too.
    insert.BindInteger(1, 2);
    // The id 2 is already in the table, so the primary key rejects it.
    EXPECT_FALSE(insert.Execute());
    EXPECT_NE(std::string(db.lastError.GetString()).find("UNIQUE"), std::string::npos)
        << db.lastError.GetString();
    ASSERT_TRUE(db.Rollback()) << db.lastError.GetString();
    EXPECT_FALSE(db.InTransaction());
    // The ids 1, 2 and 3 had been inserted without error, yet the rollback removes them.
    EXPECT_EQ(Count("t"), 0);

    ASSERT_TRUE(db.BeginTransaction());
    insert.BindInteger(1, 7);
    ASSERT_TRUE(insert.Execute());
    ASSERT_TRUE(db.Commit()) << db.lastError.GetString();
    // The transaction has just ended, so there is nothing left to commit.
    EXPECT_FALSE(db.Commit());
    // Outside a transaction each statement keeps itself.
    insert.BindInteger(1, 8);
    ASSERT_TRUE(insert.Execute());

    // A transaction open when the connection ends is not kept.
    ASSERT_TRUE(db.BeginTransaction());
    insert.BindInteger(1, 9);
    ASSERT_TRUE(insert.Execute());
    db.Disconnect();
    // The handle went with the connection, so Execute refuses before calling the driver.
    EXPECT_FALSE(insert.Execute());
    ASSERT_TRUE(db.DriverConnect(Connection())) << db.lastError.GetString();
    // The ids 7, committed, and 8, outside a transaction, remain; 9 was rolled back by the
    // disconnect. The new connection reads them from the same file.
    EXPECT_EQ(Count("t"), 2);
}

TEST_F(StatementTest, SchemaQuestionsAndFailures) {
    std::string name;
    // The names are the data source's own choice, so the test asks only that there is one.
    ASSERT_TRUE(db.TypeName(ColumnType::kBigInt, name)) << db.lastError.GetString();
    EXPECT_FALSE(name.empty());
    ASSERT_TRUE(db.TypeName(ColumnType::kLongText, name)) << db.lastError.GetString();
    EXPECT_FALSE(name.empty());

    ASSERT_TRUE(db.Execute("CREATE TABLE meta_tags (id INTEGER)"));
    ASSERT_TRUE(db.Execute("CREATE TABLE metaxtags2 (id INTEGER)"));
    bool exists = false;
    ASSERT_TRUE(db.TableExists("meta_tags", exists));
    EXPECT_TRUE(exists);
    // "_" is no wildcard here.
    ASSERT_TRUE(db.TableExists("metaxtags", exists));
    EXPECT_FALSE(exists);
    // Table names match whatever their case.
    ASSERT_TRUE(db.TableExists("META_TAGS", exists));
    EXPECT_TRUE(exists);

    Statement bad(db);
    // Drivers may put off reading the text until it runs.
    bad.Prepare("SELEC nothing");
    // Fails either way: if Prepare already refused the text, the statement is not prepared; if it
    // did not, the error comes now.
    EXPECT_FALSE(bad.Execute());
    EXPECT_EQ(bad.Fetch(), 1);
    EXPECT_FALSE(std::string(db.lastError.GetString()).empty());

    // A connection string that does not parse reaches no driver; a password never shows.
    Database other("other");
    // The brace is never closed, so parsing fails, and even then the error must not quote the
    // value.
    EXPECT_FALSE(other.DriverConnect("Driver=x;PWD={s3cret"));
    EXPECT_EQ(std::string(other.lastError.GetString()).find("s3cret"), std::string::npos);
    // The password is also the user name here, so its text must be hidden wherever it turns up in
    // a message. The driver path does not exist, which makes the connection fail after the string
    // has parsed.
    EXPECT_FALSE(other.DriverConnect("Driver=/no/such/driver.so;PWD=s3cret;UID=s3cret"));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_FALSE(std::string(other.lastError.GetString()).empty());
    EXPECT_EQ(std::string(other.lastError.GetString()).find("s3cret"), std::string::npos)
        << other.lastError.GetString();
    // The message is kept in two fields, and the password must be missing from both.
    EXPECT_EQ(std::string(other.errorMessage.GetString()).find("s3cret"), std::string::npos);
}

} // namespace
