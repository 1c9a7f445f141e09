// SettingFields: the settings of web sites and projects by their attribute names, with the values
// a user may give them; the file readers and writers and the named settings share these tables.
#pragma once

#include "app/engine/model/Project.h"
#include "app/engine/model/WebSiteSettings.h"

#include <climits>
#include <span>
#include <variant>

// A word a choice setting takes in place of its number.
struct SettingWord {
    const char* word;
    long value;
};

// Which values a user may set; a field that is not settable is read and
// written but never changed by name.
struct SettingLimits {
    bool settable = true;
    long minimum = 0;
    long maximum = INT_MAX;
    // Said instead of the plain range message when the value is too large.
    const char* tooLarge = nullptr;
    std::span<const SettingWord> words = {};
    // Deciding which URLs belong to the site: a change resets it.
    bool primary = false;
    // Written only when it differs from the missing value, so a file that never turned it on
    // saves back as it was read and older readers see nothing new.
    bool optional = false;
};

template <class Record> struct SettingField {
    using Flag = bool Record::*;
    using Number = long Record::*;
    using Text = String Record::*;
    const char* name;
    std::variant<Flag, Number, Text> field;
    SettingLimits limits = {};
    // The value of a missing number or flag when a file is read; texts are empty.
    long missing = 0;
};

using SiteSettingField = SettingField<WebSiteSettings>;
using ProjectSettingField = SettingField<Project>;

// In the order the files hold them.
std::span<const SiteSettingField> SiteSettingFields();
std::span<const ProjectSettingField> ProjectSettingFields();
