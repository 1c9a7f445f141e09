// CWebSitesDlg: the open project's web sites, to add, re-point, remove and clear.
#pragma once

#include "DialogContext.h"

#include <QDialog>

class CSiteListPanel;
class Project;

// Works on the project's sites at once. Closing it in any way after sites
// were changed has the views rebuilt.
class CWebSitesDlg : public QDialog {
    Q_OBJECT
public:
    CWebSitesDlg(const DialogContext& context, Project* project, QWidget* parent = nullptr);
    ~CWebSitesDlg() override;

    CSiteListPanel* Sites() const { return sites; }
    // Sites were edited, removed or cleared.
    bool Changed() const;

public slots:
    void accept() override;
    void reject() override;

private:
    DialogContext context;
    Project* project;
    CSiteListPanel* sites = nullptr;
};
