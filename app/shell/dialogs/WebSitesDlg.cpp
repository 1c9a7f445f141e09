// CWebSitesDlg: the site list with only OK; the views are rebuilt when sites changed.
#include "WebSitesDlg.h"

#include "HelpTipDlg.h"
#include "ShellMessage.h"
#include "SiteListPanel.h"
#include "app/engine/model/Project.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CWebSitesDlg::CWebSitesDlg(const DialogContext& dialogContext, Project* owner, QWidget* parent)
    : QDialog(parent), context(dialogContext), project(owner) {
    setObjectName(QStringLiteral("webSitesDialog"));
    setWindowTitle(QStringLiteral("Web Sites"));
    auto* layout = new QVBoxLayout(this);
    sites = new CSiteListPanel(context, CSiteListPanel::Flavour::WebSites, this);
    layout->addWidget(sites, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWebSitesDlg::accept);
    sites->SetProject(project);
    sites->Fill();
    resize(520, 300);
    CHelpTipDlg::Attach(this);
}

CWebSitesDlg::~CWebSitesDlg() = default;

bool CWebSitesDlg::Changed() const {
    return sites->changed;
}

void CWebSitesDlg::accept() {
    if (project && project->websites.count == 0 &&
        ShellMessageBox(this,
                        QStringLiteral("You will not be able to start mapping\nuntil you add a "
                                       "web site to the project."),
                        QMessageBox::Information,
                        QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Cancel)
        return;
    if (sites->changed) {
        if (context.clearviews) context.clearviews();
        if (context.refreshall) context.refreshall();
    }
    QDialog::accept();
}

void CWebSitesDlg::reject() {
    // Escape closes the dialog too; views must not go on showing sites it destroyed.
    if (sites->changed || sites->added) {
        if (context.clearviews) context.clearviews();
        if (context.refreshall) context.refreshall();
    }
    QDialog::reject();
}
