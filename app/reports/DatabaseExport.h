// DatabaseExport: a project's crawl results written into any SQL database through ODBC.
#pragma once

#include "LinkmoorReportsExport.h"

#include <cstdint>
#include <string>
#include <string_view>

class Database;
class Project;

struct DatabaseExportOptions {
    // The project file's absolute path: what tells one project from another in the database.
    std::string projectFile;
    // Adds a crawl and keeps the project's older ones; otherwise they are replaced, so the
    // database holds one current copy.
    bool keepHistory = false;
    std::string program; // "Linkmoor Spider 2.1", kept with the crawl
};

struct DatabaseExportResult {
    bool done = false;
    std::string message; // what failed, with the driver's text
    std::int64_t projectId = 0;
    std::int64_t crawlId = 0;
    long crawlsReplaced = 0;
    long sites = 0;
    long files = 0;
    long links = 0;
    long metaTags = 0;
    long headers = 0;
    long discarded = 0;
};

// The version of the tables below, kept with each crawl.
inline constexpr int kDatabaseSchemaVersion = 1;

// Makes the tables that are missing (projects, crawls, sites, files, links, meta_tags,
// response_headers, discarded_links) and writes the project's results in one transaction:
// nothing of it is kept when any part fails. Every value is a bound parameter. The database
// must be connected; the sites are read without their locks, so no crawl may be running.
LINKMOOR_REPORTS_API DatabaseExportResult ExportToDatabase(Project& project, Database& database,
                                                           const DatabaseExportOptions& options);

// A text as its column keeps it: the text columns hold valid UTF-8 without NUL, which every
// database takes as text. Each byte sequence that is no UTF-8, and each NUL, becomes U+FFFD.
LINKMOOR_REPORTS_API std::string StoredText(std::string_view text);
