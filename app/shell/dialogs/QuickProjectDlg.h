// CQuickProjectDlg: a project name and one starting URL, from which the frame makes a project at
// once.
#pragma once

#include "DialogContext.h"
#include "SiteScope.h"
#include "uictl/DialogExt.h"

#include <QString>

class CLeaveWatcher;
class CSiteScopeGroup;
class QLineEdit;
class QPushButton;

// Enter moves to the next field: the dialog closes only by its buttons.
// After OK (or "Run Now") the caller reads the public fields.
class CQuickProjectDlg : public CDialogExt {
    Q_OBJECT
public:
    CQuickProjectDlg(const DialogContext& context, QWidget* parent = nullptr);
    ~CQuickProjectDlg() override;

    CSiteScopeGroup* ScopeGroup() const { return scopegroup; }

    QString name;
    QString url = QStringLiteral("http://");
    int mode = kModeLocalize;
    int scope = kScopeEntireSite;
    long levels = 1;
    bool downloadexternalimages = false;
    bool autowebsites = false;
    bool checkexternallinks = false;
    bool directoryisserver = true;
    bool urlvalid = false;
    bool runnow = false;
    bool download = true;
    bool localize = true;
    // The site's settings the scope stands for, as the frame gives them.
    bool serverasroot = true;
    long maxlinklevel = -1;

public slots:
    // False when the name was refused.
    bool OnNameLeft();
    void OnRunNow();
    void accept() override;

private:
    void UpdateEnabling();

    DialogContext context;
    QLineEdit* nameedit = nullptr;
    CLeaveWatcher* namewatcher = nullptr;
    CSiteScopeGroup* scopegroup = nullptr;
    QPushButton* okbutton = nullptr;
    QPushButton* runbutton = nullptr;
    // What the name box shows again when a name is refused.
    QString checkedname;
};
