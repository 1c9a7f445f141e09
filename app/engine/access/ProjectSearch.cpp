// ProjectSearch: copies a site's records under its lock, then matches them with the lock released.
#include "app/engine/access/ProjectSearch.h"

#include "app/engine/model/LinkNode.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "core/Ascii.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ProjectSearch {

namespace {

using std::chrono::milliseconds;

// How long one try for a busy site's lock lasts before stop is looked at again.
constexpr milliseconds kLockSlice(100);
constexpr size_t kReadBlock = 64 * 1024;
constexpr size_t kEntriesPerHold = 1000;
constexpr std::chrono::microseconds kBetweenHolds(200);

std::string Text(const String& text) {
    return text.GetString() ? std::string(text.GetString()) : std::string();
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiToLower(c);
    return out;
}

// Containment as the search tests it: needle is already lower case unless withCase.
class Matcher {
public:
    Matcher(std::string_view text, bool withCase)
        : needle(withCase ? std::string(text) : Lowered(text)), withcase(withCase) {}

    bool In(std::string_view haystack) {
        if (needle.empty() || haystack.size() < needle.size()) return false;
        if (withcase) return haystack.find(needle) != std::string_view::npos;
        folded.resize(haystack.size());
        for (size_t i = 0; i < haystack.size(); ++i)
            folded[i] = AsciiToLower(haystack[i]);
        return std::string_view(folded).find(needle) != std::string_view::npos;
    }

private:
    std::string needle;
    bool withcase;
    std::string folded; // reused, so a line costs no allocation
};

// One file entry's records, copied for matching after the lock is released.
struct Entry {
    NodeRef ref;
    std::string url;
    long httpstatus = 0;
    bool downloaded = false;
    std::vector<std::string> values; // title, meta values or link URLs
    std::vector<long> counts;        // the links' counts
    std::string localpath;
};

NodeRef RefOf(const WebSite& web, const FileNode& file) {
    return NodeRef{web.id,
                   file.parent && file.parent->GetName() ? file.parent->GetName() : std::string(),
                   file.GetName() ? file.GetName() : std::string()};
}

bool IsText(const String& contenttype) {
    const char* type = contenttype.GetString();
    return type && std::strncmp(type, "text/", 5) == 0;
}

// Where copying a site's entries stands between two holds of its lock.
struct CopyPlace {
    std::string after; // the name of the last entry looked at; empty before the first
    bool done = false;
};

// Copies the next entries of the site after place; the caller holds the site's lock. A hold
// copies at most kEntriesPerHold entries, so a crawl waits for none of them long; the next hold
// goes on after the last entry by its name, which stays right when a crawl inserts entries.
void CopyEntries(WebSite& web, const Query& query, const std::atomic<bool>& stop, CopyPlace& place,
                 std::vector<Entry>& entries) {
    if (query.kind == Kind::Links && !web.settings.detailedlinks) {
        place.done = true;
        return;
    }
    Node* n = web.filelist.head;
    if (!place.after.empty()) {
        const NamedNode* last = web.filelist.FindNode(place.after.c_str(), 1, 0);
        // Gone: the site was reset meanwhile, and what was copied is all there is to search.
        n = last ? last->next : nullptr;
    }
    Matcher filter(query.filter, query.casesensitive);
    for (size_t looked = 0; n && !stop; n = n->next) {
        const auto* item = static_cast<const SiteFile*>(n);
        if (++looked > kEntriesPerHold) return;
        place.after = item->GetName() ? item->GetName() : "";
        const FileNode* file = item->file;
        if (!file) continue;
        if (query.kind == Kind::Links && !item->processed) continue;
        if (query.kind == Kind::InFiles &&
            (!file->downloaded || file->httpstatus != 200 || !IsText(file->contenttype)))
            continue;
        Entry entry;
        entry.url = Text(web.BuildFileURL(item->GetName(), item->servicetype));
        if (query.kind == Kind::InFiles && !query.filter.empty() && !filter.In(entry.url)) continue;
        entry.ref = RefOf(web, *file);
        entry.httpstatus = file->httpstatus;
        entry.downloaded = file->downloaded;
        if (query.kind == Kind::Links) {
            for (const Node* l = file->PageLinks().head; l; l = l->next) {
                const auto* link = static_cast<const LinkNode*>(l);
                entry.values.push_back(link->GetName() ? link->GetName() : "");
                entry.counts.push_back(link->count);
            }
        } else if (query.kind == Kind::InFiles) {
            if (query.part == FilePart::Title) {
                entry.values.push_back(Text(file->title));
            } else if (query.part == FilePart::MetaTags) {
                for (const Node* m = file->MetaTags().head; m; m = m->next)
                    entry.values.push_back(Text(static_cast<const MetaInfo*>(m)->value));
            } else {
                String path;
                if (!web.GetLocalFilePath(entry.url.c_str(), path)) continue;
                entry.localpath = Text(path);
            }
        }
        entries.push_back(std::move(entry));
    }
    place.done = true;
}

Match MatchOf(const Entry& entry, std::string text) {
    return Match{entry.ref, entry.url, std::move(text), entry.httpstatus, entry.downloaded};
}

void SearchEntry(const Entry& entry, const Query& query, Matcher& matcher,
                 const std::atomic<bool>& stop, const Sink& sink) {
    switch (query.kind) {
    case Kind::Filenames:
        if (matcher.In(entry.url)) sink.found(MatchOf(entry, entry.url));
        return;
    case Kind::Links:
        for (size_t i = 0; i < entry.values.size(); ++i)
            if (matcher.In(entry.values[i]))
                sink.found(
                    MatchOf(entry, entry.values[i] + " (" + std::to_string(entry.counts[i]) + ")"));
        return;
    case Kind::InFiles:
        break;
    }
    if (query.part != FilePart::EntireFile) {
        for (const std::string& value : entry.values)
            if (matcher.In(value)) sink.found(MatchOf(entry, value));
        return;
    }
    ReadLines(entry.localpath, stop, [&](std::string_view line) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) return;
        const size_t last = line.find_last_not_of(" \t");
        // Tested trimmed, shown as read.
        if (matcher.In(line.substr(first, last - first + 1)))
            sink.found(MatchOf(entry, std::string(line)));
    });
}

