// ProjectDiff: matching two crawls' pages and links, and the three ways of writing what changed.
#include "app/reports/ProjectDiff.h"

#include "app/engine/model/FileNode.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/parse/PageCharset.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteFile.h"
#include "app/engine/model/WebSite.h"
#include "app/reports/JsonText.h"
#include "app/reports/LinkTypeText.h"
#include "inet/InetFile.h"

#include <cstdio>
#include <unordered_map>

namespace {

std::string Text(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

bool Broken(std::int64_t status) {
    return status != 0 && status != 200;
}

// A link the broken-links export would list when its status is an error.
bool Checkable(const WebSite& site, const LinkNode& link) {
    if (link.external) return true;
    const std::string type = LinkTypeText(site, link);
    return type != "Script" && type != "E-Mail Address";
}

template <typename Function> void ForEachPage(const Project& project, Function f) {
    for (const Node* n = project.websites.head; n; n = n->next) {
        const auto* site = static_cast<const WebSite*>(n);
        for (const Node* e = site->filelist.head; e; e = e->next) {
            const auto* entry = static_cast<const SiteFile*>(e);
            if (!entry->file) continue;
            const String url = site->BuildFileURL(entry->GetName(), entry->servicetype);
            ChangeSide side{true, entry->file->httpstatus, entry->file->size,
                            Text(entry->file->title)};
            f(*site, Text(url), side);
        }
    }
}

template <typename Function> void ForEachLink(const Project& project, Function f) {
    for (const Node* n = project.websites.head; n; n = n->next) {
        const auto* site = static_cast<const WebSite*>(n);
        for (const Node* l = site->linkslist.head; l; l = l->next) {
            const auto* link = static_cast<const LinkNode*>(l);
            if (!Checkable(*site, *link)) continue;
            f(*site, Text(link->name), ChangeSide{true, link->status, 0, ""});
        }
    }
}

std::string LinkKey(const WebSite& site, const std::string& url) {
    return Text(site.name) + '\n' + url;
}

} // namespace

std::vector<ProjectChange> DiffProjects(const Project& older, const Project& newer) {
    std::unordered_map<std::string, ChangeSide> oldPages, newPages;
    ForEachPage(older, [&](const WebSite&, const std::string& url, const ChangeSide& side) {
        oldPages.emplace(url, side);
    });
    std::vector<ProjectChange> added, removed, changed, broken, mended;
    ForEachPage(newer, [&](const WebSite& site, const std::string& url, const ChangeSide& now) {
        newPages.emplace(url, now);
        const auto found = oldPages.find(url);
        const std::string root = Text(site.name);
        if (found == oldPages.end()) {
            added.push_back({ChangeKind::kPageAdded, root, url, {}, now});
            return;
        }
        const ChangeSide& was = found->second;
        if (was.status != now.status)
            changed.push_back({ChangeKind::kStatusChanged, root, url, was, now});
        if (was.title != now.title)
            changed.push_back({ChangeKind::kTitleChanged, root, url, was, now});
        if (was.size != now.size)
            changed.push_back({ChangeKind::kSizeChanged, root, url, was, now});
    });
    ForEachPage(older, [&](const WebSite& site, const std::string& url, const ChangeSide& was) {
        if (!newPages.count(url))
            removed.push_back({ChangeKind::kPageRemoved, Text(site.name), url, was, {}});
    });

    std::unordered_map<std::string, ChangeSide> oldLinks;
    ForEachLink(older, [&](const WebSite& site, const std::string& url, const ChangeSide& side) {
        oldLinks.emplace(LinkKey(site, url), side);
    });
    ForEachLink(newer, [&](const WebSite& site, const std::string& url, const ChangeSide& now) {
        const auto found = oldLinks.find(LinkKey(site, url));
        const ChangeSide was = found == oldLinks.end() ? ChangeSide{} : found->second;
        if (Broken(now.status) && !(was.known && Broken(was.status)))
            broken.push_back({ChangeKind::kLinkBroken, Text(site.name), url, was, now});
        else if (was.known && Broken(was.status) && now.status == 200)
            mended.push_back({ChangeKind::kLinkMended, Text(site.name), url, was, now});
    });

    std::vector<ProjectChange> all;
    for (auto* group : {&added, &removed, &changed, &broken, &mended})
        all.insert(all.end(), group->begin(), group->end());
    return all;
}

bool SomethingBroke(const std::vector<ProjectChange>& changes) {
    for (const ProjectChange& change : changes) {
        if (change.kind == ChangeKind::kLinkBroken) return true;
        if (change.kind == ChangeKind::kStatusChanged && change.before.status == 200 &&
            Broken(change.after.status))
            return true;
    }
    return false;
}

namespace {

const char* KindName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::kPageAdded:
        return "page-added";
    case ChangeKind::kPageRemoved:
        return "page-removed";
    case ChangeKind::kStatusChanged:
        return "status-changed";
    case ChangeKind::kTitleChanged:
        return "title-changed";
    case ChangeKind::kSizeChanged:
        return "size-changed";
    case ChangeKind::kLinkBroken:
        return "link-broken";
    case ChangeKind::kLinkMended:
        return "link-mended";
    }
    return "";
}

