// SiteChoices: mode and scope tables, the starting URL check and new sites, apart from any
// user interface.
#include "app/engine/access/SiteChoices.h"

#include "app/engine/model/Project.h"
#include "app/engine/model/SiteRules.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <mutex>

// Turns what a user picks or types into site settings, a checked starting URL, a new site and
// edited rule lists. Mode and scope convert both ways between one number and a site's flags, and
// Choose combines the two for a new site. Typed addresses go through WebSite::NormalizeSiteURL,
// whose root is what AddNewSite tests for duplicates. Rule edits take the site's lock and then
// share RuleListOf and FindRule, so adding and removing agree on which rules count as the same.
const char* const kProjectNameMessage =
    "Project Names can not include any of the following characters:\n\\ / : * ? \" < > |";

// Localizing counts only together with downloading: localizefiles without downloadfiles still
// gives kModeSpider.
int SpideringModeOf(bool downloadfiles, bool localizefiles) {
    if (downloadfiles && localizefiles) return kModeLocalize;
    if (downloadfiles) return kModeDownload;
    return kModeSpider;
}

// A mode outside the three clears both flags, which SpideringModeOf reads back as kModeSpider.
void SpideringModeFlags(int mode, bool& downloadfiles, bool& localizefiles) {
    downloadfiles = mode == kModeLocalize || mode == kModeDownload;
    localizefiles = mode == kModeLocalize;
}

int ScopeChoiceOf(bool serverasroot, long maxlinklevel, long& levels) {
    // The root is tested before the level, so serverasroot with maxlinklevel 3 reads as the entire
    // site.
    if (serverasroot) return kScopeEntireSite;
    if (maxlinklevel == -1) return kScopeDirectory;
    if (maxlinklevel == 0) return kScopeStartPage;
    levels = maxlinklevel;
    return kScopeLevels;
}

void ScopeSettings(int scope, long levels, bool& serverasroot, long& maxlinklevel) {
    serverasroot = scope == kScopeEntireSite;
    switch (scope) {
    case kScopeLevels:
        // Held within 1 to 25: 0 becomes 1 and 40 becomes 25. Without the lower bound, 0 or -1
        // would read back in ScopeChoiceOf as another scope.
        maxlinklevel = levels < kMinLevels ? kMinLevels : levels > kMaxLevels ? kMaxLevels : levels;
        break;
    case kScopeStartPage:
        maxlinklevel = 0;
        break;
    default:
        // Entire site and directory both store -1 here, and only serverasroot tells them apart. An
        // unlisted scope becomes the directory scope.
        maxlinklevel = -1;
        break;
    }
}

void SiteChoices::Choose(int mode, int scope, long levels, bool directoryisserver) {
    SpideringModeFlags(mode, download, localize);
    ScopeSettings(scope, levels, serverasroot, maxlinklevel);
    // Set again because ScopeSettings knows only the scope. With kScopeLevels, 3 levels and a URL
    // at its server, serverasroot turns true while maxlinklevel stays 3.
    serverasroot = scope == kScopeEntireSite || directoryisserver;
}

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length test comes first so that the comparison never runs past the end of text.
    return text.size() >= prefix.size() &&
           AsciiCompareNoCaseN(text.data(), prefix.data(), prefix.size()) == 0;
}

} // namespace

std::string BareWebPrefix(std::string_view text) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (!StartsWithNoCase(text, scheme)) continue;
        std::string_view rest = text.substr(scheme.size());
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
            return std::string(text.substr(0, scheme.size()));
    }
    return {};
}

bool ParsesAsWebURL(std::string_view text) {
    unsigned long service = InetFile::kServiceUnknown;
    String server;
    String object;
    unsigned short port = 0;
    // ParseURL takes a C string, and a view need not end in a null character.
    const std::string owned(text);
    if (InetFile::ParseURL(owned.c_str(), service, server, object, port))
        return service == InetFile::kServiceHttp || service == InetFile::kServiceHttps;
    // Reached only when ParseURL refuses the text; a URL parsed as some other service has already
    // returned false above.
    return !BareWebPrefix(text).empty();
}

