// SiteBrowse: copies of one directory of a site's tree, for front ends that browse results.
#include "SiteBrowse.h"

#include "MetaInfo.h"
#include "Project.h"
#include "WebSite.h"
#include "core/Ascii.h"

namespace {

std::string Text(const String& text) {
    return text.GetString() ? std::string(text.GetString()) : std::string();
}

// The caller holds the site's lock.
DirNode* FindDirectory(WebSite& site, std::string_view dirUrl) {
    if (!site.rootdir) return nullptr;
    if (dirUrl.empty() || dirUrl == site.rootdir->GetName()) return site.rootdir;
    std::string url(dirUrl);
    if (url.back() != '/') url += '/';
    return site.GetDirNode(url.c_str(), false, false);
}

FileNode* FindFile(WebSite& site, const NodeRef& file) {
    DirNode* dir = FindDirectory(site, file.dir);
    if (!dir) return nullptr;
    return static_cast<FileNode*>(
        dir->dirfiles.FindNode(file.file.c_str(), site.settings.casesensitiveurls, 1));
}

FileRow RowOf(const WebSite& site, const FileNode& file) {
    FileRow row;
    row.name = file.GetName() ? file.GetName() : "";
    row.filename = Text(file.filename);
    row.url = Text(site.BuildFileURL(file.GetName(), file.servicetype));
    row.title = Text(file.title);
    row.dateprocessed = Text(file.dateprocessed);
    row.contenttype = Text(file.contenttype);
    row.size = file.size;
    row.httpstatus = file.httpstatus;
    row.downloaded = file.downloaded;
    row.hasparams = file.hasparams;
    row.pagelinks = file.pagelinks.count;
    return row;
}

} // namespace