std::string StatusText(std::int64_t status) {
    String text;
    InetFile::GetHTTPStatusString(static_cast<long>(status), text);
    const std::string words = Text(text);
    return std::to_string(status) + (words.empty() ? "" : " " + words);
}

// A text between quotes with C's escapes: nothing in a page's title can move the cursor or
// colour a terminal. Bytes that are no UTF-8 show as U+FFFD.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : ValidUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// URLs are printable already, but come from sites nobody trusts.
std::string Printable(const std::string& text) {
    const std::string quoted = Quoted(text);
    const bool plain = quoted.size() == text.size() + 2;
    return plain ? text : quoted;
}

std::string TextLine(const ProjectChange& c) {
    std::string line = std::string(KindName(c.kind)) + "  " + Printable(c.url);
    switch (c.kind) {
    case ChangeKind::kPageAdded:
    case ChangeKind::kPageRemoved: {
        const ChangeSide& side = c.kind == ChangeKind::kPageAdded ? c.after : c.before;
        line += "  " + StatusText(side.status) + ", " + std::to_string(side.size) + " bytes";
        if (!side.title.empty()) line += ", " + Quoted(side.title);
        break;
    }
    case ChangeKind::kStatusChanged:
        line += "  " + StatusText(c.before.status) + " -> " + StatusText(c.after.status);
        break;
    case ChangeKind::kTitleChanged:
        line += "  " + Quoted(c.before.title) + " -> " + Quoted(c.after.title);
        break;
    case ChangeKind::kSizeChanged:
        line +=
            "  " + std::to_string(c.before.size) + " -> " + std::to_string(c.after.size) + " bytes";
        break;
    case ChangeKind::kLinkBroken:
        line += "  " + StatusText(c.after.status) +
                (c.before.known ? " (was " + StatusText(c.before.status) + ")" : " (new link)");
        break;
    case ChangeKind::kLinkMended:
        line += "  " + StatusText(c.after.status) + " (was " + StatusText(c.before.status) + ")";
        break;
    }
    return line + "\n";
}

std::string JsonLineOf(const ProjectChange& c) {
    std::vector<JsonMember> members = {JsonText("change", KindName(c.kind)),
                                       JsonText("site", c.site), JsonText("url", c.url)};
    switch (c.kind) {
    case ChangeKind::kPageAdded:
    case ChangeKind::kPageRemoved: {
        const ChangeSide& side = c.kind == ChangeKind::kPageAdded ? c.after : c.before;
        members.push_back(JsonNumber("status", side.status));
        members.push_back(JsonNumber("size", side.size));
        members.push_back(JsonText("title", side.title));
        break;
    }
    case ChangeKind::kTitleChanged:
        members.push_back(JsonText("old_title", c.before.title));
        members.push_back(JsonText("new_title", c.after.title));
        break;
    case ChangeKind::kSizeChanged:
        members.push_back(JsonNumber("old_size", c.before.size));
        members.push_back(JsonNumber("new_size", c.after.size));
        break;
    default: // the statuses; a link new to the site had none before
        if (c.before.known) members.push_back(JsonNumber("old_status", c.before.status));
        members.push_back(JsonNumber("new_status", c.after.status));
    }
    return JsonLine(members);
}

