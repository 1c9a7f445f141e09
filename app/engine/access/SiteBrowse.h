// SiteBrowse: copies of a site's directories and link lists, for front ends that browse results.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/access/LinkClass.h"
#include "app/engine/model/SiteSnapshot.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FileNode;
class Project;
class WebSite;

// What a list row names: a site, one of its directories and maybe a file filed there. Holds no
// pointer into the site, so a row outliving its site, or a reset of the site, finds nothing
// rather than freed memory.
struct LINKMOOR_ENGINE_API NodeRef {
    SiteId site = SiteId::None;
    std::string dir;  // the directory's full URL; empty for the site's root directory
    std::string file; // the file's path below the root URL; empty for the directory itself

    bool IsFile() const { return !file.empty(); }
    bool operator==(const NodeRef&) const = default;
};

struct LINKMOOR_ENGINE_API DirRow {
    std::string url;  // full URL, as NodeRef::dir names it
    std::string name; // the last segment, as lists show it
    bool haschildren = false;
};

struct LINKMOOR_ENGINE_API FileRow {
    std::string name;     // path below the root URL
    std::string filename; // the file's own name, with its parameters
    std::string url;      // the full URL
    std::string title;
    std::string dateprocessed;
    std::string contenttype;
    long size = 0;
    long httpstatus = 0;
    bool downloaded = false;
    bool hasparams = false;
    // The record's link list is kept: a links view has something to show.
    long pagelinks = 0;

    // Neither 0 (not fetched yet) nor 200.
    bool IsError() const { return httpstatus != 0 && httpstatus != 200; }
};

// One directory as it stood when copied, in the directory's own order.
struct LINKMOOR_ENGINE_API DirListing {
    SiteId site = SiteId::None;
    std::string url;  // the directory's full URL
    std::string name; // its last segment; the root URL for the root directory
    bool isroot = false;
    std::vector<DirRow> dirs;
    std::vector<FileRow> files;
};

// What opening a file needs beside its row: where its copy lies and what its type says.
struct LINKMOOR_ENGINE_API FileFacts {
    FileRow row;
    std::string localpath; // the file's local copy; empty when the URL has no local name
    std::string localroot; // the folder the local copies of the project lie below
    bool localizefiles = false;
    // The file type of the URL, the site's own list first, then the global one.
    bool hastype = false;
    long openwith = 0;
    bool safe = false;
    std::string ostypename;
    std::string opencommand; // what the system opens the type with
    // What a properties list shows beside the row.
    std::string datemodified;
    long seconds = 0; // the download's duration
    bool detailedlinks = false;
    std::vector<std::pair<std::string, std::string>> metatags;        // document order
    std::vector<std::pair<std::string, std::string>> responseheaders; // arrival order
};

// The site-wide facts a browsing view needs beside the rows.
struct LINKMOOR_ENGINE_API SiteBrowseInfo {
    std::string rooturl;
    std::string rootdir; // the root directory's URL; empty while the site has no tree
    bool loaded = false;
    bool downloadfiles = false;
    bool localizefiles = false;
    bool detailedlinks = false;
    bool writelog = false;
    bool casesensitiveurls = false;
    long links = 0;
};

// One link of a link list as a list shows it. Its texts lie in the listing's text pool, so a
// site of a million links is copied into a few large blocks rather than millions of strings.
struct LINKMOOR_ENGINE_API LinkRow {
    uint32_t url = 0; // offsets into LinkListing::text, and lengths
    uint32_t urllength = 0;
    uint32_t rootlength = 0; // how much of the URL's start the site's root URL accounts for
    uint32_t date = 0;
    uint32_t datelength = 0;
    uint32_t info = 0;
    uint32_t infolength = 0;
    uint16_t type = 0; // into LinkListing::types
    LinkKind kind = LinkKind::Undefined;
    long count = 0;
    long status = 0;
};

struct LINKMOOR_ENGINE_API LinkTypeName {
    std::string text;
    long image = 0;
};

// A link list as it stood when copied: a site's links, or the links found on one page. Date
// and status fall back to the site's link of the same URL where the row has none of its own.
struct LINKMOOR_ENGINE_API LinkListing {
    SiteId site = SiteId::None;
    std::string page; // the page's path below the root URL; empty for the site's links
    std::string rooturl;
    std::string text;
    std::vector<LinkTypeName> types;
    std::vector<LinkRow> rows;

    std::string_view Url(const LinkRow& row) const { return Slice(row.url, row.urllength); }
    // The URL without the site's root, as the URL column shows it.
    std::string_view ShortUrl(const LinkRow& row) const {
        return Slice(row.url + row.rootlength, row.urllength - row.rootlength);
    }
    std::string_view Date(const LinkRow& row) const { return Slice(row.date, row.datelength); }
    std::string_view Info(const LinkRow& row) const { return Slice(row.info, row.infolength); }

private:
    std::string_view Slice(uint32_t at, uint32_t length) const {
        return std::string_view(text).substr(at, length);
    }
};

namespace SiteBrowse {

// The file a NodeRef names; null when it is gone. For the engine's own use: the caller holds
// the site's lock.
LINKMOOR_ENGINE_API FileNode* FindFileNode(WebSite& site, const NodeRef& file);

// A directory's rows, taken under the site's lock with at most wait for it. An empty dirUrl
// names the root directory. NotFound also when the site has no such directory (any more).
LINKMOOR_ENGINE_API SiteAccess ListDirectory(const Project& project, SiteId site,
                                             std::string_view dirUrl,
                                             std::chrono::milliseconds wait, DirListing& out);

// One file's row; NotFound when the directory or the file is gone.
LINKMOOR_ENGINE_API SiteAccess ReadFile(const Project& project, const NodeRef& file,
                                        std::chrono::milliseconds wait, FileRow& out);

// One file's row with its local copy and type; NotFound when the directory or file is gone.
LINKMOOR_ENGINE_API SiteAccess ReadFileFacts(const Project& project, const NodeRef& file,
                                             std::chrono::milliseconds wait, FileFacts& out);

LINKMOOR_ENGINE_API SiteAccess ReadSite(const Project& project, SiteId site,
                                        std::chrono::milliseconds wait, SiteBrowseInfo& out);

// The directories from the root down to dirUrl, root first, as a tree expands to show it.
LINKMOOR_ENGINE_API SiteAccess PathTo(const Project& project, SiteId site, std::string_view dirUrl,
                                      std::chrono::milliseconds wait,
                                      std::vector<std::string>& out);

// Where a directory of the site is browsed: through the internal server at port when the site
// keeps local copies (localized ones only when internalServer is set), a localized copy's own
// folder otherwise, and the site on the web when it keeps nothing. An empty dirUrl names the
// root directory.
LINKMOOR_ENGINE_API SiteAccess DirectoryAddress(const Project& project, SiteId site,
                                                std::string_view dirUrl, bool internalServer,
                                                unsigned short port, std::chrono::milliseconds wait,
                                                std::string& out);

// A site's links (page empty) or those found on one page of it (page: its NodeRef), in list
// order. NotFound when the site or the page is gone; a page of a site that keeps no page links
// lists nothing.
LINKMOOR_ENGINE_API SiteAccess ListLinks(const Project& project, const NodeRef& from,
                                         std::chrono::milliseconds wait, LinkListing& out);

} // namespace SiteBrowse
