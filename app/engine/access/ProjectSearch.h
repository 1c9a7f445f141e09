// ProjectSearch: finds text in what the crawl recorded: file URLs, links, titles, meta tags and
// the lines of local copies.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/access/SiteBrowse.h"
#include "app/engine/model/SiteSnapshot.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

class Project;

namespace ProjectSearch {

// The values are the ones the settings store.
enum class Kind : int { InFiles = 0, Filenames = 2, Links = 4 };
enum class FilePart : int { Title = 0, MetaTags = 1, EntireFile = 2 };

struct LINKMOOR_ENGINE_API Query {
    Kind kind = Kind::InFiles;
    FilePart part = FilePart::Title;
    std::string text;
    std::string filter; // In Files only: a URL must contain it
    bool casesensitive = false;
    SiteId site = SiteId::None; // None searches every site in list order
};

struct LINKMOOR_ENGINE_API Match {
    NodeRef file;
    std::string url;  // the file's full URL
    std::string text; // what matched: as stored, a line as read, or "link (count)"
    long httpstatus = 0;
    bool downloaded = false;
};

// Both are called on the searching thread, never under a site's lock.
struct LINKMOOR_ENGINE_API Sink {
    std::function<void(Match&&)> found;
    // Entries of the current site looked at so far, of total.
    std::function<void(long done, long total)> progress;
};

// Why a search would find nothing to look at.
enum class Lack {
    None,
    NothingDownloaded, // In Files: no site downloads files and has processed one
    NothingMapped,     // Filenames: no site has processed a file
    NoDetailedLinks,   // Links: no site keeps detailed links and has found one
};
LINKMOOR_ENGINE_API Lack CheckSearchable(const Project& project, const Query& query);

enum class Outcome { Completed, Stopped };

// Searches the chosen site or every site. A site's lock is held only while its records are
// copied, never while a local copy is read, so a crawl goes on meanwhile. stop is looked at
// after every entry and every 64 KB of a file; the matches found up to then stay reported.
LINKMOOR_ENGINE_API Outcome Run(const Project& project, const Query& query,
                                const std::atomic<bool>& stop, const Sink& sink);

// The lines of a file as the search sees them: split at "\n" with a "\r" before it removed,
// and a line longer than kLineBytes cut into pieces of that many bytes. False when the file
// cannot be opened or stop was set before its end.
inline constexpr size_t kLineBytes = 2048;
LINKMOOR_ENGINE_API bool ReadLines(const std::string& path, const std::atomic<bool>& stop,
                                   const std::function<void(std::string_view)>& line);

} // namespace ProjectSearch
