// CSiteMainPage: the starting URL, spidering mode, crawl scope and limits of a site, its
// primary settings locked until the user unlocks them.
#pragma once

#include "WebSiteSettingsDlg.h"

class CLeaveWatcher;
class CSiteScopeGroup;
class QPushButton;
class QSpinBox;

class CSiteMainPage : public CSiteSettingsPage {
    Q_OBJECT
public:
    static constexpr long kMaxMinutes = 1440;

    CSiteMainPage(const DialogContext& context, WebSite* site, QWidget* parent = nullptr);
    ~CSiteMainPage() override;

    CSiteScopeGroup* ScopeGroup() const { return scopegroup; }
    bool UpdateData(bool saveAndValidate = true) override;
    void Apply() override;

    // A primary setting was changed: OK resets the site.
    bool primarychanged = false;

public slots:
    void OnUnlock();
    void OnMaxMinutesLeft();

private:
    void ShowScope();

    CSiteScopeGroup* scopegroup = nullptr;
    QPushButton* unlockbutton = nullptr;
    QSpinBox* maxfiles = nullptr;
    QSpinBox* maxminutes = nullptr;
    CLeaveWatcher* minuteswatcher = nullptr;
};
