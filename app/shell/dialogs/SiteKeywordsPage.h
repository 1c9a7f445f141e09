// CSiteKeywordsPage: how a site searches its pages for keywords, and the keywords themselves.
#pragma once

#include "WebSiteSettingsDlg.h"

class Keyword;
class QButtonGroup;
class QCheckBox;
class QPushButton;
class QTreeWidget;

// The keyword list changes the site at once; only the search options wait for OK.
class CSiteKeywordsPage : public CSiteSettingsPage {
    Q_OBJECT
public:
    CSiteKeywordsPage(const DialogContext& context, WebSite* site, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list; }
    void Apply() override;
    // Adds a keyword; false, after telling the user, when the site has it.
    bool AddKeyword(const QString& phrase, bool mustexist);
    // Gives the selected keyword a new phrase and flag; false when another has the phrase.
    bool EditKeyword(const QString& phrase, bool mustexist);

public slots:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClear();

private:
    void Rebuild(const Keyword* selected = nullptr);
    void UpdateButtons();
    Keyword* Selected() const;

    QButtonGroup* searchtype = nullptr;
    QCheckBox* casesensitive = nullptr;
    QCheckBox* striphtml = nullptr;
    QCheckBox* autowebsites = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* editbutton = nullptr;
    QPushButton* removebutton = nullptr;
    QPushButton* clearbutton = nullptr;
};
