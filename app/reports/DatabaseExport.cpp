// DatabaseExport: the schema, the replacement of a project's earlier rows, and the rows of a crawl.
#include "app/reports/DatabaseExport.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/parse/PageCharset.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteFile.h"
#include "app/engine/model/WebSite.h"
#include "app/reports/ElapsedTime.h"
#include "app/reports/LinkTypeText.h"
#include "app/reports/Sitemap.h"
#include "odbc/Database.h"
#include "odbc/Statement.h"

#include <ctime>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// GetString can hand back null, and building a std::string from null is undefined, so null becomes
// the empty text here.
std::string Text(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

// Each table: its name and its columns, "I" standing for the whole-number type and "T" for the
// text type the data source names. The crawl comes first in every key, so removing a crawl's
// rows follows the key.
struct Table {
    const char* name;
    const char* columns;
};

// The one table without a crawl_id: a project keeps its row and its project_id from one export to
// the next, and FindProject updates the row in place.
constexpr Table kProjects = {
    "projects", "project_id I NOT NULL, project_file T, name T, project_dir T, date_created T, "
                "run_date T, end_date T, save_date T, PRIMARY KEY (project_id)"};
// crawl_id alone is the key, so it is unique across all projects. No table declares a foreign key;
// the rows stay linked only through the ids the Writer binds and the order in which it deletes.
constexpr Table kCrawls = {"crawls", "crawl_id I NOT NULL, project_id I NOT NULL, exported T, "
                                     "program T, schema_version I, run_date T, end_date T, "
                                     "PRIMARY KEY (crawl_id)"};
constexpr Table kSites = {"sites",
                          "crawl_id I NOT NULL, site_id I NOT NULL, root_url T, start_url T, "
                          "state T, files I, links I, external_links I, errors I, total_bytes I, "
                          "seconds I, PRIMARY KEY (crawl_id, site_id)"};
constexpr Table kFiles = {
    "files", "crawl_id I NOT NULL, file_id I NOT NULL, site_id I, url T, path T, status I, "
             "content_type T, file_type T, size I, title T, link_level I, date_processed T, "
             "date_modified T, download_seconds I, downloaded I, local_path T, "
             "PRIMARY KEY (crawl_id, file_id)"};
// from_file_id, from_url and position may be NULL, for a link that is recorded for the site but
// shown by no page row. Yes-or-no values such as is_external are kept as 1 or 0 in a whole-number
// column.
constexpr Table kLinks = {
    "links", "crawl_id I NOT NULL, link_id I NOT NULL, site_id I, from_file_id I, from_url T, "
             "to_url T, position I, link_text T, link_count I, type T, status I, is_external I, "
             "date_checked T, info T, PRIMARY KEY (crawl_id, link_id)"};
// position belongs to the key because a page may repeat a name, and the name alone would then
// collide.
constexpr Table kMetaTags = {"meta_tags", "crawl_id I NOT NULL, file_id I NOT NULL, position I "
                                          "NOT NULL, name T, value T, "
                                          "PRIMARY KEY (crawl_id, file_id, position)"};
constexpr Table kHeaders = {"response_headers",
                            "crawl_id I NOT NULL, file_id I NOT NULL, position I NOT NULL, "
                            "name T, value T, PRIMARY KEY (crawl_id, file_id, position)"};
constexpr Table kDiscarded = {"discarded_links",
                              "crawl_id I NOT NULL, link_id I NOT NULL, site_id I, url T, "
                              "link_text T, link_count I, reason T, "
                              "PRIMARY KEY (crawl_id, link_id)"};

// The tables that hang on a crawl, removed before the crawl itself.
constexpr const Table* kCrawlTables[] = {&kSites,    &kFiles,   &kLinks,
                                         &kMetaTags, &kHeaders, &kDiscarded};

std::string Columns(const char* columns, const std::string& integer, const std::string& text) {
    std::string out;
    for (const char* c = columns; *c; ++c) {
        // A type letter stands alone after a blank: " I," or " T ".
        const bool alone = c > columns && c[-1] == ' ' && (c[1] == ',' || c[1] == ' ' || !c[1]);
        if (alone && *c == 'I')
            out += integer;
        else if (alone && *c == 'T')
            out += text;
        else
            out += *c;
    }
    return out;
}

// The program's date text ("1/2/2024 10:31:00 AM", local time) as "2024-01-02 10:31:00",
// which sorts and which SQL reads as a timestamp; a text that is no date stays as it is.
std::string IsoLocal(const std::string& text) {
    std::int64_t seconds = 0;
    // An empty text takes this way out too, so a missing date is stored as an empty text, not as
    // NULL.
    if (!ParseDateText(text, seconds)) return text;
    const auto when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // ParseDateText read the text as local time, so it has to be split as local time again; a UTC
    // conversion would shift the clock time by the zone's offset.
    localtime_r(&when, &parts);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &parts);
    return out;
}