// A table cell: HTML's specials as entities, Markdown's with a backslash, a line break as a
// blank, so a cell stays one cell of plain text.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : ValidUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (std::string_view("\\|`*_[]#!~").find(c) != std::string_view::npos)
            out += std::string("\\") + c;
        else if (byte < 0x20 || byte == 0x7F)
            out += ' ';
        else
            out += c;
    }
    return out;
}

size_t CountOf(const std::vector<ProjectChange>& changes, ChangeKind kind) {
    size_t n = 0;
    for (const ProjectChange& c : changes)
        n += c.kind == kind;
    return n;
}

std::string Summary(const std::vector<ProjectChange>& changes) {
    const size_t pagesChanged = CountOf(changes, ChangeKind::kStatusChanged) +
                                CountOf(changes, ChangeKind::kTitleChanged) +
                                CountOf(changes, ChangeKind::kSizeChanged);
    char text[256];
    std::snprintf(text, sizeof text,
                  "%zu pages added, %zu removed, %zu changes to pages; %zu links newly broken, "
                  "%zu mended",
                  CountOf(changes, ChangeKind::kPageAdded),
                  CountOf(changes, ChangeKind::kPageRemoved), pagesChanged,
                  CountOf(changes, ChangeKind::kLinkBroken),
                  CountOf(changes, ChangeKind::kLinkMended));
    return text;
}

std::string MarkdownSection(const std::vector<ProjectChange>& changes, const char* heading,
                            std::initializer_list<ChangeKind> kinds) {
    std::string rows;
    for (const ProjectChange& c : changes) {
        bool wanted = false;
        for (ChangeKind kind : kinds)
            wanted |= c.kind == kind;
        if (!wanted) continue;
        std::string was, now;
        switch (c.kind) {
        case ChangeKind::kPageAdded:
            now = StatusText(c.after.status) + ", " + std::to_string(c.after.size) + " bytes, " +
                  Quoted(c.after.title);
            break;
        case ChangeKind::kPageRemoved:
            was = StatusText(c.before.status) + ", " + std::to_string(c.before.size) + " bytes, " +
                  Quoted(c.before.title);
            break;
        case ChangeKind::kTitleChanged:
            was = Quoted(c.before.title);
            now = Quoted(c.after.title);
            break;
        case ChangeKind::kSizeChanged:
            was = std::to_string(c.before.size) + " bytes";
            now = std::to_string(c.after.size) + " bytes";
            break;
        default:
            was = c.before.known ? StatusText(c.before.status) : "new link";
            now = StatusText(c.after.status);
        }
        rows += "| " + Cell(c.url) + " | " + Cell(KindName(c.kind)) + " | " + Cell(was) + " | " +
                Cell(now) + " |\n";
    }
    if (rows.empty()) return "";
    return std::string("\n## ") + heading +
           "\n\n| URL | Change | Before | Now |\n|---|---|---|---|\n" + rows;
}

} // namespace

std::string FormatChanges(const std::vector<ProjectChange>& changes, DiffFormat format) {
    std::string out;
    switch (format) {
    case DiffFormat::kJsonLines:
        for (const ProjectChange& c : changes)
            out += JsonLineOf(c);
        return out;
    case DiffFormat::kText:
        for (const ProjectChange& c : changes)
            out += TextLine(c);
        return out + (changes.empty() ? "No changes.\n" : Summary(changes) + "\n");
    case DiffFormat::kMarkdown:
        out = "# Changes since the last crawl\n\n";
        if (changes.empty()) return out + "No changes.\n";
        out += Summary(changes) + ".\n";
        out += MarkdownSection(changes, "Newly broken links", {ChangeKind::kLinkBroken});
        out += MarkdownSection(changes, "Mended links", {ChangeKind::kLinkMended});
        out += MarkdownSection(changes, "Pages added", {ChangeKind::kPageAdded});
        out += MarkdownSection(changes, "Pages removed", {ChangeKind::kPageRemoved});
        out += MarkdownSection(
            changes, "Pages changed",
            {ChangeKind::kStatusChanged, ChangeKind::kTitleChanged, ChangeKind::kSizeChanged});
        return out;
    }
    return out;
}
