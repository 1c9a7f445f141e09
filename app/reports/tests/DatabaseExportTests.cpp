// The database export against a real SQLite database through the SQLite ODBC driver: the rows of
// a crawl, replacing or keeping earlier ones, hostile values, and all or nothing.
#include "ReportFixture.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/SiteFile.h"
#include "app/reports/DatabaseExport.h"
#include "inet/InetFile.h"
#include "odbc/Database.h"
#include "odbc/Statement.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

class DatabaseExports : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        ASSERT_TRUE(std::filesystem::exists(LINKMOOR_SQLITE_ODBC_DRIVER))
            << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        // Nothing of the machine's ODBC set-up is read.
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        connection = "Driver=" LINKMOOR_SQLITE_ODBC_DRIVER ";Database=" + dir + "/export.db";
        ASSERT_TRUE(db.DriverConnect(connection)) << db.lastError.GetString();
        options.projectFile = dir + "/Site.lmp";
        options.program = "Linkmoor Spider test";
    }

    void TearDown() override {
        db.Disconnect();
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        ReportFixture::TearDown();
    }

    DatabaseExportResult Export() {
        DatabaseExportResult result = ExportToDatabase(*project, db, options);
        EXPECT_TRUE(result.done) << result.message;
        return result;
    }

    // Every column of every row, as text ("" for NULL, "NULL" told apart by a marker).
    Rows Query(const std::string& sql) {
        Statement query(db);
        EXPECT_TRUE(query.Prepare(sql)) << db.lastError.GetString();
        EXPECT_TRUE(query.Execute()) << sql << ": " << db.lastError.GetString();
        Rows rows;
        while (query.Fetch() == 0) {
            std::vector<std::string> row;
            for (unsigned short column = 1;; ++column) {
                std::string value;
                bool null = false;
                if (!query.GetText(column, value, &null)) break;
                row.push_back(null ? "<null>" : value);
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<std::string> First(const std::string& sql) {
        const Rows rows = Query(sql);
        if (rows.empty()) ADD_FAILURE() << "no row: " << sql;
        return rows.empty() ? std::vector<std::string>{} : rows[0];
    }

    std::string Count(const std::string& table) {
        const std::vector<std::string> row = First("SELECT COUNT(*) FROM " + table);
        return row.empty() ? "" : row[0];
    }

    std::string connection;
    Database db{"export"};
    DatabaseExportOptions options;
};

TEST_F(DatabaseExports, WritesEveryRecordOfTheCrawl) {
    FileNode* index = first->FindFile("http://www.example.com/index.htm")->file;
    index->EditMetaTags().AddTail(new MetaInfo("description", "The home page"));
    index->responseheaders.Append("Server", "Test/1.0");
    index->responseheaders.Append("Last-Modified", "Tue, 02 Jan 2024 10:31:00 GMT");
    auto* pageLink = new LinkNode("http://www.example.com/about.htm");
    pageLink->link = "about.htm";
    pageLink->count = 2;
    index->EditPageLinks().AddTail(pageLink);

    const DatabaseExportResult result = Export();
    EXPECT_EQ(result.projectId, 1);
    EXPECT_EQ(result.crawlId, 1);
    EXPECT_EQ(result.sites, 3);
    EXPECT_EQ(result.files, 5);
    // The page's link, then each link record no page's link showed: six of the first site's
    // seven and the second site's one.
    EXPECT_EQ(result.links, 1 + 6 + 1);
    EXPECT_EQ(result.discarded, 1);

    EXPECT_EQ(Query("SELECT name, project_file, date_created FROM projects"),
              (Rows{{"Site", dir + "/Site.lmp", "2024-01-02 09:00:00"}}));
    EXPECT_EQ(Query("SELECT program, schema_version, end_date FROM crawls"),
              (Rows{{"Linkmoor Spider test", "1", "2024-01-03 12:05:00"}}));
    EXPECT_EQ(First("SELECT site_id, root_url, state, files FROM sites ORDER BY site_id"),
              (std::vector<std::string>{"1", "http://second.example.org", "Idle", "1"}));
    // Sites go in the project's order, by name: this one is the third.
    EXPECT_EQ(First("SELECT url, path, status, content_type, file_type, size, title, link_level, "
                    "date_processed, date_modified, downloaded FROM files WHERE site_id = 3 "
                    "ORDER BY file_id"),
              (std::vector<std::string>{"http://www.example.com/index.htm", "index.htm", "200",
                                        "text/html; charset=utf-8", "HTML Document", "1024",
                                        "Home, \"sweet\"\r\nhome", "0", "2024-01-02 10:31:00",
                                        "2024-01-02T10:31:00Z", "1"}));
    EXPECT_EQ(Query("SELECT m.name, m.value FROM meta_tags m JOIN files f ON f.file_id = "
                    "m.file_id AND f.crawl_id = m.crawl_id WHERE f.path = 'index.htm'"),
              (Rows{{"description", "The home page"}}));
    EXPECT_EQ(Query("SELECT position, name, value FROM response_headers ORDER BY position"),
              (Rows{{"1", "Server", "Test/1.0"},
                    {"2", "Last-Modified", "Tue, 02 Jan 2024 10:31:00 GMT"}}));
    // The page's link carries its master record's type and status.
    EXPECT_EQ(Query("SELECT from_url, to_url, position, link_text, link_count, type, status, "
                    "date_checked, info FROM links WHERE from_url IS NOT NULL"),
              (Rows{{"http://www.example.com/index.htm", "http://www.example.com/about.htm", "1",
                     "about.htm", "2", "HTML Document", "200", "2024-01-02 10:40:00",
                     "About <us> & more"}}));
    EXPECT_EQ(Query("SELECT to_url, status, is_external FROM links WHERE from_url IS NULL AND "
                    "status = 500"),
              (Rows{{kQuotingUrl, "500", "1"}}));
    EXPECT_EQ(Query("SELECT url, link_count, reason FROM discarded_links"),
              (Rows{{kDiscardedUrl, "1", kDiscardedReason}}));
}

TEST_F(DatabaseExports, AgainReplacesUnlessHistoryIsKept) {
    Export();
    first->FindFile("http://www.example.com/missing.htm")->file->httpstatus = 200;
    DatabaseExportResult again = Export();
    EXPECT_EQ(again.projectId, 1);
    EXPECT_EQ(again.crawlsReplaced, 1);
    EXPECT_EQ(Count("crawls"), "1");
    EXPECT_EQ(Count("files"), "5");
    EXPECT_EQ(Query("SELECT status FROM files WHERE path = 'missing.htm'"), (Rows{{"200"}}));

    options.keepHistory = true;
    const DatabaseExportResult kept = Export();
    EXPECT_EQ(kept.crawlsReplaced, 0);
    EXPECT_EQ(kept.crawlId, again.crawlId + 1);
    EXPECT_EQ(Count("crawls"), "2");
    EXPECT_EQ(Count("files"), "10");
    EXPECT_EQ(Count("projects"), "1");

    // Another project file is another project; replacing this one leaves it alone.
    options.projectFile = dir + "/Other.lmp";
    options.keepHistory = false;
    EXPECT_EQ(Export().projectId, 2);
    options.projectFile = dir + "/Site.lmp";
    Export();
    EXPECT_EQ(Query("SELECT project_id, COUNT(*) FROM crawls GROUP BY project_id ORDER BY 1"),
              (Rows{{"1", "1"}, {"2", "1"}}));
    EXPECT_EQ(Count("files"), "10");
}

TEST_F(DatabaseExports, HostileValuesReadBackAsTheyWent) {
    const std::string hostile[] = {
        "'); DROP TABLE files; --",
        "it's \"quoted\" \\ and `ticked`",
        std::string(64 * 1024, 'T') + " end",
        "\xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
        "?, ?); DELETE FROM projects; --",
    };
    int n = 0;
    for (const std::string& text : hostile) {
        ++n;
        FileNode* file = AddProcessed(first, ("h" + std::to_string(n) + ".htm?q='1'").c_str(), 200,
                                      n, "text/html");
        file->title = text.c_str();
        file->responseheaders.Append(text, text);
    }
    // Bytes that are no UTF-8 go in as U+FFFD, and the rest of the text as it is.
    AddProcessed(first, "latin.htm", 200, 1, "text/html")->title = "caf\xE9 \xFF!";
    Export();
    for (const char* table : {"files", "projects", "links", "crawls"})
        EXPECT_NE(Count(table), "0") << table;
    n = 0;
    for (const std::string& text : hostile) {
        SCOPED_TRACE(n);
        const std::string path = "h" + std::to_string(++n) + ".htm?q='1'";
        Statement query(db);
        ASSERT_TRUE(query.Prepare("SELECT f.title, h.name, h.value FROM files f JOIN "
                                  "response_headers h ON h.file_id = f.file_id WHERE f.path = ?"));
        query.BindText(1, path);
        ASSERT_TRUE(query.Execute()) << db.lastError.GetString();
        ASSERT_EQ(query.Fetch(), 0);
        std::string title, name, value;
        ASSERT_TRUE(query.GetText(1, title) && query.GetText(2, name) && query.GetText(3, value));
        EXPECT_EQ(title, text);
        EXPECT_EQ(name, text);
        EXPECT_EQ(value, text);
    }
    EXPECT_EQ(Query("SELECT title FROM files WHERE path = 'latin.htm'"),
              (Rows{{"caf\xEF\xBF\xBD \xEF\xBF\xBD!"}}));
    EXPECT_EQ(StoredText(std::string("a\0b\xC3", 4)), "a\xEF\xBF\xBD"
                                                      "b\xEF\xBF\xBD");
}

TEST_F(DatabaseExports, AFailureKeepsNothingOfTheExport) {
    Export();
    // A table of that name but another shape: the links cannot go in.
    ASSERT_TRUE(db.Execute("DROP TABLE links"));
    ASSERT_TRUE(db.Execute("CREATE TABLE links (something_else INTEGER)"));
    first->FindFile("http://www.example.com/index.htm")->file->title = "Changed";
    const DatabaseExportResult failed = ExportToDatabase(*project, db, options);
    EXPECT_FALSE(failed.done);
    EXPECT_NE(failed.message.find("link"), std::string::npos) << failed.message;
    EXPECT_FALSE(db.InTransaction());
    // The earlier crawl is still there, whole, and none of the new one.
    EXPECT_EQ(Count("crawls"), "1");
    EXPECT_EQ(Count("files"), "5");
    EXPECT_EQ(Query("SELECT title FROM files WHERE url = 'http://www.example.com/index.htm'"),
              (Rows{{"Home, \"sweet\"\r\nhome"}}));

    db.Disconnect();
    EXPECT_FALSE(ExportToDatabase(*project, db, options).done);
}

} // namespace