// Carries out one export. Run makes the tables, then opens a transaction, settles the project and
// crawl ids, prepares the row statements and calls WriteSite for each site. The result is also
// working state: FindProject sets projectId, which the removal and WriteCrawl read, and WriteCrawl
// sets crawlId, which every later row carries. Only references are held, so the project, database,
// options and result must outlive the Writer.
class Writer {
public:
    Writer(Project& project, Database& database, const DatabaseExportOptions& options,
           DatabaseExportResult& result)
        : project(project), db(database), options(options), result(result) {}

    bool Run();

private:
    // Returns false in every case, so a caller can write "step || Fail(...)" or "return
    // Fail(...)". It reads db.lastError at once, so call it straight after the step that failed,
    // before another database call can change that text.
    bool Fail(const std::string& what) {
        result.message = what + ": " + Text(db.lastError);
        return false;
    }
    bool Prepare(Statement& statement, const std::string& text) {
        return statement.Prepare(text) || Fail("preparing " + text);
    }
    bool Execute(Statement& statement, const char* what) {
        return statement.Execute() || Fail(std::string("writing ") + what);
    }
    // Every text goes in as its column keeps it.
    static void BindText(Statement& s, unsigned short n, const std::string& text) {
        s.BindText(n, StoredText(text));
    }
    bool EnsureTables();
    bool Highest(const char* table, const char* column, std::int64_t& highest);
    bool FindProject();
    bool RemoveOlderCrawls();
    bool WriteCrawl();
    bool WriteSite(WebSite& site, std::int64_t siteId);

    Project& project;
    Database& db;
    const DatabaseExportOptions& options;
    DatabaseExportResult& result;

    // Prepared once in Run and executed again for each row. They are initialised from db, and
    // members are initialised in the order of declaration, so db must stay declared above them.
    Statement sites{db}, files{db}, links{db}, metaTags{db}, headers{db}, discarded{db};
    // These run on through all sites of the crawl, because the keys hold crawl_id and the row's id
    // but not site_id. If the first site uses file ids 1 to 40, the second starts at 41.
    std::int64_t nextFile = 1, nextLink = 1, nextDiscarded = 1;
};

// Makes only the tables that are missing. One that exists is left as it is and its columns are not
// compared, so an edit to the column lists above does not reach a database that already has the
// table.
bool Writer::EnsureTables() {
    std::string integer, text;
    // When the data source names no matching type, a common SQL type name is used instead.
    if (!db.TypeName(ColumnType::kBigInt, integer)) integer = "BIGINT";
    if (!db.TypeName(ColumnType::kLongText, text)) text = "TEXT";
    // A new table must be added to this list to be made, and to kCrawlTables as well if its rows
    // belong to a crawl, or replacing a crawl would leave them behind.
    for (const Table* table :
         {&kProjects, &kCrawls, &kSites, &kFiles, &kLinks, &kMetaTags, &kHeaders, &kDiscarded}) {
        bool exists = false;
        // The return value tells whether the lookup worked; the answer itself comes back in
        // exists. A failed lookup must not be taken for a missing table.
        if (!db.TableExists(table->name, exists))
            return Fail(std::string("looking for the table ") + table->name);
        if (exists) continue;
        const std::string create = std::string("CREATE TABLE ") + table->name + " (" +
                                   Columns(table->columns, integer, text) + ")";
        if (!db.Execute(create.c_str()))
            return Fail(std::string("making the table ") + table->name);
    }
    return true;
}

