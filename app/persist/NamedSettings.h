// NamedSettings: web site and project settings read and changed by their project-file names,
// each value checked as the settings dialogs check it.
#pragma once

#include "LinkmoorPersistExport.h"

#include <string>
#include <string_view>
#include <vector>

class Project;
class WebSite;

struct NamedValue {
    std::string name;
    std::string value;
};

// What a set of assignments did. Assignments apply all or none: on an error
// nothing changed.
struct SettingsOutcome {
    bool ok = true;
    std::string error; // names the setting and says what is wrong
    // A setting deciding which URLs belong to the site changed: the site was
    // reset, its files and links discarded and its start page queued again.
    bool reset = false;
    std::vector<std::string> notes; // settings changed along with those named
};

// Every setting a user may set, in file order, with its value as it would be
// given; the password is never among them.
LINKMOOR_PERSIST_API std::vector<NamedValue> SiteSettingValues(const WebSite& site);
LINKMOOR_PERSIST_API std::vector<NamedValue> ProjectSettingValues(const Project& project);

// Applies "NAME=VALUE" assignments. Flags take 1/0, yes/no, on/off or
// true/false; numbers are whole and within the setting's range; choices take
// their word or number.
LINKMOOR_PERSIST_API SettingsOutcome SetSiteSettings(WebSite& site,
                                                     const std::vector<std::string>& assignments);
// Paths (localpath, wstemplate) are made absolute, a relative one taken from the project's
// folder as in its file; a template must read.
LINKMOOR_PERSIST_API SettingsOutcome
SetProjectSettings(Project& project, const std::vector<std::string>& assignments);

// Why a password is never given by name.
LINKMOOR_PERSIST_API extern const char* const kPasswordByNameMessage;
