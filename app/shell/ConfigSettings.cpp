// ConfigSettings: one named value each; flags are stored as the numbers 0 and 1.
#include "ConfigSettings.h"

#include <QSettings>

void ConfigSettings::Read(QSettings& settings) {
    settings.beginGroup(QStringLiteral("Config"));
    DefaultView = settings.value("DefaultView", DefaultView).toInt();
    LinkFilters = settings.value("LinkFilters", LinkFilters).toInt();
    FindType = settings.value("FindType", FindType).toInt();
    SearchInFile = settings.value("SearchInFile", SearchInFile).toInt();
    SearchFor = settings.value("SearchFor", SearchFor).toString();
    SearchFilter = settings.value("SearchFilter", SearchFilter).toString();
    CaseSensitive = settings.value("CaseSensitive", CaseSensitive ? 1 : 0).toInt() != 0;
    UseInternalServer = settings.value("UseInternalServer", UseInternalServer ? 1 : 0).toInt() != 0;
    settings.endGroup();
}

void ConfigSettings::Write(QSettings& settings) const {
    settings.beginGroup(QStringLiteral("Config"));
    settings.setValue("DefaultView", DefaultView);
    settings.setValue("LinkFilters", LinkFilters);
    settings.setValue("FindType", FindType);
    settings.setValue("SearchInFile", SearchInFile);
    settings.setValue("SearchFor", SearchFor);
    settings.setValue("SearchFilter", SearchFilter);
    settings.setValue("CaseSensitive", CaseSensitive ? 1 : 0);
    settings.setValue("UseInternalServer", UseInternalServer ? 1 : 0);
    settings.endGroup();
}
