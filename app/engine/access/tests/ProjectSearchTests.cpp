// Searching a project's records and local copies: kinds, parts, case, filter, lines and stopping.
#include "app/engine/access/ProjectSearch.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ProjectSearch;

struct Page {
    std::string url;
    const char* contenttype;
    long status;
    bool downloaded;
    const char* title;
    std::string body;
};

// One site of processed files with their local copies in a folder of its own.
struct SearchFixture {
    Project project;
    WebSite* site = nullptr;
    std::string root;

    SearchFixture() {
        char pattern[] = "/tmp/find-search-XXXXXX";
        root = mkdtemp(pattern);
        project.projectdir = root.c_str();
        project.localpath = root.c_str();
        site = new WebSite(&project, "http://www.example.com/", true);
        project.AddWebSite(site);
        site->Reset(true);
    }
    ~SearchFixture() { std::filesystem::remove_all(root); }

    FileNode* Add(const Page& page) {
        SiteFile* entry = site->AddFile(page.url.c_str(), 1, true, true);
        FileNode* file = site->AddFileNode(page.url.c_str());
        entry->file = file;
        file->httpstatus = page.status;
        file->contenttype = page.contenttype;
        file->downloaded = page.downloaded;
        file->title = page.title;
        ++site->files;
        String local;
        if (page.downloaded && site->GetLocalFilePath(page.url.c_str(), local)) {
            std::filesystem::create_directories(
                std::filesystem::path(local.GetString()).parent_path());
            std::ofstream(local.GetString(), std::ios::binary) << page.body;
        }
        site->PublishSnapshot();
        return file;
    }

    std::vector<Match> Find(Query query, Outcome* outcome = nullptr) {
        std::vector<Match> found;
        std::atomic<bool> stop{false};
        const Outcome done = ProjectSearch::Run(
            project, query, stop,
            {[&](Match&& match) { found.push_back(std::move(match)); }, nullptr});
        if (outcome) *outcome = done;
        return found;
    }
};

std::vector<std::string> Texts(const std::vector<Match>& matches) {
    std::vector<std::string> texts;
    for (const Match& match : matches)
        texts.push_back(match.url + " | " + match.text);
    return texts;
}

Query Make(Kind kind, FilePart part, const char* text, bool withCase = false,
           const char* filter = "") {
    Query query;
    query.kind = kind;
    query.part = part;
    query.text = text;
    query.casesensitive = withCase;
    query.filter = filter;
    return query;
}

void AddStandardPages(SearchFixture& f) {
    f.Add({"http://www.example.com/index.html", "text/html", 200, true, "Home of abc",
           "<html>\n  <p>abc and ABC again</p>\n\n   \nplain line\r\nlast Abc"});
    f.Add({"http://www.example.com/list.asp?id=1", "text/html; charset=utf-8", 200, true,
           "List abc", "abc in a list\n"});
    f.Add({"http://www.example.com/manual.pdf", "application/pdf", 200, true, "abc manual",
           "abc inside a pdf\n"});
    f.Add({"http://www.example.com/gone.htm", "text/html", 404, true, "abc gone", "abc\n"});
    f.Add({"http://www.example.com/later.htm", "text/html", 200, false, "abc later", ""});
}

TEST(ProjectSearch, InFilesMatchesEachPartWithCaseAndFilter) {
    SearchFixture f;
    AddStandardPages(f);
    auto* home = static_cast<FileNode*>(f.site->rootdir->dirfiles.FindNode("index.html", 0, 1));
    ASSERT_NE(home, nullptr);
    home->EditMetaTags().AddTail(new MetaInfo("keywords", "abc, crawl"));
    home->EditMetaTags().AddTail(new MetaInfo("description", "nothing here"));
    home->EditMetaTags().AddTail(new MetaInfo("author", "ABC Writers"));

    const std::string index = "http://www.example.com/index.html | ";
    const std::string list = "http://www.example.com/list.asp?id=1 | ";
    const struct {
        Query query;
        std::vector<std::string> expected;
    } cases[] = {
        // Not text, status 404 and not downloaded are never searched.
        {Make(Kind::InFiles, FilePart::Title, "ABC"), {index + "Home of abc", list + "List abc"}},
        {Make(Kind::InFiles, FilePart::Title, "ABC", true), {}},
        {Make(Kind::InFiles, FilePart::Title, "abc", false, ".HTM"), {index + "Home of abc"}},
        {Make(Kind::InFiles, FilePart::Title, "abc", true, ".HTM"), {}},
        {Make(Kind::InFiles, FilePart::MetaTags, "abc"),
         {index + "abc, crawl", index + "ABC Writers"}},
        {Make(Kind::InFiles, FilePart::MetaTags, "ABC", true), {index + "ABC Writers"}},
        // One row per line however often it matches; shown as read, leading spaces and all.
        {Make(Kind::InFiles, FilePart::EntireFile, "abc"),
         {index + "  <p>abc and ABC again</p>", index + "last Abc", list + "abc in a list"}},
        {Make(Kind::InFiles, FilePart::EntireFile, "Abc", true), {index + "last Abc"}},
        {Make(Kind::InFiles, FilePart::EntireFile, "plain line"), {index + "plain line"}},
    };
    for (const auto& test : cases) {
        Outcome outcome = Outcome::Stopped;
        EXPECT_EQ(Texts(f.Find(test.query, &outcome)), test.expected)
            << "search for " << test.query.text << " part " << int(test.query.part) << " case "
            << test.query.casesensitive << " filter " << test.query.filter;
        EXPECT_EQ(outcome, Outcome::Completed);
    }
}

