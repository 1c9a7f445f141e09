// Database, Recordset and ColumnInfo against a SQLite database through the SQLite ODBC driver.
#include "odbc/ColumnInfo.h"
#include "odbc/Database.h"
#include "odbc/Recordset.h"

#include <gtest/gtest.h>
#include <sql.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Must equal the section name SetUp writes to odbc.ini, since that is how the driver manager finds
// the source.
constexpr const char* kSource = "LinkmoorTest";

// Each test gets its own driver and data-source files and its own database
// file, so nothing of the machine's ODBC set-up is read or touched.
class OdbcTest : public ::testing::Test {
protected:
    // The order matters: the directory must exist before the files, and both files and variables
    // must be in place before a test connects. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(LINKMOOR_SQLITE_ODBC_DRIVER))
            << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        // mkdtemp overwrites the X characters with the name it picked, so this has to be a
        // writable array and not a literal.
        char pattern[] = "/tmp/linkmoor-odbc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The unnamed stream is closed at the end of the statement, so the file is complete on
        // disk before the driver manager reads it.
        std::ofstream(dir + "/odbcinst.ini")
            << "[SQLite3]\nDriver=" LINKMOOR_SQLITE_ODBC_DRIVER "\n";
        std::ofstream(dir + "/odbc.ini")
            << "[" << kSource << "]\nDriver=SQLite3\nDatabase=" << dir << "/test.db\n";
        // ODBCSYSINI names the directory that holds odbcinst.ini, while ODBCINI names the
        // data-source file itself.
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    }

    void TearDown() override {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        // dir is still empty when SetUp stopped before making the directory. The tests' Database
        // objects are locals, so they are gone before their file is removed.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // ASSERT_TRUE returns from this helper only: the statements after a failed one are skipped,
    // but the calling test goes on with its failure recorded.
    void Run(Database& db, const std::vector<std::string>& statements) {
        for (const std::string& sql : statements)
            ASSERT_TRUE(db.Execute(sql.c_str())) << sql << ": " << db.lastError.GetString();
    }

    // Every remaining row of a recordset, through a buffer that fits them.
    static std::vector<std::string> Rows(Database& db, const char* name) {
        std::vector<std::string> rows;
        std::vector<char> buffer(1 << 16);
        int result;
        // Both the end of the data and an error end the loop; the check after it tells them apart,
        // so an error cannot pass for a short result.
        while ((result = db.MoveNext(name, buffer.data(), static_cast<int>(buffer.size()))) == 0)
            rows.emplace_back(buffer.data());
        EXPECT_EQ(result, -1) << db.lastError.GetString();
        return rows;
    }

    static std::string ColumnNames(Database& db, const char* name) {
        char buffer[1024];
        // EXPECT rather than ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(db.GetColumnNames(name, buffer, sizeof buffer));
        return buffer;
    }

    std::string dir;
};

using Rowset = std::vector<std::string>;

