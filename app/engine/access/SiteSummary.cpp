// SiteSummary: counting files by category and links by kind for the summary reports.
#include "app/engine/access/SiteSummary.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/FileType.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteFile.h"
#include "app/engine/model/SiteState.h"
#include "app/engine/model/WebSite.h"
#include "inet/InetFile.h"

namespace {

SiteSummary::FileRow RowOfCategory(unsigned long category) {
    switch (category) {
    case FileType::kText:
        return SiteSummary::kText;
    case FileType::kImage:
        return SiteSummary::kGraphics;
    case FileType::kAudio:
        return SiteSummary::kSound;
    case FileType::kVideo:
        return SiteSummary::kVideo;
    case FileType::kApplication:
        return SiteSummary::kApplication;
    default:
        return SiteSummary::kUnknown;
    }
}

} // namespace

SiteSummary SiteSummary::Count(const std::vector<const WebSite*>& sites) {
    SiteSummary summary;
    for (const WebSite* site : sites)
        summary.Add(*site);
    summary.Finish();
    return summary;
}

SiteAccess SiteSummary::CountLocked(const Project& project, SiteId only,
                                    std::chrono::milliseconds wait, SiteSummary& out) {
    SiteSummary summary;
    bool found = false;
    for (const SiteSnapshot& site : project.Snapshots()) {
        if (only != SiteId::None && site.id != only) continue;
        found = true;
        const SiteAccess access =
            project.UseWebSite(site.id, wait, [&summary](WebSite& web) { summary.Add(web); });
        // A site deleted since the snapshot counts for nothing.
        if (access == SiteAccess::Busy) return access;
    }
    if (only != SiteId::None && !found) return SiteAccess::NotFound;
    summary.Finish();
    out = summary;
    return SiteAccess::Done;
}

void SiteSummary::Add(const WebSite& site) {
    ++sites;
    processedFiles += site.files;
    listedFiles += (site.state & kStateUnloaded) ? site.files : site.filelist.count;
    totalBytes += site.totalbytes;
    linkCount += site.links;
    errorCount += site.errors;

    for (const Node* n = site.filelist.head; n; n = n->next) {
        const auto* entry = static_cast<const SiteFile*>(n);
        FileCounts& row = files[RowOfCategory(entry->type)];
        FileCounts& total = files[kFileTotal];
        ++row.total;
        ++total.total;
        if (entry->processed) {
            ++row.processed;
            ++total.processed;
        }
        if (entry->file) {
            row.bytes += entry->file->size;
            total.bytes += entry->file->size;
        }
    }

    links[kLinkTotal].total += site.links;
    if (!site.settings.savelinks) return;
    ++sitesSavingLinks;
    savedLinks += site.links;
    links[kLinkTotal].unique += site.linkslist.count;
    for (const Node* n = site.linkslist.head; n; n = n->next) {
        const auto* link = static_cast<const LinkNode*>(n);
        if (link->servicetype == InetFile::kServiceMailto) {
            ++links[kEmails].unique;
            links[kEmails].total += link->count;
        }
        if (link->external) {
            ++links[kExternal].unique;
            links[kExternal].total += link->count;
        }
    }
}

void SiteSummary::Finish() {
    links[kInternal].unique =
        links[kLinkTotal].unique - links[kExternal].unique - links[kEmails].unique;
    links[kInternal].total = savedLinks - links[kExternal].total - links[kEmails].total;
}

std::vector<const WebSite*> ProjectSites(const Project& project) {
    std::vector<const WebSite*> sites;
    for (const Node* n = project.websites.head; n; n = n->next)
        sites.push_back(static_cast<const WebSite*>(n));
    return sites;
}