bool CheckSiteURL(std::string_view text, SiteURLText& parts) {
    std::string trimmed(text);
    if (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    if (!ParsesAsWebURL(trimmed)) return false;
    String url;
    String directory;
    if (!WebSite::NormalizeSiteURL(trimmed.c_str(), false, url, directory)) return false;
    // The same URL with the server as its root gives the scheme and server
    // exactly as the site would be named for the whole site.
    String unusedUrl;
    String server;
    if (!WebSite::NormalizeSiteURL(trimmed.c_str(), true, unusedUrl, server)) return false;
    // parts is written only from here on, so a refused URL leaves the caller's earlier values in
    // place.
    parts.url = url.GetString();
    parts.serverroot = server.GetString();
    parts.directoryroot = directory.GetString();
    parts.directoryisserver = parts.directoryroot == parts.serverroot;
    if (parts.directoryisserver) parts.directoryroot.clear();
    return true;
}

bool IsProjectNameAllowed(std::string_view name) {
    // The name becomes a folder and a file name: "." and ".." would climb out of the project
    // folder, and control codes name nothing anyone can type.
    if (name == "." || name == "..") return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative where char is
    // signed and being refused as control codes.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    // These are the nine characters kProjectNameMessage lists, so the two change together. An
    // empty name passes.
    return name.find_first_of("\\/:*?\"<>|") == std::string_view::npos;
}

NewSiteResult AddNewSite(Project* project, std::string_view url, bool serverasroot,
                         FileTypeList* globaltypes, WebSite** made, std::string& root) {
    if (made) *made = nullptr;
    const std::string text(url);
    String normal;
    String siteRoot;
    if (!project || !WebSite::NormalizeSiteURL(text.c_str(), serverasroot, normal, siteRoot))
        return NewSiteResult::InvalidUrl;
    // Written before the duplicate test so that a caller told Duplicate can still name the root.
    // InvalidUrl returns earlier and leaves root untouched.
    root = siteRoot.GetString();
    if (project->FindWebSite(siteRoot.GetString(), true)) return NewSiteResult::Duplicate;
    auto* site = new WebSite(project, text.c_str(), serverasroot);
    // With a template, globaltypes is not used here; the settings are in place before the site
    // joins the project.
    if (project->templatesite)
        site->CopySettings(*project->templatesite);
    else
        site->globalfiletypes = globaltypes;
    project->AddWebSite(site);
    if (made) *made = site;
    return NewSiteResult::Added;
}

WebSite* FindSiteByURL(const Project& project, std::string_view url) {
    std::string text(url);
    if (WebSite* site = project.FindWebSite(text.c_str(), false)) return site;
    if (!text.empty() && text.back() == '/') {
        text.pop_back();
        if (WebSite* site = project.FindWebSite(text.c_str(), false)) return site;
    }
    // The directory first: it names a site more closely than its server.
    for (bool serverAsRoot : {false, true}) {
        String normalUrl;
        String normalRoot;
        // A text that fails to normalise one way is still tried the other way.
        if (!WebSite::NormalizeSiteURL(text.c_str(), serverAsRoot, normalUrl, normalRoot)) continue;
        if (WebSite* site = project.FindWebSite(normalRoot.GetString(), false)) return site;
    }
    return nullptr;
}

bool IsStorablePattern(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Compared as an unsigned byte, so bytes above 0x7f pass, while blanks, tabs and line
        // breaks are caught by the first test.
        if (byte <= ' ' || byte == 0x7f || c == '\'' || c == '"' || c == '<' || c == '>')
            return false;
    }
    return true;
}

namespace {

// Where a rule text belongs and how it is compared. The list is borrowed from the site, so it is
// used only while the site's lock is held.
struct RuleList {
    List* list;
    bool caseSensitive;
    std::string name;
};

RuleList RuleListOf(WebSite& site, RuleKind kind, std::string_view text) {
    // A keyword keeps its leading "/", unlike the patterns below, where "/private/" becomes
    // "private/" and "/" alone becomes empty.
    if (kind == RuleKind::Keyword) return {&site.keywords, false, std::string(text)};
    // Rules are relative to the site's root.
    if (!text.empty() && text.front() == '/') text.remove_prefix(1);
    List* list = kind == RuleKind::Include ? &site.includes : &site.excludes;
    return {list, site.settings.casesensitiveurls, std::string(text)};
}

// Robots.txt rules are made anew at each start; a user's rule of the same
// text is a rule of its own.
NamedNode* FindRule(const RuleList& rules, RuleKind kind) {
    for (Node* n = rules.list->head; n; n = n->next) {
        auto* rule = static_cast<NamedNode*>(n);
        // The kind is tested first because only nodes of the exclude list may be cast to
        // ExcludeFile.
        if (kind == RuleKind::Exclude && static_cast<ExcludeFile*>(rule)->fromrobots) continue;
        const char* name = rule->GetName();
        if (rules.caseSensitive ? rules.name == name
                                : AsciiCompareNoCase(rules.name.c_str(), name) == 0)
            return rule;
    }
    return nullptr;
}

} // namespace

bool AddSiteRule(WebSite& site, RuleKind kind, std::string_view text, bool mustexist) {
    // Held from the search to the insertion, so no other holder of the lock can add the same rule
    // in between.
    std::lock_guard guard(site.lock);
    RuleList rules = RuleListOf(site, kind, text);
    // An empty name, such as a pattern of just "/", is refused with the same false as a duplicate.
    if (rules.name.empty() || FindRule(rules, kind)) return false;
    NamedNode* rule = nullptr;
    if (kind == RuleKind::Include)
        rule = new IncludeFile(rules.name.c_str());
    else if (kind == RuleKind::Exclude)
        rule = new ExcludeFile(rules.name.c_str(), false);
    else
        rule = new Keyword(rules.name.c_str(), mustexist);
    // Sorted by the same case setting that FindRule compares with.
    rules.list->AddNode(rule, rules.caseSensitive ? kAddSorted : kAddSortedNoCase);
    return true;
}

bool RemoveSiteRule(WebSite& site, RuleKind kind, std::string_view text) {
    std::lock_guard guard(site.lock);
    RuleList rules = RuleListOf(site, kind, text);
    // An exclude that exists only as a robots.txt rule is not found here, so it stays and the
    // result is false.
    NamedNode* rule = FindRule(rules, kind);
    if (!rule) return false;
    rules.list->RemoveNode(rule, 1);
    return true;
}
