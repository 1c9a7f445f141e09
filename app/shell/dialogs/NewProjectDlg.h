// CNewProjectDlg: a project's folders, name, template, options and web sites; new or edit mode.
#pragma once

#include "DialogContext.h"

#include <QDialog>
#include <QString>

class CLeaveWatcher;
class CSiteListPanel;
class Project;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// New mode (no project given) makes its own project and owns it until OK;
// TakeProject hands it over, and Cancel or destruction destroys it. Edit mode
// works on the given project. Either way the web site list changes the
// project's sites at once, while the fields are stored only on OK.
class CNewProjectDlg : public QDialog {
    Q_OBJECT
public:
    CNewProjectDlg(const DialogContext& context, Project* editing, QWidget* parent = nullptr);
    ~CNewProjectDlg() override;

    bool IsNewMode() const { return newmode; }
    Project* GetProject() const { return project; }
    // The project made in new mode, now the caller's; null in edit mode or
    // when it is gone.
    Project* TakeProject();
    CSiteListPanel* Sites() const { return sites; }

    // The fields, as stored into the project on OK.
    QString projectdir;
    QString localpath;
    QString projectname;
    QString wstemplate;
    bool quietmode = false;
    bool autostart = false;
    bool autoreset = false;
    bool autoquit = false;
    bool autosavepaused = true;
    bool autosavedone = true;
    bool hideerrors = false;
    bool allowdirlistings = true;
    long maxwebsites = 10;
    long maxthreads = 3;
    bool startimmediately = true;

public slots:
    // False when the name was refused.
    bool OnNameLeft();
    void OnBrowseProjectDir();
    void OnBrowseDownloadDir();
    void OnBrowseTemplate();
    void accept() override;
    void reject() override;

private:
    void ShowFolders();
    void SetNamed(bool named);

    DialogContext context;
    Project* project = nullptr;
    bool newmode;
    bool owned = false;
    // The project's folders when the dialog opened: naming the project moves
    // them at once, and Cancel must leave them as they were.
    QString openprojectdir;
    QString openlocalpath;
    QString checkedname;

    QLineEdit* projectdiredit = nullptr;
    QLineEdit* localpathedit = nullptr;
    QLineEdit* nameedit = nullptr;
    CLeaveWatcher* namewatcher = nullptr;
    QLineEdit* templateedit = nullptr;
    CSiteListPanel* sites = nullptr;
    QCheckBox* quietbox = nullptr;
    QCheckBox* autostartbox = nullptr;
    QCheckBox* autoresetbox = nullptr;
    QCheckBox* autoquitbox = nullptr;
    QCheckBox* autosavepausedbox = nullptr;
    QCheckBox* autosavedonebox = nullptr;
    QCheckBox* hideerrorsbox = nullptr;
    QCheckBox* dirlistingsbox = nullptr;
    QSpinBox* maxwebsitesbox = nullptr;
    QSpinBox* maxthreadsbox = nullptr;
    QCheckBox* startbox = nullptr;
    QPushButton* okbutton = nullptr;
};
