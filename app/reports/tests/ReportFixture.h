// ReportFixture: a small mapped project built in code, with every kind of record the reports show.
#pragma once

#include "app/engine/model/FileType.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class FileNode;
class LinkNode;
class SiteFile;

// Site 1 "http://www.example.com": six file list entries (index.htm 200,
// logo.gif 200, missing.htm 404, stalled.htm status 0, queued.htm waiting,
// secret.htm excluded), links of every kind, a discarded link full of markup
// and a keyword. Site 2 "http://second.example.org": one file, links not
// saved. Site 3 "http://third.example.net": unloaded, over 2 GiB.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    WebSite* AddSite(const char* url);
    SiteFile* AddEntry(WebSite* site, const char* path, long level, bool parsable);
    FileNode* AddProcessed(WebSite* site, const char* path, long status, long size,
                           const char* contentType);
    LinkNode* AddLink(WebSite* site, const char* url, unsigned long service, long count,
                      long status, const char* info, bool external = false);
    std::string ReadFile(const std::string& path) const;

    std::string dir;
    FileTypeList types;
    std::unique_ptr<Project> project;
    WebSite* first = nullptr;
    WebSite* second = nullptr;
    WebSite* third = nullptr;
};

// The fixture's discarded link and its reason; neither may reach a report unescaped.
inline constexpr const char* kDiscardedUrl = "http://www.example.com/<script>alert(1)</script>";
inline constexpr const char* kDiscardedReason = "Excluded by <rule> \"*.cgi\"";
// An external link whose quote would end an href written without escaping.
inline constexpr const char* kQuotingUrl = "http://other.org/a'onmouseover='alert(1)";
