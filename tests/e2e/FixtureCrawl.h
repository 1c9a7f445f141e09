// FixtureCrawl: one web site crawled to its end from a fixture folder served on 127.0.0.1.
#pragma once

#include "../server/TestServer.h"
#include "app/engine/LinkNode.h"
#include "app/engine/Project.h"
#include "app/engine/SiteRules.h"
#include "app/engine/WebSite.h"
#include "app/persist/FileTypesFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace fixture {

namespace fs = std::filesystem;

// Reads in binary, so the bytes compare exactly. A file that can't be opened gives an empty
// string, not an error.
inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Mode { Map, Download, Localize };

// The constructor runs the whole crawl, so a test only reads the finished state. It can't report a
// server that failed to start, which is why the tests assert server.Ok() first.
struct Crawl {
    // configure, when given, changes the site's settings before the crawl.
    Crawl(Mode mode, const std::string& siteDir, const std::string& routes,
          const std::string& startPath,
          const std::function<void(WebSiteSettings&)>& configure = nullptr)
        : server(LINKMOOR_TEST_SERVER, {"--root", siteDir, "--routes", routes}) {
        char pattern[] = "/tmp/linkmoor-e2e-XXXXXX";
        root = mkdtemp(pattern);
        LoadFileTypes(types, LINKMOOR_DATA_DIR "/Linkmoor.ext");
        // The file types are shared by the whole application, so the pointer to this object's list
        // is cleared again once the crawl ends.
        WebSite::SetApplicationFileTypes(&types);
        project.localpath = root.c_str();
        std::string start = server.Base() + startPath;
        site = new WebSite(&project, start.c_str(), false);
        site->settings.discardedlinks = true;
        site->settings.downloadfiles = mode != Mode::Map;
        site->settings.localizefiles = mode == Mode::Localize;
        // Runs after the mode's own settings, so it can override them, and before the site is
        // reset and crawled.
        if (configure) configure(site->settings);
        project.AddWebSite(site);
        site->Reset(true);
        site->ProcessRobots();
        // Goes on while a step ends with FileDone. A crawl that uses up its 1000 steps leaves
        // FileDone in result, so a test that expects SiteDone notices it.
        for (int step = 0;
             step < 1000 && (result = site->Crawl(true)) == WebSite::CrawlResult::FileDone;
             ++step) {
        }
        WebSite::SetApplicationFileTypes(nullptr);
    }
    ~Crawl() { fs::remove_all(root); }

    std::set<std::string> Processed() const {
        std::set<std::string> names;
        for (Node* n = site->filelist.head; n; n = n->next) {
            auto* entry = static_cast<SiteFile*>(n);
            if (entry->processed) names.insert(entry->GetName());
        }
        return names;
    }
    // Null both for a name the site doesn't list and for an entry without file details.
    FileNode* Details(const char* name) const {
        auto* entry = static_cast<SiteFile*>(site->filelist.FindNode(name, 1, 0));
        return entry ? entry->file : nullptr;
    }
    // The port is part of the folder name: with port 8080, index.html lies in
    // root/127.0.0.1.8080/.
    fs::path Local(const std::string& relative) const {
        return fs::path(root) / ("127.0.0.1." + std::to_string(server.Port())) / relative;
    }
    LinkNode* Discarded(const std::string& url) const {
        return static_cast<LinkNode*>(site->discardedlist.FindNode(url.c_str(), 1, 0));
    }

    // Every relative href of every saved page points at a local file that exists, except the
    // targets named in "absent".
    void ExpectLocalLinksResolve(const std::set<std::string>& absent) const {
        for (const auto& entry : fs::recursive_directory_iterator(Local(""))) {
            if (entry.path().extension() != ".htm" && entry.path().extension() != ".html") continue;
            std::string text = Read(entry.path());
            for (size_t at = text.find("href=\""); at != std::string::npos;
                 at = text.find("href=\"", at + 1)) {
                // Six is the length of href=" itself. With the match at 10 and the closing quote
                // at 21, the target is the 5 characters from 16.
                std::string target = text.substr(at + 6, text.find('"', at + 6) - at - 6);
                // A colon marks a link with a scheme, which doesn't name a local file.
                if (target.find(':') != std::string::npos || absent.count(target)) continue;
                fs::path local = entry.path().parent_path() / target;
                // A page whose URL ends in a slash is looked for as .htm inside that folder:
                // "more/" becomes "more/.htm".
                if (!target.empty() && target.back() == '/') local /= ".htm";
                EXPECT_TRUE(fs::exists(local)) << entry.path() << " -> " << target;
            }
        }
    }

    TestServer server;
    std::string root;
    FileTypeList types;
    Project project;
    WebSite* site = nullptr;
    WebSite::CrawlResult result = WebSite::CrawlResult::FileDone;
};

} // namespace fixture