// Callers add one to the result to get the next free id. Table and column names cannot be bound as
// parameters, so they are joined into the text; pass only fixed names from the code.
bool Writer::Highest(const char* table, const char* column, std::int64_t& highest) {
    Statement query(db);
    if (!Prepare(query, std::string("SELECT MAX(") + column + ") FROM " + table)) return false;
    if (!query.Execute()) return Fail(std::string("reading ") + table);
    // Set before the fetch, so that 0 stands when no row comes back and the first id is then 1.
    highest = 0;
    if (query.Fetch() == 0) query.GetInteger(1, highest);
    return true;
}

// Projects are few: their files are compared here rather than by the database, which may not
// compare long texts at all.
bool Writer::FindProject() {
    Statement query(db);
    if (!Prepare(query, "SELECT project_id, project_file FROM projects")) return false;
    if (!query.Execute()) return Fail("reading projects");
    // The column holds the path as StoredText left it, so the path sought must go through the same
    // change. Otherwise a path with bytes that are not UTF-8 would never match, and each export
    // would add another project.
    const std::string file = StoredText(options.projectFile);
    while (query.Fetch() == 0) {
        std::int64_t id = 0;
        std::string stored;
        if (query.GetInteger(1, id) && query.GetText(2, stored) && stored == file) {
            result.projectId = id;
            break;
        }
    }
    // The loop may stop with rows still unread, and some ODBC drivers allow only one open cursor
    // on a connection, so it is closed before the next statement runs.
    query.CloseCursor();

    Statement write(db);
    // Ids start at 1, so 0 means that no row matched. This must be noted before Highest overwrites
    // projectId: with a highest id of 7, a new project becomes 8 and would otherwise look like a
    // known one.
    const bool known = result.projectId != 0;
    if (!known && !Highest("projects", "project_id", result.projectId)) return false;
    if (!known) ++result.projectId;
    // Both statements take the same eight parameters in the same order, with project_id last, so
    // the binds below serve either. Keep the two orders alike when adding a column.
    if (!Prepare(write, known ? "UPDATE projects SET project_file = ?, name = ?, project_dir = ?, "
                                "date_created = ?, run_date = ?, end_date = ?, save_date = ? "
                                "WHERE project_id = ?"
                              : "INSERT INTO projects (project_file, name, project_dir, "
                                "date_created, run_date, end_date, save_date, project_id) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
        return false;
    BindText(write, 1, options.projectFile);
    BindText(write, 2, Text(project.projectname));
    BindText(write, 3, Text(project.projectdir));
    BindText(write, 4, IsoLocal(Text(project.datecreated)));
    BindText(write, 5, IsoLocal(Text(project.rundate)));
    BindText(write, 6, IsoLocal(Text(project.enddate)));
    BindText(write, 7, IsoLocal(Text(project.savedate)));
    write.BindInteger(8, result.projectId);
    return Execute(write, "the project");
}

// The rows below a crawl go first, because each DELETE finds its crawl ids through the crawls
// table. With the crawls gone, the inner SELECT would be empty and those rows would stay for good.
// For a new project every DELETE simply matches nothing.
bool Writer::RemoveOlderCrawls() {
    Statement count(db);
    if (!Prepare(count, "SELECT COUNT(*) FROM crawls WHERE project_id = ?")) return false;
    count.BindInteger(1, result.projectId);
    if (!count.Execute()) return Fail("reading crawls");
    std::int64_t older = 0;
    if (count.Fetch() == 0) count.GetInteger(1, older);
    // Counted before the deletes, while the crawls are still there to count.
    result.crawlsReplaced = static_cast<long>(older);
    count.CloseCursor();
    for (const Table* table : kCrawlTables) {
        Statement remove(db);
        if (!Prepare(remove, std::string("DELETE FROM ") + table->name +
                                 " WHERE crawl_id IN (SELECT crawl_id FROM crawls WHERE "
                                 "project_id = ?)"))
            return false;
        remove.BindInteger(1, result.projectId);
        if (!Execute(remove, table->name)) return false;
    }
    Statement remove(db);
    if (!Prepare(remove, "DELETE FROM crawls WHERE project_id = ?")) return false;
    remove.BindInteger(1, result.projectId);
    return Execute(remove, "crawls");
}

// Must follow RemoveOlderCrawls, which deletes by project_id and would take the new crawl too. The
// id is one above the highest of all projects: if crawl 3 belongs to another project and this
// project's crawl 5 was just removed, the new one is 4; with history kept it is 6.
bool Writer::WriteCrawl() {
    if (!Highest("crawls", "crawl_id", result.crawlId)) return false;
    ++result.crawlId;
    Statement crawl(db);
    if (!Prepare(crawl, "INSERT INTO crawls (crawl_id, project_id, exported, program, "
                        "schema_version, run_date, end_date) VALUES (?, ?, ?, ?, ?, ?, ?)"))
        return false;
    crawl.BindInteger(1, result.crawlId);
    crawl.BindInteger(2, result.projectId);
    BindText(crawl, 3, W3cDateTime(std::time(nullptr)));
    BindText(crawl, 4, options.program);
    crawl.BindInteger(5, kDatabaseSchemaVersion);
    BindText(crawl, 6, IsoLocal(Text(project.rundate)));
    BindText(crawl, 7, IsoLocal(Text(project.enddate)));
    return Execute(crawl, "the crawl");
}

// Writes the site's row, then each file with its meta tags, headers and page links, then the links
// no page showed, then the discarded ones. Needs the crawl id and the six prepared statements from
// Run. The first failure returns false and leaves it to Run to roll back.
bool Writer::WriteSite(WebSite& site, std::int64_t siteId) {
    sites.BindInteger(1, result.crawlId);
    sites.BindInteger(2, siteId);
    BindText(sites, 3, Text(site.rooturl));
    BindText(sites, 4, Text(site.url));
    BindText(sites, 5, site.GetStateName());
    sites.BindInteger(6, site.files);
    sites.BindInteger(7, site.links);
    sites.BindInteger(8, site.externallinks);
    sites.BindInteger(9, site.errors);
    sites.BindInteger(10, site.totalbytes);
    sites.BindInteger(11, site.seconds);
    if (!Execute(sites, "a site")) return false;
    ++result.sites;

    // The site's link records by their URL, and those a page's link row already showed.
    std::unordered_set<const LinkNode*> shown;
    // Looks up the site's own record for a page's link by name, with letter case treated as the
    // site's settings say. It may find none, and writeLink copes with null.
    auto master = [&](const LinkNode& pageLink) -> const LinkNode* {
        return static_cast<const LinkNode*>(
            site.linkslist.FindNode(pageLink.GetName(), site.settings.casesensitiveurls, 1));
    };
    // Joins two sources in one row: the page's link gives the URL, link text and count, while the
    // site's record gives type, status, external flag, date and info. Without a record, the link
    // itself supplies both halves.
    auto writeLink = [&](const LinkNode& link, const LinkNode* record,
                         std::optional<std::int64_t> from, const std::string& fromUrl,
                         long position) {
        const LinkNode& shownRecord = record ? *record : link;
        links.BindInteger(1, result.crawlId);
        links.BindInteger(2, nextLink++);
        links.BindInteger(3, siteId);
        // Without a page, fromUrl and position are ignored and NULL is bound. Both branches bind
        // the same three parameters, since the one statement serves rows of either kind.
        if (from) {
            links.BindInteger(4, *from);
            BindText(links, 5, fromUrl);
            links.BindInteger(7, position);
        } else {
            links.BindNull(4);
            links.BindNull(5);
            links.BindNull(7);
        }
        BindText(links, 6, Text(link.name));
        BindText(links, 8, Text(link.link));
        links.BindInteger(9, link.count);
        BindText(links, 10, LinkTypeText(site, shownRecord));
        links.BindInteger(11, shownRecord.status);
        links.BindInteger(12, shownRecord.external ? 1 : 0);
        BindText(links, 13, IsoLocal(Text(shownRecord.date)));
        BindText(links, 14, Text(shownRecord.info));
        if (!Execute(links, "a link")) return false;
        ++result.links;
        return true;
    };

    for (const Node* n = site.filelist.head; n; n = n->next) {
        const auto* entry = static_cast<const SiteFile*>(n);
        const FileNode* file = entry->file;
        // An entry without a FileNode has no results to store, so it gets no row and uses up no
        // file id.
        if (!file) continue;
        const std::int64_t fileId = nextFile++;
        // This full address is also used below to find the file type and the local path, and it
        // becomes from_url in the rows of the page's links.
        const std::string url = Text(site.BuildFileURL(entry->GetName(), entry->servicetype));
        files.BindInteger(1, result.crawlId);
        files.BindInteger(2, fileId);
        files.BindInteger(3, siteId);
        BindText(files, 4, url);
        BindText(files, 5, Text(entry->name));
        files.BindInteger(6, file->httpstatus);
        BindText(files, 7, Text(file->contenttype));
        // A type that is unknown, or known but without a description, is stored as NULL and not as
        // an empty text.
        const FileType* type = site.FindFileType(url.c_str(), false);
        if (type && !type->desc.IsEmpty())
            BindText(files, 8, Text(type->desc));
        else
            files.BindNull(8);
        files.BindInteger(9, file->size);
        BindText(files, 10, Text(file->title));
        files.BindInteger(11, entry->linklevel);
        BindText(files, 12, IsoLocal(Text(file->dateprocessed)));
        // The time PageLastModified can give is preferred. Failing that, the stored text goes in
        // unchanged, so readers of the column should not count on a single date form; with
        // neither, it is NULL.
        if (const std::optional<std::time_t> modified = PageLastModified(*file))
            BindText(files, 13, W3cDateTime(*modified));
        else if (!file->datemodified.IsEmpty())
            BindText(files, 13, Text(file->datemodified));
        else
            files.BindNull(13);
        files.BindInteger(14, file->seconds);
        files.BindInteger(15, file->downloaded ? 1 : 0);
        String local;
        // The local path is worked out only for a downloaded file, so a path in this column goes
        // with downloaded = 1.
        if (file->downloaded && site.GetLocalFilePath(url.c_str(), local))
            BindText(files, 16, Text(local));
        else
            files.BindNull(16);
        if (!Execute(files, "a file")) return false;
        ++result.files;

        // Counts from 1 within this file and keeps the order of the list. It starts again for
        // headers and for links, which are numbered in tables of their own.
        long position = 0;
        for (const Node* m = file->MetaTags().head; m; m = m->next) {
            const auto* meta = static_cast<const MetaInfo*>(m);
            metaTags.BindInteger(1, result.crawlId);
            metaTags.BindInteger(2, fileId);
            metaTags.BindInteger(3, ++position);
            BindText(metaTags, 4, meta->GetName());
            BindText(metaTags, 5, Text(meta->value));
            if (!Execute(metaTags, "a meta tag")) return false;
            ++result.metaTags;
        }
        position = 0;
        // A header name may come more than once, as Set-Cookie does; the position keeps such rows
        // apart in the key.
        for (const auto& [name, value] : file->responseheaders) {
            headers.BindInteger(1, result.crawlId);
            headers.BindInteger(2, fileId);
            headers.BindInteger(3, ++position);
            BindText(headers, 4, std::string(name));
            BindText(headers, 5, std::string(value));
            if (!Execute(headers, "a response header")) return false;
            ++result.headers;
        }
        position = 0;
        for (const Node* l = file->PageLinks().head; l; l = l->next) {
            const auto* pageLink = static_cast<const LinkNode*>(l);
            const LinkNode* record = master(*pageLink);
            // Records are remembered by address, so one that several pages link to is held once.
            // If two pages link to it, it gets two link rows here and none in the pass over the
            // site's list below.
            if (record) shown.insert(record);
            if (!writeLink(*pageLink, record, fileId, url, ++position)) return false;
        }
    }
    // What the site recorded that no page's link row showed (all of it, when the project kept
    // no page links): a row without a page.
    for (const Node* n = site.linkslist.head; n; n = n->next) {
        const auto* link = static_cast<const LinkNode*>(n);
        // The site's record stands for both the link and its record here, so all the columns come
        // from it.
        if (!shown.count(link) && !writeLink(*link, link, std::nullopt, "", 0)) return false;
    }
    // These are numbered by their own counter, and the link's info text is what goes into the
    // reason column.
    for (const Node* n = site.discardedlist.head; n; n = n->next) {
        const auto* link = static_cast<const LinkNode*>(n);
        discarded.BindInteger(1, result.crawlId);
        discarded.BindInteger(2, nextDiscarded++);
        discarded.BindInteger(3, siteId);
        BindText(discarded, 4, Text(link->name));
        BindText(discarded, 5, Text(link->link));
        discarded.BindInteger(6, link->count);
        BindText(discarded, 7, Text(link->info));
        if (!Execute(discarded, "a discarded link")) return false;
        ++result.discarded;
    }
    return true;
}

bool Writer::Run() {
    if (!db.IsOpen()) {
        result.message = "not connected to a database";
        return false;
    }
    // Some databases commit each table definition at once: the tables are made before the
    // transaction, which then holds only the rows.
    if (!EnsureTables()) return false;
    if (!db.BeginTransaction()) return Fail("beginning a transaction");
    // The order of this chain matters, and the first failure skips the rest. FindProject supplies
    // the id that the removal and WriteCrawl use, and keepHistory leaves the removal out. In each
    // INSERT the column order fixes the parameter numbers WriteSite binds, so change the two
    // together.
    const bool written =
        FindProject() && (options.keepHistory || RemoveOlderCrawls()) && WriteCrawl() &&
        Prepare(sites, "INSERT INTO sites (crawl_id, site_id, root_url, start_url, state, files, "
                       "links, external_links, errors, total_bytes, seconds) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") &&
        Prepare(files, "INSERT INTO files (crawl_id, file_id, site_id, url, path, status, "
                       "content_type, file_type, size, title, link_level, date_processed, "
                       "date_modified, download_seconds, downloaded, local_path) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") &&
        Prepare(links, "INSERT INTO links (crawl_id, link_id, site_id, from_file_id, from_url, "
                       "to_url, position, link_text, link_count, type, status, is_external, "
                       "date_checked, info) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") &&
        Prepare(metaTags, "INSERT INTO meta_tags (crawl_id, file_id, position, name, value) "
                          "VALUES (?, ?, ?, ?, ?)") &&
        Prepare(headers, "INSERT INTO response_headers (crawl_id, file_id, position, name, "
                         "value) VALUES (?, ?, ?, ?, ?)") &&
        Prepare(discarded, "INSERT INTO discarded_links (crawl_id, link_id, site_id, url, "
                           "link_text, link_count, reason) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // A failure in the chain above skips the loop as well, so both kinds of failure reach the same
    // rollback. A project without sites still commits its project and crawl rows.
    bool sitesWritten = written;
    std::int64_t siteId = 0;
    for (Node* n = project.websites.head; sitesWritten && n; n = n->next)
        sitesWritten = WriteSite(*static_cast<WebSite*>(n), ++siteId);
    // The step that failed has already put its message into the result, so only the rollback is
    // left to do.
    if (!sitesWritten) {
        db.Rollback();
        return false;
    }
    if (!db.Commit()) {
        // Called only for the message; it has to come before Rollback, which is another database
        // call and could change lastError.
        Fail("committing");
        db.Rollback();
        return false;
    }
    return true;
}

} // namespace

std::string StoredText(std::string_view text) {
    // NUL is itself valid UTF-8, so this step does not deal with it and the loop below has to.
    const std::string valid = ValidUtf8(text);
    std::string out;
    // Only a starting size: each NUL grows from one byte to three, so "a", NUL, "b" turns from 3
    // bytes into 5.
    out.reserve(valid.size());
    for (char c : valid) {
        // Looking at single bytes is enough, because in valid UTF-8 a zero byte never forms part
        // of a longer character.
        if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
    return out;
}

// Runs a single Writer over a fresh result. On success the result holds the ids and row counts
// that were committed.
DatabaseExportResult ExportToDatabase(Project& project, Database& database,
                                      const DatabaseExportOptions& options) {
    DatabaseExportResult result;
    Writer writer(project, database, options, result);
    result.done = writer.Run();
    if (!result.done) {
        // After a failure the ids and counts describe rows that were not kept, for example files =
        // 300 when file 301 failed. They are all reset, and only the message is carried over, with
        // done left false.
        const DatabaseExportResult failed = result;
        result = DatabaseExportResult{};
        result.message = failed.message;
    }
    return result;
}
