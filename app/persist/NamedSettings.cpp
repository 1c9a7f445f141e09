// NamedSettings: assignments are checked against the field tables on a working copy and stored
// only when every one of them, and the rules between settings, hold.
#include "app/persist/NamedSettings.h"

#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/persist/ProjectFile.h"
#include "app/persist/SettingFields.h"
#include "core/Ascii.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

const char* const kPasswordByNameMessage =
    "password: a site password is never given as an argument, where other users could read it; "
    "it comes from the keyring, from LINKMOOR_PASSWORD or from a prompt on a terminal";

namespace {

bool EqualNoCase(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) &&
           AsciiCompareNoCaseN(a.data(), b, a.size()) == 0;
}

bool ParseFlag(std::string_view text, bool& flag) {
    for (const char* yes : {"1", "yes", "on", "true"})
        if (EqualNoCase(text, yes)) return flag = true;
    for (const char* no : {"0", "no", "off", "false"})
        if (EqualNoCase(text, no)) {
            flag = false;
            return true;
        }
    return false;
}

bool ParseWhole(std::string_view text, long& number) {
    if (text.empty() || text.size() > 20) return false;
    std::string owned(text);
    char* end = nullptr;
    errno = 0;
    number = std::strtol(owned.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && owned.front() != ' ' && owned.front() != '+';
}

// Texts go to servers in request headers and into element lines.
bool HasControlCharacter(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) return true;
    return false;
}

std::string RangeText(const SettingLimits& limits) {
    return std::to_string(limits.minimum) + " to " + std::to_string(limits.maximum);
}

std::string WordsText(const SettingLimits& limits) {
    std::string text;
    for (const auto& w : limits.words) {
        if (!text.empty()) text += ", ";
        text += w.word;
    }
    return text;
}

template <class Record>
bool AssignNumber(long& target, const SettingField<Record>& f, std::string_view value,
                  std::string& error) {
    const SettingLimits& limits = f.limits;
    long number = 0;
    bool known = false;
    for (const auto& w : limits.words)
        if (EqualNoCase(value, w.word)) {
            number = w.value;
            known = true;
        }
    if (!known && !ParseWhole(value, number)) {
        error = std::string(f.name) + ": '" + std::string(value) + "' is not " +
                (limits.words.empty() ? "a whole number" : "one of " + WordsText(limits));
        return false;
    }
    if (number > limits.maximum && limits.tooLarge) {
        error = std::string(f.name) + ": " + limits.tooLarge;
        return false;
    }
    if (number < limits.minimum || number > limits.maximum) {
        error = std::string(f.name) + ": " + std::string(value) + " is out of range (" +
                RangeText(limits) + ")";
        return false;
    }
    target = number;
    return true;
}

template <class Record>
bool Assign(Record& record, const SettingField<Record>& f, std::string_view value,
            std::string& error) {
    using Field = SettingField<Record>;
    if (auto* flag = std::get_if<typename Field::Flag>(&f.field)) {
        if (ParseFlag(value, record.**flag)) return true;
        error = std::string(f.name) + ": '" + std::string(value) +
                "' is not a flag (1/0, yes/no, on/off, true/false)";
        return false;
    }
    if (auto* number = std::get_if<typename Field::Number>(&f.field))
        return AssignNumber(record.**number, f, value, error);
    if (HasControlCharacter(value)) {
        error = std::string(f.name) + ": control characters are not allowed";
        return false;
    }
    record.*std::get<typename Field::Text>(f.field) = std::string(value).c_str();
    return true;
}

template <class Record>
std::vector<NamedValue> ValuesOf(const Record& record,
                                 std::span<const SettingField<Record>> fields) {
    using Field = SettingField<Record>;
    std::vector<NamedValue> values;
    for (const auto& f : fields) {
        if (!f.limits.settable) continue;
        std::string text;
        if (auto* flag = std::get_if<typename Field::Flag>(&f.field)) {
            text = record.**flag ? "1" : "0";
        } else if (auto* number = std::get_if<typename Field::Number>(&f.field)) {
            text = std::to_string(record.**number);
            for (const auto& w : f.limits.words)
                if (w.value == record.**number) text = w.word;
        } else {
            text = (record.*std::get<typename Field::Text>(f.field)).GetString();
        }
        values.push_back({f.name, text});
    }
    return values;
}

// Applies every assignment to record; the names assigned go into named.
template <class Record>
bool AssignAll(Record& record, std::span<const SettingField<Record>> fields,
               const std::vector<std::string>& assignments, std::set<std::string>& named,
               std::string& error) {
    for (const std::string& assignment : assignments) {
        size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "'" + assignment + "' is not NAME=VALUE";
            return false;
        }
        std::string name = assignment.substr(0, equals);
        std::string_view value = std::string_view(assignment).substr(equals + 1);
        if (name == "password") {
            error = kPasswordByNameMessage;
            return false;
        }
        const SettingField<Record>* found = nullptr;
        for (const auto& f : fields)
            if (f.limits.settable && name == f.name) found = &f;
        if (!found) {
            error = "unknown setting '" + name + "'";
            return false;
        }
        if (!Assign(record, *found, value, error)) return false;
        named.insert(name);
    }
    return true;
}

