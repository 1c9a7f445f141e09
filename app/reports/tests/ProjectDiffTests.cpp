// What changed between two crawls: matched pages and links, the exit's verdict, and the three
// ways of writing it.
#include "ReportFixture.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/SiteFile.h"
#include "app/reports/ProjectDiff.h"
#include "inet/InetFile.h"

#include <filesystem>

namespace {

class ProjectDiffs : public ReportFixture {
protected:
    // The fixture's project as the crawl before saw it: built the same way, then set back.
    void SetUp() override {
        ReportFixture::SetUp();
        older = std::move(project);
        olderDir = dir;
        types.Empty();
        ReportFixture::SetUp();
        // Pages: one added, one gone, one with a new status, title and size.
        AddProcessed(first, "new.htm", 200, 10, "text/html")->title = "New \x1b[2J page";
        FileNode* index = first->FindFile("http://www.example.com/index.htm")->file;
        index->title = "Home | <b>renamed</b>";
        index->size = 2048;
        first->FindFile("http://www.example.com/logo.gif")->file->httpstatus = 500;
        first->FindFile("http://www.example.com/stalled.htm")->file = nullptr;
        // Links: about.htm broke, gone.htm mended, a new link broken, moved.htm broken in both.
        Link(*first, "http://www.example.com/about.htm")->status = 404;
        Link(*first, "http://www.example.com/gone.htm")->status = 200;
        AddLink(first, "http://www.example.com/fresh.htm", InetFile::kServiceHttp, 1, 410, "");
        Link(*first, "http://www.example.com/moved.htm")->status = 302;
    }

    static LinkNode* Link(WebSite& site, const char* url) {
        return static_cast<LinkNode*>(site.linkslist.FindNode(url, 0, 0));
    }

    void TearDown() override {
        older.reset();
        std::error_code error;
        std::filesystem::remove_all(olderDir, error);
        ReportFixture::TearDown();
    }

    std::unique_ptr<Project> older;
    std::string olderDir;
};

TEST_F(ProjectDiffs, FindsEveryKindOfChange) {
    const std::vector<ProjectChange> changes = DiffProjects(*older, *project);
    std::vector<std::pair<ChangeKind, std::string>> found;
    for (const ProjectChange& c : changes)
        found.emplace_back(c.kind, c.url);
    const std::string root = "http://www.example.com/";
    EXPECT_EQ(found, (std::vector<std::pair<ChangeKind, std::string>>{
                         {ChangeKind::kPageAdded, root + "new.htm"},
                         {ChangeKind::kPageRemoved, root + "stalled.htm"},
                         {ChangeKind::kTitleChanged, root + "index.htm"},
                         {ChangeKind::kSizeChanged, root + "index.htm"},
                         {ChangeKind::kStatusChanged, root + "logo.gif"},
                         {ChangeKind::kLinkBroken, root + "about.htm"},
                         {ChangeKind::kLinkBroken, root + "fresh.htm"},
                         {ChangeKind::kLinkMended, root + "gone.htm"},
                     }));
    EXPECT_TRUE(SomethingBroke(changes));
    EXPECT_FALSE(changes[6].before.known) << "fresh.htm is new to the site";

    // Only a mend and a page that got better: nothing broke.
    std::vector<ProjectChange> better = {changes[7], changes[4]};
    std::swap(better[1].before, better[1].after);
    EXPECT_FALSE(SomethingBroke(better));
    EXPECT_TRUE(DiffProjects(*older, *older).empty());
}

TEST_F(ProjectDiffs, WrittenForPeopleAndTools) {
    const std::vector<ProjectChange> changes = DiffProjects(*older, *project);
    const std::string text = FormatChanges(changes, DiffFormat::kText);
    for (const char* line :
         {"page-added  http://www.example.com/new.htm  200 Ok, 10 bytes, \"New \\x1b[2J page\"\n",
          "page-removed  http://www.example.com/stalled.htm  0, 0 bytes\n",
          "title-changed  http://www.example.com/index.htm  \"Home, \\\"sweet\\\"\\r\\nhome\" -> "
          "\"Home | <b>renamed</b>\"\n",
          "size-changed  http://www.example.com/index.htm  1024 -> 2048 bytes\n",
          "status-changed  http://www.example.com/logo.gif  200 Ok -> 500 Internal Server Error\n",
          "link-broken  http://www.example.com/fresh.htm  410 the resource is no longer available "
          "(new link)\n",
          "link-mended  http://www.example.com/gone.htm  200 Ok (was 404 Not Found)\n",
          "1 pages added, 1 removed, 3 changes to pages; 2 links newly broken, 1 mended\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no escape reaches a terminal";

    const std::string json = FormatChanges(changes, DiffFormat::kJsonLines);
    EXPECT_NE(
        json.find("{\"change\":\"link-broken\",\"site\":\"http://www.example.com\",\"url\":"
                  "\"http://www.example.com/about.htm\",\"old_status\":200,\"new_status\":404}\n"),
        std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"change\":\"link-broken\",\"site\":\"http://www.example.com\",\"url\":"
                        "\"http://www.example.com/fresh.htm\",\"new_status\":410}\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"old_title\":\"Home, \\\"sweet\\\"\\r\\nhome\",\"new_title\":\"Home | "
                        "<b>renamed</b>\"}"),
              std::string::npos)
        << json;

    const std::string markdown = FormatChanges(changes, DiffFormat::kMarkdown);
    EXPECT_EQ(markdown.rfind("# Changes since the last crawl\n\n1 pages added", 0), 0u) << markdown;
    EXPECT_NE(markdown.find("## Newly broken links\n\n| URL | Change | Before | Now |\n"),
              std::string::npos);
    // A title's markup and pipes stay text in their cell.
    EXPECT_NE(markdown.find("| \"Home \\| &lt;b&gt;renamed&lt;/b&gt;\" |"), std::string::npos)
        << markdown;
    EXPECT_EQ(markdown.find("<b>"), std::string::npos);

    EXPECT_EQ(FormatChanges({}, DiffFormat::kText), "No changes.\n");
    EXPECT_EQ(FormatChanges({}, DiffFormat::kJsonLines), "");
}

} // namespace
