// Browsing copies of a site's tree: rows by directory, files by reference, paths from the root.
#include "app/engine/access/SiteBrowse.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

namespace {

using std::chrono::milliseconds;

std::vector<std::string> Names(const DirListing& listing) {
    std::vector<std::string> names;
    for (const DirRow& dir : listing.dirs)
        names.push_back(dir.name + "/");
    for (const FileRow& file : listing.files)
        names.push_back(file.name);
    return names;
}

TEST(SiteBrowse, ListsOneDirectoryAndFindsItsFilesAgain) {
    Project project;
    auto* site = new WebSite(&project, "http://www.example.com/", true);
    project.AddWebSite(site);
    site->Reset(true);
    for (const char* url :
         {"http://www.example.com/index.html", "http://www.example.com/b/c/deep.htm",
          "http://www.example.com/page.asp", "http://www.example.com/page.asp?id=2",
          "http://www.example.com/a/", "http://www.example.com/b/one.htm"}) {
        FileNode* file = site->AddFileNode(url);
        ASSERT_NE(file, nullptr) << url;
        file->httpstatus = 200;
    }
    static_cast<FileNode*>(site->rootdir->dirfiles.FindNode("index.html", 0, 1))->size = 1748;

    DirListing root;
    ASSERT_EQ(SiteBrowse::ListDirectory(project, site->id, "", milliseconds(0), root),
              SiteAccess::Done);
    EXPECT_TRUE(root.isroot);
    EXPECT_EQ(Names(root),
              (std::vector<std::string>{"a/", "b/", "index.html", "page.asp", "page.asp?id=2"}));
    EXPECT_TRUE(root.dirs[1].haschildren);
    EXPECT_TRUE(root.files[1].hasparams) << "page.asp has a variant with parameters";
    EXPECT_EQ(root.files[0].url, "http://www.example.com/index.html");
    EXPECT_EQ(root.files[0].size, 1748);

    DirListing b;
    ASSERT_EQ(SiteBrowse::ListDirectory(project, site->id, root.dirs[1].url, milliseconds(0), b),
              SiteAccess::Done);
    EXPECT_EQ(Names(b), (std::vector<std::string>{"c/", "b/one.htm"}));

    std::vector<std::string> path;
    ASSERT_EQ(SiteBrowse::PathTo(project, site->id, b.dirs[0].url, milliseconds(0), path),
              SiteAccess::Done);
    EXPECT_EQ(path, (std::vector<std::string>{root.url, b.url, b.dirs[0].url}));

    FileRow row;
    EXPECT_EQ(SiteBrowse::ReadFile(project, {site->id, b.url, "b/one.htm"}, milliseconds(0), row),
              SiteAccess::Done);
    EXPECT_EQ(row.url, "http://www.example.com/b/one.htm");
    // A reset throws the tree away: what a view still names is simply not found.
    site->Reset(true);
    EXPECT_EQ(SiteBrowse::ReadFile(project, {site->id, b.url, "b/one.htm"}, milliseconds(0), row),
              SiteAccess::NotFound);
    EXPECT_EQ(SiteBrowse::ListDirectory(project, site->id, b.url, milliseconds(0), b),
              SiteAccess::NotFound);
    const SiteId gone = site->id;
    project.DeleteWebSite(gone);
    EXPECT_EQ(SiteBrowse::ListDirectory(project, gone, "", milliseconds(0), root),
              SiteAccess::NotFound);
}

TEST(SiteBrowse, GivesUpWhenTheCrawlHoldsTheLock) {
    Project project;
    auto* site = new WebSite(&project, "http://www.example.com/", true);
    project.AddWebSite(site);
    site->Reset(true);
    std::unique_lock held(site->lock);
    DirListing listing;
    auto other = std::async(std::launch::async, [&] {
        return SiteBrowse::ListDirectory(project, site->id, "", milliseconds(20), listing);
    });
    EXPECT_EQ(other.get(), SiteAccess::Busy);
}

// A directory is browsed where the site keeps it: the local copy through the internal server,
// whose folders carry the port in their names, the localized folder itself, or the web.
TEST(SiteBrowse, DirectoryAddressFollowsWhatTheSiteKeeps) {
    const std::string folder = ::testing::TempDir() + "browse-address";
    Project project;
    project.projectdir = folder.c_str();
    project.localpath = folder.c_str();
    auto* site = new WebSite(&project, "http://127.0.0.1:8080/", true);
    project.AddWebSite(site);
    site->Reset(true);
    ASSERT_NE(site->AddFileNode("http://127.0.0.1:8080/sub/page.htm"), nullptr);
    const std::string sub = "http://127.0.0.1:8080/sub";
    const std::string served = "http://127.0.0.1:800/127.0.0.1.8080/sub/";

    const struct {
        bool download, localize, internalServer;
        std::string expected;
    } cases[] = {
        {true, true, true, served},  {true, false, false, served},
        {true, false, true, served}, {true, true, false, folder + "/127.0.0.1.8080/sub"},
        {false, false, true, sub},
    };
    for (const auto& c : cases) {
        site->settings.downloadfiles = c.download;
        site->settings.localizefiles = c.localize;
        std::string address;
        EXPECT_EQ(SiteBrowse::DirectoryAddress(project, site->id, sub, c.internalServer, 800,
                                               milliseconds(0), address),
                  SiteAccess::Done);
        EXPECT_EQ(address, c.expected) << c.download << c.localize << c.internalServer;
    }
    std::string root;
    site->settings.downloadfiles = false;
    site->settings.localizefiles = false;
    EXPECT_EQ(SiteBrowse::DirectoryAddress(project, site->id, "", true, 800, milliseconds(0), root),
              SiteAccess::Done);
    EXPECT_EQ(root, "http://127.0.0.1:8080");
    EXPECT_EQ(SiteBrowse::DirectoryAddress(project, site->id, "http://127.0.0.1:8080/none/", true,
                                           800, milliseconds(0), root),
              SiteAccess::NotFound);
}

} // namespace