// Two switches that cannot both be on: the one not named gives way, as
// checking one box of a pair clears the other.
bool GiveWay(bool& a, const char* aName, bool& b, const char* bName,
             const std::set<std::string>& named, SettingsOutcome& outcome) {
    if (!a || !b) return true;
    bool aNamed = named.count(aName) != 0;
    bool bNamed = named.count(bName) != 0;
    if (aNamed && bNamed) {
        outcome.error = std::string(aName) + ": cannot be on together with " + bName;
        return false;
    }
    bool& off = aNamed ? b : a;
    off = false;
    outcome.notes.push_back(std::string(aNamed ? bName : aName) + "=0 (cannot be on with " +
                            (aNamed ? aName : bName) + ")");
    return true;
}

// The rules between settings that the dialogs keep by their layout.
bool CheckSiteRules(WebSiteSettings& s, const std::set<std::string>& named,
                    SettingsOutcome& outcome) {
    // The spidering modes: localize, download, or neither.
    if (s.localizefiles && !s.downloadfiles) {
        if (named.count("localizefiles")) {
            outcome.error = "localizefiles: a site is localized only when downloaded "
                            "(set downloadfiles=1 too)";
            return false;
        }
        s.localizefiles = false;
        outcome.notes.push_back("localizefiles=0 (files are not downloaded)");
    }
    if (!GiveWay(s.autowebsites, "autowebsites", s.downloadexternalimages, "downloadexternalimages",
                 named, outcome))
        return false;
    if (s.savelinks) return true;
    // Without the links kept there is nothing to detail, describe or check.
    for (auto [flag, name] : {std::pair{&s.detailedlinks, "detailedlinks"},
                              std::pair{&s.parselinkinfo, "parselinkinfo"},
                              std::pair{&s.checkexternallinks, "checkexternallinks"}}) {
        if (!*flag) continue;
        if (named.count(name)) {
            outcome.error = std::string(name) + ": needs savelinks=1";
            return false;
        }
        *flag = false;
        outcome.notes.push_back(std::string(name) + "=0 (links are not saved)");
    }
    return true;
}

bool SamePrimary(const WebSiteSettings& a, const WebSiteSettings& b) {
    for (const auto& f : SiteSettingFields()) {
        if (!f.limits.primary) continue;
        if (auto* flag = std::get_if<SiteSettingField::Flag>(&f.field)) {
            if (a.**flag != b.**flag) return false;
        } else if (auto* number = std::get_if<SiteSettingField::Number>(&f.field)) {
            if (a.**number != b.**number) return false;
        }
    }
    return true;
}

SettingsOutcome Failed(std::string error) {
    SettingsOutcome outcome;
    outcome.ok = false;
    outcome.error = std::move(error);
    return outcome;
}

// A path set for the project means what a path in its file means: a relative one lies in the
// project's folder, not in the working directory.
std::string AbsolutePath(const Project& project, const char* text) {
    const std::string resolved = project.ResolvePath(text ? text : "");
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(resolved, error);
    return (error ? std::filesystem::path(resolved) : path).lexically_normal().string();
}

} // namespace

std::vector<NamedValue> SiteSettingValues(const WebSite& site) {
    std::lock_guard guard(site.lock);
    return ValuesOf<WebSiteSettings>(site.settings, SiteSettingFields());
}

std::vector<NamedValue> ProjectSettingValues(const Project& project) {
    return ValuesOf<Project>(project, ProjectSettingFields());
}

SettingsOutcome SetSiteSettings(WebSite& site, const std::vector<std::string>& assignments) {
    std::lock_guard guard(site.lock);
    WebSiteSettings working = site.settings;
    std::set<std::string> named;
    std::string error;
    if (!AssignAll<WebSiteSettings>(working, SiteSettingFields(), assignments, named, error))
        return Failed(error);
    SettingsOutcome outcome;
    if (!CheckSiteRules(working, named, outcome)) return Failed(outcome.error);
    outcome.reset = !SamePrimary(working, site.settings);
    site.settings = working;
    site.ApplySettingsToClient();
    if (outcome.reset) site.Reset(true);
    return outcome;
}

SettingsOutcome SetProjectSettings(Project& project, const std::vector<std::string>& assignments) {
    std::set<std::string> named;
    std::string error;
    // A project cannot be copied to work on: its settable fields are kept
    // as text and put back on failure.
    std::vector<std::pair<const ProjectSettingField*, std::string>> before;
    for (const auto& value : ProjectSettingValues(project))
        for (const auto& f : ProjectSettingFields())
            if (value.name == f.name) before.emplace_back(&f, value.value);
    auto restore = [&] {
        std::string ignored;
        for (const auto& [f, text] : before)
            Assign<Project>(project, *f, text, ignored);
    };
    if (!AssignAll<Project>(project, ProjectSettingFields(), assignments, named, error)) {
        restore();
        return Failed(error);
    }
    if (named.count("wstemplate") && !project.wstemplate.IsEmpty()) {
        std::string path = AbsolutePath(project, project.wstemplate.GetString());
        Project probe;
        if (!LoadTemplate(probe, path.c_str())) {
            restore();
            return Failed("wstemplate: Could Not Open Web Site Template. (" + path + ")");
        }
        project.wstemplate = path.c_str();
    }
    if (named.count("localpath")) {
        if (project.localpath.IsEmpty()) project.localpath = project.projectdir;
        std::string path = AbsolutePath(project, project.localpath.GetString());
        std::error_code made;
        std::filesystem::create_directories(path, made);
        if (made || !std::filesystem::is_directory(path)) {
            restore();
            return Failed("localpath: cannot make the folder " + path);
        }
        project.localpath = path.c_str();
    }
    if (named.count("wstemplate")) {
        std::string path = project.wstemplate.GetString();
        LoadTemplate(project, path.c_str());
    }
    return SettingsOutcome{};
}