// Waits for a busy site in slices, so a stop is seen while a crawl holds the lock.
SiteAccess UseWhenFree(const Project& project, SiteId site, const std::atomic<bool>& stop,
                       const std::function<void(WebSite&)>& use) {
    for (;;) {
        const SiteAccess access = project.UseWebSite(site, kLockSlice, use);
        if (access != SiteAccess::Busy || stop) return access;
    }
}

std::vector<SiteId> SitesOf(const Project& project, SiteId only) {
    std::vector<SiteId> sites;
    for (const SiteSnapshot& snapshot : project.Snapshots())
        if (!snapshot.IsTemplate() && (only == SiteId::None || snapshot.id == only))
            sites.push_back(snapshot.id);
    return sites;
}

} // namespace

bool ReadLines(const std::string& path, const std::atomic<bool>& stop,
               const std::function<void(std::string_view)>& line) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> block(kReadBlock);
    std::string piece; // a line begun in an earlier block
    bool whole = true;
    for (;;) {
        if (stop) {
            whole = false;
            break;
        }
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            whole = false;
            break;
        }
        if (got == 0) break;
        const char* at = block.data();
        const char* end = at + got;
        while (at < end) {
            const size_t room = kLineBytes - piece.size();
            const size_t span = std::min(static_cast<size_t>(end - at), room);
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', span));
            if (newline) {
                std::string_view text(at, static_cast<size_t>(newline - at));
                if (!piece.empty()) {
                    piece.append(text);
                    text = piece;
                }
                if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
                line(text);
                piece.clear();
                at = newline + 1;
                continue;
            }
            piece.append(at, span);
            at += span;
            if (piece.size() == kLineBytes) {
                line(piece);
                piece.clear();
            }
        }
    }
    if (whole && !piece.empty()) line(piece);
    ::close(fd);
    return whole;
}

Lack CheckSearchable(const Project& project, const Query& query) {
    for (const SiteSnapshot& snapshot : project.Snapshots()) {
        if (snapshot.IsTemplate()) continue;
        if (query.site != SiteId::None && snapshot.id != query.site) continue;
        bool downloads = true;
        bool detailed = true;
        long links = snapshot.links;
        // Asked on the window's thread: a site its crawl keeps busy is not waited for long and
        // counts as searchable, since the search itself waits for it.
        project.UseWebSite(snapshot.id, milliseconds(100), [&](WebSite& web) {
            downloads = web.settings.downloadfiles;
            detailed = web.settings.detailedlinks;
            links = web.linkslist.count;
        });
        switch (query.kind) {
        case Kind::InFiles:
            if (downloads && snapshot.files > 0) return Lack::None;
            break;
        case Kind::Filenames:
            if (snapshot.files > 0) return Lack::None;
            break;
        case Kind::Links:
            if (detailed && links > 0) return Lack::None;
            break;
        }
    }
    switch (query.kind) {
    case Kind::InFiles:
        return Lack::NothingDownloaded;
    case Kind::Filenames:
        return Lack::NothingMapped;
    case Kind::Links:
        return Lack::NoDetailedLinks;
    }
    return Lack::None;
}

Outcome Run(const Project& project, const Query& query, const std::atomic<bool>& stop,
            const Sink& sink) {
    if (query.text.empty()) return stop ? Outcome::Stopped : Outcome::Completed;
    Matcher matcher(query.text, query.casesensitive);
    for (SiteId site : SitesOf(project, query.site)) {
        if (stop) return Outcome::Stopped;
        std::vector<Entry> entries;
        for (CopyPlace place; !place.done && !stop;) {
            if (UseWhenFree(project, site, stop, [&](WebSite& web) {
                    CopyEntries(web, query, stop, place, entries);
                }) != SiteAccess::Done)
                break;
            // A lock taken again at once is usually won again before a waiting crawl wakes:
            // step aside so the crawl gets its turn between two holds.
            if (!place.done) std::this_thread::sleep_for(kBetweenHolds);
        }
        const long total = static_cast<long>(entries.size());
        if (sink.progress) sink.progress(0, total);
        for (long i = 0; i < total; ++i) {
            if (stop) return Outcome::Stopped;
            SearchEntry(entries[static_cast<size_t>(i)], query, matcher, stop, sink);
            if (sink.progress) sink.progress(i + 1, total);
        }
    }
    return stop ? Outcome::Stopped : Outcome::Completed;
}

} // namespace ProjectSearch
