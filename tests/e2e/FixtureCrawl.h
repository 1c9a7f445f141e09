// FixtureCrawl: one web site crawled to its end from a fixture folder served on 127.0.0.1.
#pragma once

#include "../server/TestServer.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/persist/FileTypesFile.h"
#include "app/persist/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

struct Crawl {
    // configure, when given, changes the site's settings before the crawl.
    Crawl(Mode mode, const std::string& siteDir, const std::string& routes,
          const std::string& startPath,
          const std::function<void(WebSiteSettings&)>& configure = nullptr)
        : server(LINKMOOR_TEST_SERVER, {"--root", siteDir, "--routes", routes}) {
        char pattern[] = "/tmp/linkmoor-e2e-XXXXXX";
        root = mkdtemp(pattern);
        LoadFileTypes(types, LINKMOOR_DATA_DIR "/Linkmoor.ext");
        WebSite::SetApplicationFileTypes(&types);
        project.localpath = root.c_str();
        std::string start = server.Base() + startPath;
        site = new WebSite(&project, start.c_str(), false);
        site->settings.discardedlinks = true;
        site->settings.downloadfiles = mode != Mode::Map;
        site->settings.localizefiles = mode == Mode::Localize;
        if (configure) configure(site->settings);
        site->ApplySettingsToClient();
        project.AddWebSite(site);
        site->Reset(true);
        site->OpenLog();
        site->ProcessRobots();
        for (int step = 0;
             step < 1000 && (result = site->Crawl(true)) == WebSite::CrawlResult::FileDone;
             ++step) {
        }
        site->CloseLog();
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
    FileNode* Details(const char* name) const {
        auto* entry = static_cast<SiteFile*>(site->filelist.FindNode(name, 1, 0));
        return entry ? entry->file : nullptr;
    }
    fs::path Local(const std::string& relative) const {
        return fs::path(root) / ("127.0.0.1." + std::to_string(server.Port())) / relative;
    }
    // The project saved as name in the local root and read back into reread.
    bool SaveAndRead(const std::string& name, Project& reread) {
        project.projectname = name.c_str();
        const std::string path = root + "/" + name + ".lmp";
        return SaveProject(project, path.c_str()) && LoadProject(reread, path.c_str());
    }
    // The record of a file of the first web site of a project.
    static FileNode* FirstSiteFile(const Project& read, const char* name) {
        auto* first = static_cast<WebSite*>(read.websites.head);
        auto* entry =
            first ? static_cast<SiteFile*>(first->filelist.FindNode(name, 1, 0)) : nullptr;
        return entry ? entry->file : nullptr;
    }
    LinkNode* Discarded(const std::string& url) const {
        return static_cast<LinkNode*>(site->discardedlist.FindNode(url.c_str(), 1, 0));
    }

    // The local files of the URLs the server answered with success: their copies, and those of
    // URLs that moved within the site, which stand for what they moved to.
    std::set<fs::path> SavedGoodFiles() const {
        std::set<fs::path> files;
        for (Node* n = site->filelist.head; n; n = n->next) {
            auto* entry = static_cast<SiteFile*>(n);
            const FileNode* file = entry->file;
            if (!file || (file->httpstatus != 0 && file->httpstatus != 200)) continue;
            String path;
            const String url = site->BuildFileURL(entry->GetName(), entry->servicetype);
            if (site->GetLocalFilePath(url.GetString(), path) && fs::exists(path.GetString()))
                files.insert(fs::path(path.GetString()).lexically_normal());
        }
        return files;
    }

    // Every relative href and src of every saved page, read as a browser opening the copy from
    // disk reads it (against the page's folder, or its base), opens a saved file that holds a
    // success answer, except the targets named in "absent".
    void ExpectLocalLinksResolve(const std::set<std::string>& absent) const {
        const std::set<fs::path> good = SavedGoodFiles();
        auto valueAt = [](const std::string& text, size_t start) {
            const char quote = text[start];
            return text.substr(start + 1, text.find(quote, start + 1) - start - 1);
        };
        for (const auto& entry : fs::recursive_directory_iterator(Local(""))) {
            if (entry.path().extension() != ".htm" && entry.path().extension() != ".html") continue;
            const std::string text = Read(entry.path());
            fs::path folder = entry.path().parent_path();
            if (const size_t base = text.find("<base href="); base != std::string::npos)
                folder = (folder / valueAt(text, base + 11)).parent_path();
            for (const char* attribute : {" href=", " src="}) {
                const size_t skip = std::strlen(attribute);
                for (size_t at = text.find(attribute); at != std::string::npos;
                     at = text.find(attribute, at + 1)) {
                    if (text[at + skip] != '"' && text[at + skip] != '\'') continue;
                    if (text.compare(std::max<size_t>(at, 5) - 5, 5, "<base") == 0) continue;
                    const std::string link = valueAt(text, at + skip);
                    const std::string target = link.substr(0, link.find('#'));
                    if (target.empty() || target.find(':') != std::string::npos ||
                        absent.count(target))
                        continue;
                    EXPECT_TRUE(good.count((folder / target).lexically_normal()))
                        << entry.path() << " -> " << link;
                }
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