namespace SiteBrowse {

SiteAccess ListDirectory(const Project& project, SiteId site, std::string_view dirUrl,
                         std::chrono::milliseconds wait, DirListing& out) {
    bool found = false;
    SiteAccess access = project.UseWebSite(site, wait, [&](WebSite& web) {
        DirNode* dir = FindDirectory(web, dirUrl);
        if (!dir) return;
        found = true;
        out = DirListing{};
        out.site = site;
        out.url = dir->GetName() ? dir->GetName() : "";
        out.name = Text(dir->dirname);
        out.isroot = dir == web.rootdir;
        out.dirs.reserve(static_cast<size_t>(dir->subdirs.count));
        for (Node* n = dir->subdirs.head; n; n = n->next) {
            auto* child = static_cast<DirNode*>(n);
            out.dirs.push_back({child->GetName() ? child->GetName() : "", Text(child->dirname),
                                child->subdirs.count > 0 || child->dirfiles.count > 0});
        }
        out.files.reserve(static_cast<size_t>(dir->dirfiles.count));
        for (Node* n = dir->dirfiles.head; n; n = n->next)
            out.files.push_back(RowOf(web, *static_cast<FileNode*>(n)));
    });
    if (access == SiteAccess::Done && !found) return SiteAccess::NotFound;
    return access;
}

SiteAccess ReadFile(const Project& project, const NodeRef& file, std::chrono::milliseconds wait,
                    FileRow& out) {
    bool found = false;
    SiteAccess access = project.UseWebSite(file.site, wait, [&](WebSite& web) {
        FileNode* node = FindFile(web, file);
        if (!node) return;
        found = true;
        out = RowOf(web, *node);
    });
    if (access == SiteAccess::Done && !found) return SiteAccess::NotFound;
    return access;
}

SiteAccess ReadFileFacts(const Project& project, const NodeRef& file,
                         std::chrono::milliseconds wait, FileFacts& out) {
    bool found = false;
    SiteAccess access = project.UseWebSite(file.site, wait, [&](WebSite& web) {
        FileNode* node = FindFile(web, file);
        if (!node) return;
        found = true;
        out = FileFacts{};
        out.row = RowOf(web, *node);
        String path;
        if (web.GetLocalFilePath(out.row.url.c_str(), path)) out.localpath = Text(path);
        out.localroot = Text(web.GetLocalRoot());
        out.localizefiles = web.settings.localizefiles;
        if (const FileType* type = web.FindFileType(out.row.url.c_str(), false)) {
            out.hastype = true;
            out.openwith = type->openwith;
            out.safe = type->safe;
            out.ostypename = Text(type->ostypename);
            out.opencommand = Text(type->opencommand);
        }
        out.datemodified = Text(node->datemodified);
        out.seconds = node->seconds;
        out.detailedlinks = web.settings.detailedlinks;
        for (const Node* n = node->metatags.head; n; n = n->next) {
            const auto* meta = static_cast<const MetaInfo*>(n);
            out.metatags.emplace_back(meta->GetName() ? meta->GetName() : "", Text(meta->value));
        }
        for (const auto& [name, value] : node->responseheaders)
            out.responseheaders.emplace_back(name, value);
    });
    if (access == SiteAccess::Done && !found) return SiteAccess::NotFound;
    return access;
}

SiteAccess ReadSite(const Project& project, SiteId site, std::chrono::milliseconds wait,
                    SiteBrowseInfo& out) {
    return project.UseWebSite(site, wait, [&](WebSite& web) {
        out = SiteBrowseInfo{};
        out.rooturl = Text(web.rooturl);
        out.rootdir = web.rootdir && web.rootdir->GetName() ? web.rootdir->GetName() : "";
        out.loaded = web.loaded;
        out.downloadfiles = web.settings.downloadfiles;
        out.localizefiles = web.settings.localizefiles;
        out.detailedlinks = web.settings.detailedlinks;
        out.writelog = web.settings.writelog;
        out.casesensitiveurls = web.settings.casesensitiveurls;
        out.links = web.linkslist.count;
    });
}

SiteAccess PathTo(const Project& project, SiteId site, std::string_view dirUrl,
                  std::chrono::milliseconds wait, std::vector<std::string>& out) {
    bool found = false;
    SiteAccess access = project.UseWebSite(site, wait, [&](WebSite& web) {
        DirNode* dir = FindDirectory(web, dirUrl);
        if (!dir) return;
        found = true;
        out.clear();
        // Directories keep no parent: walk down from the root, matching each level's child
        // that contains the target.
        const std::string target = DirNode::KeyOf(dir->GetName());
        DirNode* current = web.rootdir;
        out.push_back(current->GetName());
        while (current != dir) {
            DirNode* next = nullptr;
            for (Node* n = current->subdirs.head; n && !next; n = n->next) {
                auto* child = static_cast<DirNode*>(n);
                std::string key = DirNode::KeyOf(child->GetName());
                if (target.size() >= key.size() &&
                    AsciiCompareNoCaseN(target.c_str(), key.c_str(), key.size()) == 0 &&
                    (target.size() == key.size() || target[key.size()] == '/'))
                    next = child;
            }
            if (!next) break;
            current = next;
            out.push_back(current->GetName());
        }
    });
    if (access == SiteAccess::Done && !found) return SiteAccess::NotFound;
    return access;
}

SiteAccess DirectoryAddress(const Project& project, SiteId site, std::string_view dirUrl,
                            bool internalServer, unsigned short port,
                            std::chrono::milliseconds wait, std::string& out) {
    bool found = false;
    SiteAccess access = project.UseWebSite(site, wait, [&](WebSite& web) {
        DirNode* dir = FindDirectory(web, dirUrl);
        if (!dir || !dir->GetName()) return;
        found = true;
        const std::string url = dir->GetName();
        const bool localize = web.settings.localizefiles;
        out = url;
        if (!localize && !web.settings.downloadfiles) return;
        String path;
        std::string root = Text(web.GetLocalRoot());
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (!web.GetLocalPath(url.c_str(), path)) return;
        std::string local = Text(path);
        if (localize && !internalServer) {
            out = local;
            return;
        }
        // The server answers below the local root, where the copies lie under their folders'
        // local names (a port becomes part of the server's folder name).
        std::string relative =
            local.compare(0, root.size(), root) == 0 ? local.substr(root.size()) : local;
        while (!relative.empty() && relative.front() == '/')
            relative.erase(0, 1);
        if (relative.empty() || relative.back() != '/') relative += '/';
        out = "http://127.0.0.1:" + std::to_string(port) + "/" + relative;
    });
    if (access == SiteAccess::Done && !found) return SiteAccess::NotFound;
    return access;
}

} // namespace SiteBrowse