TEST_F(OdbcTest, CreatesInsertsAndFetchesRowsAsText) {
    Database db("main");
    ASSERT_TRUE(db.Connect(kSource)) << db.lastError.GetString();
    EXPECT_TRUE(db.IsOpen());
    Run(db, {"CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(20), price REAL)",
             "INSERT INTO item VALUES (1, 'nut', 0.5)", "INSERT INTO item VALUES (2, 'bolt', 12)",
             "INSERT INTO item VALUES (3, 'washer, flat', 1.25)"});
    // An update that matches nothing is not a failure.
    EXPECT_TRUE(db.Execute("UPDATE item SET price = 0 WHERE id = 99")) << db.lastError.GetString();

    ASSERT_TRUE(db.OpenRecordset("items", "SELECT id, name, price FROM item ORDER BY id"))
        << db.lastError.GetString();
    // The leading 3 is the number of bound columns, not of rows.
    EXPECT_EQ(ColumnNames(db, "items"), "3 [id],[name],[price]");
    // The third name holds a comma and arrives unchanged, so splitting a row at commas would not
    // give its columns. The REAL value 12 comes back as 12.0.
    EXPECT_EQ(Rows(db, "items"),
              (Rowset{"3 [id=1],[name=nut],[price=0.5]", "3 [id=2],[name=bolt],[price=12.0]",
                      "3 [id=3],[name=washer, flat],[price=1.25]"}));
    // Past the end stays at the end.
    char buffer[64] = "stale";
    // Rows has already reached the end, so this answer comes from the remembered endOfData; the
    // stale text must still be cleared.
    EXPECT_EQ(db.MoveNext("items", buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(db.FindRecordset("items")->endOfData);

    // Without names, and the length the row text had before its last comma went.
    ASSERT_TRUE(db.OpenRecordset("bare", "SELECT id, name FROM item WHERE id = 2"));
    Recordset* bare = db.FindRecordset("bare");
    // withNames is read each time a row is turned into text, so it can be changed after opening.
    bare->withNames = false;
    ASSERT_EQ(bare->MoveNext(), 0);
    String row;
    // "2 " is 2 characters, "[2]," is 4 and "[bolt]," is 7, which makes 13; the text itself is
    // left with 12.
    EXPECT_EQ(bare->GetData(row), 13);
    EXPECT_STREQ(row.GetString(), "2 [2],[bolt]");
}

TEST_F(OdbcTest, FailuresLeaveTheDriversErrorText) {
    Database db("main");
    // The name has no section in odbc.ini, so the driver manager itself refuses it with IM002
    // before any driver is involved.
    EXPECT_FALSE(db.Connect("NoSuchSource"));
    EXPECT_FALSE(db.IsOpen());
    // A failed Connect must give back both handles, and yet the error fields must still hold what
    // was read from them.
    EXPECT_EQ(db.connection, nullptr);
    EXPECT_EQ(db.environment, nullptr);
    EXPECT_STREQ(db.sqlState, "IM002");
    EXPECT_EQ(std::string(db.lastError.GetString()),
              "0: IM002, " + std::string(db.errorMessage.GetString()));
    EXPECT_NE(std::string(db.errorMessage.GetString()).find("Data source name not found"),
              std::string::npos);
    // Without a connection both ways of running SQL are refused.
    EXPECT_FALSE(db.Execute("CREATE TABLE t (id INTEGER)"));
    EXPECT_FALSE(db.OpenRecordset("r", "SELECT 1"));

    ASSERT_TRUE(db.Connect(kSource)) << db.lastError.GetString();
    Run(db, {"CREATE TABLE t (id INTEGER PRIMARY KEY)", "INSERT INTO t VALUES (1)"});
    // A null statement is refused even on an open connection.
    EXPECT_FALSE(db.Execute(nullptr));
    EXPECT_FALSE(db.OpenRecordset("r", nullptr));

    struct Case {
        bool asRecordset;
        const char* sql;
        const char* message;
    };
    // The INSERT repeats the key 1 stored above, so it is well-formed SQL that fails only when it
    // runs. The others name a bad keyword, table or column, and together the cases cover both
    // Execute and OpenRecordset.
    const Case cases[] = {
        {false, "SELEC 1", "syntax error"},
        {false, "INSERT INTO t VALUES (1)", "UNIQUE constraint failed"},
        {true, "SELECT * FROM missing", "no such table"},
        {true, "SELECT missing FROM t", "no such column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Cleared so that the text checked below can only come from this case.
        db.lastError = "";
        bool done = c.asRecordset ? db.OpenRecordset("r", c.sql) : db.Execute(c.sql);
        EXPECT_FALSE(done);
        std::string text = db.lastError.GetString();
        // An SQLSTATE is five characters long, which with the NUL fills the six bytes of sqlState.
        EXPECT_EQ(std::strlen(db.sqlState), 5u) << text;
        EXPECT_EQ(text, std::to_string(db.nativeError) + ": " + db.sqlState + ", " +
                            db.errorMessage.GetString());
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // A recordset whose query failed must not stay in the list, or its name "r" would be taken
        // for the next case and for the open after the loop.
        EXPECT_EQ(db.recordsets.count, 0);
    }
    // The connection is still good after failed statements.
    ASSERT_TRUE(db.OpenRecordset("r", "SELECT id FROM t"));
    EXPECT_EQ(Rows(db, "r"), Rowset{"1 [id=1]"});
}

TEST_F(OdbcTest, RecordsetNamesAreUniqueAndCaseSensitive) {
    Database db("main");
    ASSERT_TRUE(db.Connect(kSource));
    Run(db,
        {"CREATE TABLE t (id INTEGER)", "INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"});

    ASSERT_TRUE(db.OpenRecordset("r", "SELECT id FROM t ORDER BY id"));
    char buffer[64];
    // Moves the first recordset to id 1, so that its position can be checked after the refused
    // open.
    ASSERT_EQ(db.MoveNext("r", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "1 [id=1]");
    // A second open under the name fails and leaves the first where it was.
    EXPECT_FALSE(db.OpenRecordset("r", "SELECT id AS other FROM t"));
    EXPECT_EQ(db.recordsets.count, 1);
    // Getting id 2 shows that the refused open neither replaced the query nor moved or restarted
    // the cursor.
    ASSERT_EQ(db.MoveNext("r", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "1 [id=2]");

    // The other column name and the reversed order prove that "R" runs its own statement and does
    // not find "r".
    ASSERT_TRUE(db.OpenRecordset("R", "SELECT id AS other FROM t ORDER BY id DESC"));
    EXPECT_EQ(db.recordsets.count, 2);
    EXPECT_EQ(Rows(db, "R"), (Rowset{"1 [other=2]", "1 [other=1]"}));

    EXPECT_TRUE(db.CloseRecordset("r"));
    EXPECT_FALSE(db.CloseRecordset("r"));
    std::strcpy(buffer, "stale");
    // A name that is not open gives 1, not -1, so a caller can tell it from the end of the data;
    // the buffer is emptied all the same.
    EXPECT_EQ(db.MoveNext("r", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(db.GetColumnNames("r", buffer, sizeof buffer));
    // Closing "r" has left "R" open.
    EXPECT_EQ(db.recordsets.count, 1);
}

// The SQLite driver happens to clear a NULL column's buffer; drivers need
// not, so the first check stands in for one that leaves the last row's value.
TEST_F(OdbcTest, NullShowsEmptyAfterNonNullRow) {
    // Tested without a database, so that the buffer and the indicator can be set by hand as a
    // driver would set them.
    ColumnInfo column("name", 1);
    ASSERT_TRUE(column.AllocateBuffer(8));
    std::strcpy(column.buffer, "abc");
    // For a value that is not null the driver stores its length here, 3 for "abc".
    column.indicator = 3;
    EXPECT_STREQ(column.GetValue(), "abc");
    // The buffer still holds "abc", so GetValue has to go by the indicator and not by the bytes.
    column.indicator = SQL_NULL_DATA;
    EXPECT_STREQ(column.GetValue(), "");

    Database db("main");
    ASSERT_TRUE(db.Connect(kSource));
    Run(db,
        {"CREATE TABLE t (id INTEGER, name VARCHAR(20), qty INTEGER, seen TIMESTAMP)",
         "INSERT INTO t VALUES (1, 'abc', 5, '2024-05-06 07:08:09.123')",
         "INSERT INTO t VALUES (2, NULL, NULL, NULL)", "INSERT INTO t VALUES (3, '', 0, NULL)"});
    // The order by id matters: the full row comes first, so its values are in the buffers when the
    // row of NULLs is fetched.
    ASSERT_TRUE(db.OpenRecordset("r", "SELECT * FROM t ORDER BY id"));
    // NULL and the empty string look the same in the row text, while the number 0 stays visible as
    // 0.
    EXPECT_EQ(Rows(db, "r"),
              (Rowset{"4 [id=1],[name=abc],[qty=5],[seen=2024-05-06 07:08:09.123]",
                      "4 [id=2],[name=],[qty=],[seen=]", "4 [id=3],[name=],[qty=0],[seen=]"}));
}

// Forty full columns make a row text of over ten kilobytes.
TEST_F(OdbcTest, LongRowsArriveWholeAndCopiesStayTerminated) {
    constexpr int kColumns = 40;
    const std::string value(255, 'v');
    std::string create = "CREATE TABLE wide (";
    std::string insert = "INSERT INTO wide VALUES (";
    std::string expected = std::to_string(kColumns) + " ";
    // Columns c1 to c9 give 260 characters each and c10 to c40 give 261. With 39 commas and the
    // leading "40 " the expected row is 10473 characters long.
    for (int i = 1; i <= kColumns; ++i) {
        std::string name = "c" + std::to_string(i);
        create += name + " VARCHAR(255)" + (i < kColumns ? ", " : ")");
        insert += "'" + value + "'" + (i < kColumns ? ", " : ")");
        expected += "[" + name + "=" + value + "]" + (i < kColumns ? "," : "");
    }
    Database db("main");
    ASSERT_TRUE(db.Connect(kSource));
    // Two equal rows, because one is fetched through the Recordset and the next through the
    // Database.
    Run(db, {create, insert, insert});
    ASSERT_TRUE(db.OpenRecordset("wide", "SELECT * FROM wide"));

    Recordset* wide = db.FindRecordset("wide");
    ASSERT_EQ(wide->MoveNext(), 0);
    String row;
    // One more than the expected text, since the length still counts the final comma: 10474.
    EXPECT_EQ(wide->GetData(row), static_cast<long>(expected.size()) + 1);
    EXPECT_EQ(std::string(row.GetString()), expected);

    // A short buffer gets the start of the row, cut to leave room for the NUL,
    // and nothing past its size.
    char buffer[32];
    // The filler shows which bytes the call has written.
    std::memset(buffer, '#', sizeof buffer);
    // A size of 10 leaves room for 9 characters, here "40 [c1=vv", and the NUL.
    ASSERT_EQ(db.MoveNext("wide", buffer, 10), 0);
    EXPECT_STREQ(buffer, expected.substr(0, 9).c_str());
    EXPECT_EQ(std::string(buffer + 10, sizeof buffer - 10), std::string(sizeof buffer - 10, '#'));

    std::memset(buffer, '#', sizeof buffer);
    // With a size of 1 there is room for the NUL only; that still counts as success.
    EXPECT_TRUE(db.GetColumnNames("wide", buffer, 1));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '#');
}

TEST_F(OdbcTest, LongAndBinaryColumnsAreListedButNotBound) {
    Database db("main");
    ASSERT_TRUE(db.Connect(kSource));
    Run(db, {"CREATE TABLE doc (id INTEGER, body BLOB, title VARCHAR(40), note TEXT, flag BIT)",
             "INSERT INTO doc VALUES (7, x'00ff', 'Home', 'long text', 1)"});
    ASSERT_TRUE(db.OpenRecordset("r", "SELECT * FROM doc"));
    Recordset* r = db.FindRecordset("r");
    ASSERT_EQ(r->columns.count, 5);
    // Only id, title and flag are bound. The BLOB and TEXT columns are described as long types,
    // and BIT is the negative type that IsBindable lets through.
    EXPECT_EQ(r->boundCount, 3);

    struct Expect {
        const char* name;
        bool bound;
    };
    const Expect expect[] = {
        {"id", true}, {"body", false}, {"title", true}, {"note", false}, {"flag", true}};
    unsigned short number = 1;
    Node* node = r->columns.head;
    for (const Expect& e : expect) {
        auto* column = static_cast<ColumnInfo*>(node);
        ASSERT_NE(column, nullptr);
        EXPECT_STREQ(column->GetName(), e.name);
        // Numbers follow the place in the result, unbound columns included: title is number 3
        // although it comes second in the row text.
        EXPECT_EQ(column->number, number++);
        EXPECT_EQ(column->bound, e.bound) << e.name;
        // An unbound column has no buffer, so code that walks the list must look at bound before
        // it uses one.
        EXPECT_EQ(column->buffer != nullptr, e.bound) << e.name;
        node = node->next;
    }
    EXPECT_EQ(ColumnNames(db, "r"), "3 [id],[title],[flag]");
    EXPECT_EQ(Rows(db, "r"), Rowset{"3 [id=7],[title=Home],[flag=1]"});
}

TEST_F(OdbcTest, ReconnectingAndDisconnectingCloseRecordsets) {
    Database db("main");
    ASSERT_TRUE(db.Connect(kSource));
    Run(db, {"CREATE TABLE t (id INTEGER)", "INSERT INTO t VALUES (1)"});
    ASSERT_TRUE(db.OpenRecordset("r", "SELECT id FROM t"));

    // Connecting while already open drops the old connection together with its recordsets, even
    // for the same source.
    ASSERT_TRUE(db.Connect(kSource)) << db.lastError.GetString();
    EXPECT_EQ(db.recordsets.count, 0);
    char buffer[32];
    // The old name is gone from the list, so this is the error result 1 and not the end of the
    // data.
    EXPECT_EQ(db.MoveNext("r", buffer, sizeof buffer), 1);
    // The data outlives the connection.
    ASSERT_TRUE(db.OpenRecordset("r", "SELECT id FROM t"));
    EXPECT_EQ(Rows(db, "r"), Rowset{"1 [id=1]"});

    db.Disconnect();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.recordsets.count, 0);
    EXPECT_FALSE(db.Execute("SELECT 1"));
    EXPECT_FALSE(db.OpenRecordset("r", "SELECT 1"));
    // Made directly and never put in the Database's list, so this checks that Recordset itself
    // looks at the state of its connection.
    Recordset loose("loose", &db);
    EXPECT_FALSE(loose.Open("SELECT 1"));
    EXPECT_EQ(loose.MoveNext(), 1);
}

} // namespace
