// ReportFixture: builds the project every report and export test reads.
#include "ReportFixture.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/SiteFile.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/SiteState.h"
#include "inet/InetFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void AddType(FileTypeList& types, const char* ext, unsigned long category, const char* desc) {
    auto* type = new FileType(ext);
    type->type = category;
    type->desc = desc;
    types.AddKnownFileType(type);
}

} // namespace

void ReportFixture::SetUp() {
    char pattern[] = "/tmp/linkmoor-reports-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    AddType(types, ".htm", FileType::kText, "HTML Document");
    AddType(types, ".gif", FileType::kImage, "GIF Image");

    project = std::make_unique<Project>();
    project->projectdir = dir.c_str();
    project->localpath = dir.c_str();
    project->projectname = "Site";
    project->datecreated = "1/2/2024 9:00:00 AM";
    project->rundate = "1/2/2024 10:00:00 AM";
    project->enddate = "1/3/2024 12:05:00 PM";

    first = AddSite("http://www.example.com/");
    FileNode* index = AddProcessed(first, "index.htm", 200, 1024, "text/html; charset=utf-8");
    index->downloaded = true;
    index->title = "Home, \"sweet\"\r\nhome";
    AddProcessed(first, "logo.gif", 200, 512, "image/gif")->linklevel = 1;
    AddProcessed(first, "missing.htm", 404, 0, "text/html;charset=utf-8")->linklevel = 1;
    AddProcessed(first, "stalled.htm", 0, 0, "");
    AddEntry(first, "queued.htm", 2, true);
    AddEntry(first, "secret.htm", 2, true)->excluded = true;
    first->files = 4;
    first->totalbytes = 1536;
    first->links = 12;
    first->errors = 2;

    AddLink(first, "http://www.example.com/about.htm", InetFile::kServiceHttp, 3, 200,
            "About <us> & more");
    AddLink(first, "http://www.example.com/gone.htm", InetFile::kServiceHttp, 1, 404, "Gone");
    AddLink(first, "http://www.example.com/moved.htm", InetFile::kServiceHttp, 1, 301, "Moved");
    AddLink(first, "http://www.example.com/unchecked.htm", InetFile::kServiceHttp, 1, 0, "");
    AddLink(first, kQuotingUrl, InetFile::kServiceHttp, 2, 500, "Other, \"quoted\" site", true);
    AddLink(first, "mailto:joe@example.com", InetFile::kServiceMailto, 2, 0, "Joe & co");
    AddLink(first, "javascript:alert('x')", InetFile::kServiceUnknown, 1, 0, "Script");
    auto* discarded = new LinkNode(kDiscardedUrl);
    discarded->servicetype = InetFile::kServiceHttp;
    discarded->count = 1;
    discarded->info = kDiscardedReason;
    first->discardedlist.AddTail(discarded);
    first->keywords.AddTail(new Keyword("widgets"));

    second = AddSite("http://second.example.org/");
    AddProcessed(second, "index.htm", 200, 100, "text/html");
    second->files = 1;
    second->totalbytes = 100;
    second->links = 5;
    second->settings.savelinks = false;
    AddLink(second, "http://elsewhere.net/", InetFile::kServiceHttp, 5, 200, "", true);

    third = AddSite("http://third.example.net/");
    third->state = kStateUnloaded;
    third->files = 7;
    third->totalbytes = 3LL * 1024 * 1024 * 1024;
}

void ReportFixture::TearDown() {
    project.reset();
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

WebSite* ReportFixture::AddSite(const char* url) {
    auto* site = new WebSite(project.get(), url, true);
    site->globalfiletypes = &types;
    site->settings.sortqueue = false;
    // The start page a new site queues is not part of these fixtures.
    site->filelist.Empty();
    project->AddWebSite(site);
    return site;
}

SiteFile* ReportFixture::AddEntry(WebSite* site, const char* path, long level, bool parsable) {
    std::string url = std::string(site->rooturl.GetString()) + "/" + path;
    SiteFile* entry = site->AddFile(url.c_str(), level, parsable, false);
    entry->dateprocessed = "1/2/2024 10:30:00 AM";
    return entry;
}

FileNode* ReportFixture::AddProcessed(WebSite* site, const char* path, long status, long size,
                                      const char* contentType) {
    SiteFile* entry = AddEntry(site, path, 0, std::string(path).find(".htm") != std::string::npos);
    entry->processed = true;
    std::string url = std::string(site->rooturl.GetString()) + "/" + path;
    FileNode* file = site->AddFileNode(url.c_str());
    entry->file = file;
    file->httpstatus = status;
    file->size = size;
    file->contenttype = contentType;
    file->dateprocessed = "1/2/2024 10:31:00 AM";
    file->datemodified = "12/31/2023 11:59:59 PM";
    file->seconds = 2;
    return file;
}

LinkNode* ReportFixture::AddLink(WebSite* site, const char* url, unsigned long service, long count,
                                 long status, const char* info, bool external) {
    auto* link = new LinkNode(url);
    link->servicetype = service;
    link->count = count;
    link->status = status;
    link->info = info;
    link->external = external;
    link->date = "1/2/2024 10:40:00 AM";
    site->linkslist.AddTail(link);
    return link;
}

std::string ReportFixture::ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