TEST(ProjectSearch, FilenamesAndLinksSearchTheRecordedURLs) {
    SearchFixture f;
    AddStandardPages(f);
    FileNode* home = static_cast<FileNode*>(f.site->rootdir->dirfiles.FindNode("index.html", 0, 1));
    auto* link = new LinkNode("http://www.example.com/Gone.htm");
    link->count = 3;
    home->EditPageLinks().AddTail(link);
    home->EditPageLinks().AddTail(new LinkNode("mailto:someone@example.com"));

    std::vector<Match> names = f.Find(Make(Kind::Filenames, FilePart::Title, "GONE"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, "http://www.example.com/gone.htm");
    EXPECT_EQ(names[0].httpstatus, 404);
    EXPECT_EQ(names[0].file.file, "gone.htm");
    EXPECT_EQ(f.Find(Make(Kind::Filenames, FilePart::Title, ".HTM", true)).size(), 0u);
    EXPECT_EQ(f.Find(Make(Kind::Filenames, FilePart::Title, "example")).size(), 5u);

    // Links are searched only where the site keeps them in detail.
    EXPECT_TRUE(f.Find(Make(Kind::Links, FilePart::Title, "gone")).empty());
    Query links = Make(Kind::Links, FilePart::Title, "gone");
    EXPECT_EQ(CheckSearchable(f.project, links), Lack::NoDetailedLinks);
    f.site->settings.detailedlinks = true;
    f.site->linkslist.AddTail(new LinkNode("http://www.example.com/Gone.htm"));
    EXPECT_EQ(CheckSearchable(f.project, links), Lack::None);
    EXPECT_EQ(Texts(f.Find(links)),
              std::vector<std::string>{
                  "http://www.example.com/index.html | http://www.example.com/Gone.htm (3)"});
    EXPECT_TRUE(f.Find(Make(Kind::Links, FilePart::Title, "gone", true)).empty());
}

TEST(ProjectSearch, RefusesWhatHasNothingToSearch) {
    SearchFixture f;
    EXPECT_EQ(CheckSearchable(f.project, Make(Kind::InFiles, FilePart::Title, "a")),
              Lack::NothingDownloaded);
    EXPECT_EQ(CheckSearchable(f.project, Make(Kind::Filenames, FilePart::Title, "a")),
              Lack::NothingMapped);
    AddStandardPages(f);
    EXPECT_EQ(CheckSearchable(f.project, Make(Kind::Filenames, FilePart::Title, "a")), Lack::None);
    EXPECT_EQ(CheckSearchable(f.project, Make(Kind::InFiles, FilePart::Title, "a")), Lack::None);
    f.site->settings.downloadfiles = false;
    EXPECT_EQ(CheckSearchable(f.project, Make(Kind::InFiles, FilePart::Title, "a")),
              Lack::NothingDownloaded);
}

TEST(ProjectSearch, ReadsLinesInPiecesOfTheLineSize) {
    SearchFixture f;
    const std::string path = f.root + "/lines.txt";
    const std::string longLine(kLineBytes + 10, 'x');
    // A piece ends at exactly the line size: the line end after it gives an empty line.
    const std::string exact(kLineBytes, 'y');
    std::ofstream(path, std::ios::binary) << "one\r\n"
                                          << longLine << "\n"
                                          << exact << "\ntwo\r\rthree";
    std::vector<std::string> lines;
    std::atomic<bool> stop{false};
    ASSERT_TRUE(ReadLines(path, stop, [&](std::string_view l) { lines.emplace_back(l); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", std::string(kLineBytes, 'x'),
                                               std::string(10, 'x'), exact, "", "two\r\rthree"}));
    EXPECT_FALSE(ReadLines(f.root + "/none.txt", stop, [](std::string_view) {}));
}

// A search reads copies with the site's lock released, and stops when asked with what it found.
TEST(ProjectSearch, LeavesTheSiteFreeWhileReadingAndStopsWhenAsked) {
    SearchFixture f;
    for (int i = 0; i < 20; ++i)
        f.Add({"http://www.example.com/p" + std::to_string(i) + ".htm", "text/html", 200, true, "t",
               "needle one\nneedle two\n"});
    std::atomic<bool> stop{false};
    std::vector<Match> found;
    bool lockFree = true;
    const Outcome outcome =
        ProjectSearch::Run(f.project, Make(Kind::InFiles, FilePart::EntireFile, "NEEDLE"), stop,
                           {[&](Match&& match) {
                                // Another thread, as a crawl would, takes the lock while a copy is
                                // read.
                                lockFree = lockFree && std::async(std::launch::async, [&] {
                                                           const bool had = f.site->lock.try_lock();
                                                           if (had) f.site->lock.unlock();
                                                           return had;
                                                       }).get();
                                found.push_back(std::move(match));
                                if (found.size() == 3) stop = true;
                            },
                            nullptr});
    EXPECT_TRUE(lockFree);
    EXPECT_EQ(outcome, Outcome::Stopped);
    // The file under way is read to the end of its block; no other file is begun.
    EXPECT_EQ(found.size(), 4u);
}

} // namespace

namespace {

// A large site is copied over several holds of its lock; every entry is searched once.
TEST(ProjectSearch, CopiesALargeSiteInPiecesWithoutLosingOrRepeatingEntries) {
    SearchFixture f;
    f.site->settings.sortqueue = true;
    for (int i = 0; i < 2500; ++i)
        f.Add({"http://www.example.com/f" + std::to_string(i) + ".gif", "image/gif", 200, false, "",
               ""});
    std::vector<Match> found = f.Find(Make(Kind::Filenames, FilePart::Title, ".GIF"));
    ASSERT_EQ(found.size(), 2500u);
    std::set<std::string> urls;
    for (const Match& match : found)
        urls.insert(match.url);
    EXPECT_EQ(urls.size(), 2500u);
}

} // namespace
