// SiteChoices: the rules every front end applies when it makes a project or adds a web site:
// spidering modes, crawl scopes, starting URL checks, project names and the new site itself.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/model/WebSite.h"

#include <string>
#include <string_view>

class Project;

// Spidering modes, as the mode lists carry them; the lists show them in this order.
enum SpideringMode : int {
    kModeLocalize = 1,
    kModeDownload = 2,
    kModeSpider = 3,
};

struct SpideringModeText {
    int mode;
    const char* text;
};

inline constexpr SpideringModeText kSpideringModes[] = {
    {kModeLocalize, "Localize Web Site (Downloads Files, Localizes Links)"},
    {kModeDownload, "Download Web Site (Downloads Files, Links Unmodified)"},
    {kModeSpider, "Spider Web Site (Files Are Not Downloaded)"},
};

LINKMOOR_ENGINE_API int SpideringModeOf(bool downloadfiles, bool localizefiles);
LINKMOOR_ENGINE_API void SpideringModeFlags(int mode, bool& downloadfiles, bool& localizefiles);

// What of a site is crawled: the four scope buttons, in their order.
enum ScopeChoice : int {
    kScopeEntireSite = 0,
    kScopeDirectory = 1,
    kScopeLevels = 2,
    kScopeStartPage = 3,
};

inline constexpr long kMinLevels = 1;
inline constexpr long kMaxLevels = 25;

// The choice standing for a site's settings; levels is set only for kScopeLevels.
LINKMOOR_ENGINE_API int ScopeChoiceOf(bool serverasroot, long maxlinklevel, long& levels);
// The settings a choice stands for; levels counts only for kScopeLevels.
LINKMOOR_ENGINE_API void ScopeSettings(int scope, long levels, bool& serverasroot,
                                       long& maxlinklevel);

// The scheme of a bare "http://" or "https://" (with nothing or only a path,
// query or fragment after it); empty for anything else.
LINKMOOR_ENGINE_API std::string BareWebPrefix(std::string_view text);

// True for an http or https URL; a bare "http://" or "https://" counts, with no server.
LINKMOOR_ENGINE_API bool ParsesAsWebURL(std::string_view text);

// A starting URL as the scope choices describe it.
struct SiteURLText {
    std::string url;        // normalised: what the site is given
    std::string serverroot; // scheme and server (with a port of its own): the whole site
    // The starting URL's directory; empty when that is the server itself.
    std::string directoryroot;
    bool directoryisserver = true;
};

// Checks a typed starting URL: one trailing "/" dropped, it must be http or
// https with a server, and it is normalised with its directory as the root.
LINKMOOR_ENGINE_API bool CheckSiteURL(std::string_view text, SiteURLText& parts);

// Project names become file and folder names.
LINKMOOR_ENGINE_API bool IsProjectNameAllowed(std::string_view name);
LINKMOOR_ENGINE_API extern const char* const kProjectNameMessage;

// Gives a site the mode, level limit and external switches a front end's
// fields hold; every place that makes a site names them alike.
template <class Choices> void ApplySiteChoices(WebSite* site, const Choices& choices) {
    if (!site) return;
    site->settings.downloadfiles = choices.download;
    site->settings.localizefiles = choices.localize;
    site->settings.maxlinklevel = choices.maxlinklevel;
    site->settings.autowebsites = choices.autowebsites;
    site->settings.downloadexternalimages = choices.downloadexternalimages;
    site->settings.checkexternallinks = choices.checkexternallinks;
}

// The choices of a new site, as a quick project or an added site takes them.
struct LINKMOOR_ENGINE_API SiteChoices {
    bool download = true;
    bool localize = true;
    bool serverasroot = true;
    long maxlinklevel = -1;
    bool autowebsites = false;
    bool downloadexternalimages = false;
    bool checkexternallinks = false;

    // Mode and scope as chosen for a starting URL: a URL at its server's
    // root is the whole site whatever the scope.
    void Choose(int mode, int scope, long levels, bool directoryisserver);
};

// Adds a web site to a project the way every "add" command does: the
// address must normalise, no site may have the new root URL already
// (compared with case), and the site takes the project template's settings
// or else the application's file types. root receives the root URL either way.
enum class NewSiteResult { Added, InvalidUrl, Duplicate };
LINKMOOR_ENGINE_API NewSiteResult AddNewSite(Project* project, std::string_view url,
                                             bool serverasroot, FileTypeList* globaltypes,
                                             WebSite** made, std::string& root);

// The site a user names by its root URL or its starting URL, in any case:
// the root as it stands (with or without one trailing "/"), then as the URL
// normalises with its directory, then its server, as the root. Null when no
// site matches.
LINKMOOR_ENGINE_API WebSite* FindSiteByURL(const Project& project, std::string_view url);

// The rule lists a front end edits by text.
enum class RuleKind { Include, Exclude, Keyword };

// Include and exclude patterns are stored as they are, so one holding a
// blank, quote, angle bracket or control character would not read back.
LINKMOOR_ENGINE_API bool IsStorablePattern(std::string_view text);

// Adds a rule the way the settings dialog does: an include or exclude loses
// one leading "/" and is compared with case only when the site's URLs are,
// a keyword is compared without case; rules go in name order. False when the
// site has the rule already (nothing changes then).
LINKMOOR_ENGINE_API bool AddSiteRule(WebSite& site, RuleKind kind, std::string_view text,
                                     bool mustexist = false);
// Removes the rule AddSiteRule would have found; false when there is none.
LINKMOOR_ENGINE_API bool RemoveSiteRule(WebSite& site, RuleKind kind, std::string_view text);
