// SiteSummary: counting files by category and links by kind for the summary reports.
#include "app/reports/SiteSummary.h"

#include "app/engine/FileNode.h"
#include "app/engine/FileType.h"
#include "app/engine/LinkNode.h"
#include "app/engine/Project.h"
#include "app/engine/SiteFile.h"
#include "app/engine/SiteState.h"
#include "app/engine/WebSite.h"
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
    std::int64_t savedLinks = 0;
    for (const WebSite* site : sites) {
        summary.processedFiles += site->files;
        summary.listedFiles += (site->state & kStateUnloaded) ? site->files : site->filelist.count;
        summary.totalBytes += site->totalbytes;
        summary.linkCount += site->links;
        summary.errorCount += site->errors;

        for (const Node* n = site->filelist.head; n; n = n->next) {
            const auto* entry = static_cast<const SiteFile*>(n);
            FileCounts& row = summary.files[RowOfCategory(entry->type)];
            FileCounts& total = summary.files[kFileTotal];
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

        summary.links[kLinkTotal].total += site->links;
        if (!site->settings.savelinks) continue;
        savedLinks += site->links;
        summary.links[kLinkTotal].unique += site->linkslist.count;
        for (const Node* n = site->linkslist.head; n; n = n->next) {
            const auto* link = static_cast<const LinkNode*>(n);
            if (link->servicetype == InetFile::kServiceMailto) {
                ++summary.links[kEmails].unique;
                summary.links[kEmails].total += link->count;
            }
            if (link->external) {
                ++summary.links[kExternal].unique;
                summary.links[kExternal].total += link->count;
            }
        }
    }
    summary.links[kInternal].unique = summary.links[kLinkTotal].unique -
                                      summary.links[kExternal].unique -
                                      summary.links[kEmails].unique;
    summary.links[kInternal].total =
        savedLinks - summary.links[kExternal].total - summary.links[kEmails].total;
    return summary;
}

std::vector<const WebSite*> ProjectSites(const Project& project) {
    std::vector<const WebSite*> sites;
    for (const Node* n = project.websites.head; n; n = n->next)
        sites.push_back(static_cast<const WebSite*>(n));
    return sites;
}
