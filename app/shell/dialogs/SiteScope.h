// SiteScope: spidering modes, crawl scope choices and the starting URL check every site dialog
// shares.
#pragma once

#include "app/engine/WebSite.h"

#include <QString>

// Spidering modes, as the mode lists carry them; the list shows them in this order.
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

int SpideringModeOf(bool downloadfiles, bool localizefiles);
void SpideringModeFlags(int mode, bool& downloadfiles, bool& localizefiles);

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
int ScopeChoiceOf(bool serverasroot, long maxlinklevel, long& levels);
// The settings a choice stands for; levels counts only for kScopeLevels.
void ScopeSettings(int scope, long levels, bool& serverasroot, long& maxlinklevel);

// A starting URL as the scope buttons describe it.
struct SiteURLParts {
    QString url;        // normalised: what the site is given
    QString serverroot; // scheme and server (with a port of its own): the whole site
    // The starting URL's directory; empty when that is the server itself.
    QString directoryroot;
    bool directoryisserver = true;
};

// True for an http or https URL; a bare "http://" or "https://" counts, with
// no server.
bool ParsesAsWebURL(const QString& text);

// Checks a typed starting URL: one trailing "/" dropped, it must be http or
// https with a server, and it is normalised with its directory as the root.
bool CheckSiteURL(const QString& text, SiteURLParts& parts);

// As CheckSiteURL for a URL being shown, but a bare "http://" or "https://"
// is described too: the whole of it is the server root.
bool DescribeSiteURL(const QString& text, SiteURLParts& parts);

QString EntireSiteLabel(const QString& serverroot);
QString DirectoryLabel(const QString& directoryroot);

// Project names become file and folder names.
bool IsProjectNameAllowed(const QString& name);
extern const char* const kProjectNameMessage;

class FileTypeList;
class Project;

// Gives a site the mode, level limit and external switches a dialog's
// fields hold; the quick project and web site dialogs name them alike.
template <class Choices> void ApplySiteChoices(WebSite* site, const Choices& choices) {
    if (!site) return;
    site->settings.downloadfiles = choices.download;
    site->settings.localizefiles = choices.localize;
    site->settings.maxlinklevel = choices.maxlinklevel;
    site->settings.autowebsites = choices.autowebsites;
    site->settings.downloadexternalimages = choices.downloadexternalimages;
    site->settings.checkexternallinks = choices.checkexternallinks;
}

// Adds a web site to a project the way every "add" command does: the
// address must normalise, no site may have the new root URL already
// (compared with case), and the site takes the project template's settings
// or else the application's file types. root receives the root URL either way.
enum class NewSiteResult { Added, InvalidUrl, Duplicate };
NewSiteResult AddNewSite(Project* project, const QString& url, bool serverasroot,
                         FileTypeList* globaltypes, WebSite** made, QString& root);
