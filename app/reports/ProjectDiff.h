// ProjectDiff: what changed between two crawls of a project, for people, for CI and for data tools.
#pragma once

#include "LinkmoorReportsExport.h"

#include <cstdint>
#include <string>
#include <vector>

class Project;

enum class ChangeKind {
    kPageAdded,
    kPageRemoved,
    kStatusChanged,
    kTitleChanged,
    kSizeChanged,
    kLinkBroken, // broken now, and not before (or not there before)
    kLinkMended, // broken before, 200 now
};

// What one side knew of a page or a link; a link has only a status.
struct ChangeSide {
    bool known = false; // false: not in that crawl
    std::int64_t status = 0;
    std::int64_t size = 0;
    std::string title;
};

struct ProjectChange {
    ChangeKind kind;
    std::string site; // the root URL of its web site
    std::string url;
    ChangeSide before;
    ChangeSide after;
};

// Pages are the files the crawls recorded, matched by their full URL; links the sites' link
// records, matched by site and URL. A link is broken as the broken-links export has it: a page or
// external link whose status is set and not 200. Changes come pages first, each kind in the
// order of the newer crawl's lists (removals in the older's).
LINKMOOR_REPORTS_API std::vector<ProjectChange> DiffProjects(const Project& older,
                                                             const Project& newer);

// Something broke: a link newly broken, or a page that answered 200 and now answers an error.
LINKMOOR_REPORTS_API bool SomethingBroke(const std::vector<ProjectChange>& changes);

enum class DiffFormat { kText, kJsonLines, kMarkdown };

// Text: one line a change and a summary, texts quoted with C escapes so no control character
// reaches a terminal. JSON Lines: one object a change, with "change", "site", "url" and the
// old_ and new_ values of what changed. Markdown: a summary and a table a kind, every cell
// escaped so no page's text becomes markup.
LINKMOOR_REPORTS_API std::string FormatChanges(const std::vector<ProjectChange>& changes,
                                               DiffFormat format);
