// SiteBrowse: copies of a site's directories and link lists, for front ends that browse results.
#include "app/engine/access/SiteBrowse.h"

#include "app/engine/model/FileType.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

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
    return SiteBrowse::FindFileNode(site, file);
}

FileRow RowOf(const WebSite& site, const FileNode& file) {
    FileRow row;
    row.name = file.GetName() ? file.GetName() : "";
    row.filename = std::string(file.Filename());
    row.url = Text(site.BuildFileURL(file.GetName(), file.servicetype));
    row.title = Text(file.title);
    row.dateprocessed = Text(file.dateprocessed);
    row.contenttype = Text(file.contenttype);
    row.size = file.size;
    row.httpstatus = file.httpstatus;
    row.downloaded = file.downloaded;
    row.hasparams = file.hasparams;
    row.pagelinks = file.PageLinks().count;
    return row;
}

} // namespace

namespace SiteBrowse {

FileNode* FindFileNode(WebSite& site, const NodeRef& file) {
    DirNode* dir = FindDirectory(site, file.dir);
    if (!dir) return nullptr;
    return static_cast<FileNode*>(
        dir->dirfiles.FindNode(file.file.c_str(), site.settings.casesensitiveurls, 1));
}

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
        for (const Node* n = node->MetaTags().head; n; n = n->next) {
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

namespace {

// Appends text to the pool; false once the pool outgrows its 32-bit offsets.
bool Pool(std::string& pool, const char* text, uint32_t& at, uint32_t& length,
          bool terminated = false) {
    const size_t size = text ? std::strlen(text) : 0;
    if (pool.size() + size + 1 > UINT32_MAX) return false;
    at = static_cast<uint32_t>(pool.size());
    length = static_cast<uint32_t>(size);
    pool.append(text ? text : "", size);
    if (terminated) pool.push_back('\0');
    return true;
}

// The name a link list shows for a link's class.
std::string TypeName(const LinkClass& sort) {
    if (const char* name = LinkKindName(sort.kind)) return name;
    return sort.type ? Text(sort.type->ostypename) : "Unknown";
}

// Where the URL's part below the root begins: the root found after the scheme, without regard
// to case, and one "/" after it; 0 when the root does not occur.
uint32_t RootLength(const char* url, size_t urlLength, std::string_view strippedRoot) {
    if (strippedRoot.empty()) return 0;
    const char* scheme = std::strstr(url, "://");
    const size_t from = scheme ? static_cast<size_t>(scheme - url) + 3 : 0;
    for (size_t at = from; at + strippedRoot.size() <= urlLength; ++at) {
        if (AsciiCompareNoCaseN(url + at, strippedRoot.data(), strippedRoot.size()) != 0) continue;
        size_t end = at + strippedRoot.size();
        if (end < urlLength && url[end] == '/') ++end;
        return static_cast<uint32_t>(end);
    }
    return 0;
}

} // namespace

namespace SiteBrowse {

SiteAccess ListLinks(const Project& project, const NodeRef& from, std::chrono::milliseconds wait,
                     LinkListing& out) {
    bool found = false;
    // What classifying a row needs beside its URL; done once the site's lock is given back.
    struct Facts {
        bool external;
        unsigned long servicetype;
    };
    std::vector<Facts> facts;
    const FileTypeList* types = nullptr;
    SiteAccess access = project.UseWebSite(from.site, wait, [&](WebSite& web) {
        const List* links = &web.linkslist;
        if (from.IsFile()) {
            FileNode* page = FindFile(web, from);
            if (!page) return;
            links = &page->PageLinks();
        }
        found = true;
        out = LinkListing{};
        out.site = from.site;
        out.page = from.file;
        out.rooturl = Text(web.rooturl);
        if (from.IsFile() && !web.settings.detailedlinks) return;
        String stripped;
        InetFile::StripServiceType(out.rooturl.c_str(), stripped);
        const std::string root = Text(stripped);
        const bool withCase = web.settings.casesensitiveurls;
        out.rows.reserve(static_cast<size_t>(links->count));
        // Sized once: a million links must not be copied again each time the pool grows.
        size_t bytes = 0;
        for (Node* n = links->head; n; n = n->next) {
            const auto* link = static_cast<const LinkNode*>(n);
            bytes += std::strlen(link->GetName() ? link->GetName() : "") +
                     static_cast<size_t>(link->info.GetLength() + link->date.GetLength());
        }
        out.text.reserve(std::min<size_t>(bytes, UINT32_MAX));
        // Most links carry the date of the same check: one copy serves a run of them.
        std::string_view lastDate;
        uint32_t lastDateAt = 0;
        types = GlobalTypesOf(web);
        facts.reserve(static_cast<size_t>(links->count));
        for (Node* n = links->head; n; n = n->next) {
            const auto* link = static_cast<const LinkNode*>(n);
            const char* url = link->GetName() ? link->GetName() : "";
            const LinkNode* master = link->Master();
            if (from.IsFile() && !master)
                master = static_cast<const LinkNode*>(web.linkslist.FindNode(url, withCase, 0));
            const bool ownDate = !link->date.IsEmpty() || !master;
            LinkRow row;
            const char* date = ownDate ? link->date.GetString() : master->date.GetString();
            const std::string_view dateText = date ? date : "";
            if (!dateText.empty() && dateText == lastDate) {
                row.date = lastDateAt;
                row.datelength = static_cast<uint32_t>(dateText.size());
            } else if (!Pool(out.text, date, row.date, row.datelength)) {
                break;
            }
            // The URL keeps its terminator, for the classification below.
            if (!Pool(out.text, url, row.url, row.urllength, true) ||
                !Pool(out.text, link->info.GetString(), row.info, row.infolength))
                break;
            if (row.datelength > 0) {
                lastDate = dateText;
                lastDateAt = row.date;
            }
            row.rootlength = RootLength(url, row.urllength, root);
            row.count = link->count;
            row.status = link->status == 0 && master ? master->status : link->status;
            facts.push_back({link->external, link->servicetype});
            out.rows.push_back(row);
        }
    });
    if (access == SiteAccess::Done && !found) return SiteAccess::NotFound;
    if (access != SiteAccess::Done) return access;
    // Types are few: each distinct name is kept once, the rows point to it.
    for (size_t i = 0; i < out.rows.size(); ++i) {
        LinkRow& row = out.rows[i];
        const LinkClass sort = ClassifyLink(out.text.c_str() + row.url, facts[i].external,
                                            facts[i].servicetype, types);
        row.kind = sort.kind;
        std::string name = TypeName(sort);
        const long image = LinkImage(sort);
        size_t type = 0;
        while (type < out.types.size() &&
               (out.types[type].image != image || out.types[type].text != name))
            ++type;
        if (type == out.types.size()) {
            if (type > UINT16_MAX)
                type = 0;
            else
                out.types.push_back({std::move(name), image});
        }
        row.type = static_cast<uint16_t>(type);
    }
    return access;
}

} // namespace SiteBrowse
