// ConfigSettings: the per-user choices the program keeps between runs, in section "Config".
#pragma once

#include <QString>

class QSettings;

enum ViewType : int {
    kViewNone = 0,
    kViewBrowser = 1,
    kViewExplorer = 2,
    kViewLinks = 3,
    kViewText = 4,
    kViewBinary = 5,
};

struct ConfigSettings {
    int DefaultView = kViewBrowser;
    int LinkFilters = 0xFFFF;
    int FindType = 0;
    int SearchInFile = 0;
    QString SearchFor;
    QString SearchFilter;
    bool CaseSensitive = false;
    bool UseInternalServer = false;

    // Each value is read with the record's current value as its default, so
    // a first run keeps the defaults above.
    void Read(QSettings& settings);
    void Write(QSettings& settings) const;
};
