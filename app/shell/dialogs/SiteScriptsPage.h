// CSiteScriptsPage: a site's script file and the script events bound to its routines.
#pragma once

#include "WebSiteSettingsDlg.h"

class CLeaveWatcher;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class ScriptEvent;

// The event list changes the site at once; a new script file waits for OK,
// which then unloads the site's script so the next crawl loads the new one.
class CSiteScriptsPage : public CSiteSettingsPage {
    Q_OBJECT
public:
    CSiteScriptsPage(const DialogContext& context, WebSite* site, QWidget* parent = nullptr);
    ~CSiteScriptsPage() override;

    QTreeWidget* List() const { return list; }
    QLineEdit* FileName() const { return filename; }
    void Apply() override;

    bool scriptchanged = false;

public slots:
    void OnBrowse();
    void OnFileNameLeft();
    void OnOpen();
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClear();
    void OnDefault();

private:
    void Rebuild(const ScriptEvent* selected = nullptr);
    void UpdateButtons();
    ScriptEvent* Selected() const;
    // Empties the site's events, when asked and the user agrees.
    void ClearEvents();

    QLineEdit* filename = nullptr;
    CLeaveWatcher* filewatcher = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* openbutton = nullptr;
    QPushButton* addbutton = nullptr;
    QPushButton* defaultbutton = nullptr;
    QPushButton* editbutton = nullptr;
    QPushButton* removebutton = nullptr;
    QPushButton* clearbutton = nullptr;
};
