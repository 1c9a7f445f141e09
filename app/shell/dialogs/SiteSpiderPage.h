// CSiteSpiderPage: how a site is requested and parsed and which links it keeps: user agent,
// login, parsing switches, link options, time limits and the bounds against crawler traps.
#pragma once

#include "WebSiteSettingsDlg.h"

class CLeaveWatcher;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The password is never shown: a site that has one shows an empty field
// saying so, and only typing replaces (or, left empty, removes) it. Saving
// the project keeps it in the user's keyring, never in the file.
class CSiteSpiderPage : public CSiteSettingsPage {
    Q_OBJECT
public:
    CSiteSpiderPage(const DialogContext& context, WebSite* site, QWidget* parent = nullptr);
    ~CSiteSpiderPage() override;

    bool UpdateData(bool saveAndValidate = true) override;
    void Apply() override;

public slots:
    void OnUserAgentLeft();
    void OnUnloadWhenDone(bool checked);
    void OnSaveLinks(bool checked);

private:
    QCheckBox* Switch(const char* text, const char* name, bool on);
    int SelectUserAgent(const QString& text);

    QComboBox* useragent = nullptr;
    QLineEdit* username = nullptr;
    QLineEdit* password = nullptr;
    bool passwordedited = false;
    bool useragentedited = false;
    CLeaveWatcher* agentwatcher = nullptr;
    QCheckBox* parsesrc = nullptr;
    QCheckBox* parsegfx = nullptr;
    QCheckBox* parseforms = nullptr;
    QCheckBox* parsescript = nullptr;
    QCheckBox* casesensitive = nullptr;
    QCheckBox* parseparams = nullptr;
    QCheckBox* missingquotes = nullptr;
    QCheckBox* obeyrobots = nullptr;
    QCheckBox* unloadwhendone = nullptr;
    QCheckBox* savelinks = nullptr;
    QCheckBox* detailedlinks = nullptr;
    QCheckBox* parselinkinfo = nullptr;
    QCheckBox* discardedlinks = nullptr;
    QCheckBox* checkexternal = nullptr;
    QSpinBox* timeout = nullptr;
    QSpinBox* retries = nullptr;
    QSpinBox* delay = nullptr;
    QSpinBox* maxurllength = nullptr;
    QSpinBox* maxpathrepeat = nullptr;
};
