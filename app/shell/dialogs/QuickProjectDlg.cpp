// CQuickProjectDlg: the name and starting URL are checked as they are left; the rest waits for
// both.
#include "QuickProjectDlg.h"

#include "DialogHeader.h"
#include "HelpTipDlg.h"
#include "LeaveWatcher.h"
#include "ShellMessage.h"
#include "SiteScopeGroup.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CQuickProjectDlg::CQuickProjectDlg(const DialogContext& dialogContext, QWidget* parent)
    : CDialogExt(0, parent), context(dialogContext) {
    setWindowTitle(QStringLiteral("Quick Project"));
    setObjectName(QStringLiteral("quickProjectDialog"));

    // The controls are built apart and attached at the end, so the Enter
    // handling of the dialog reaches every one of them.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(CreateDialogHeader(QStringLiteral("Quick Project"), body));

    auto* content = new QWidget(body);
    auto* contentcolumn = new QVBoxLayout(content);
    scopegroup = new CSiteScopeGroup(context.globaltypes, QStringLiteral("Starting URL:"), content);
    nameedit = new QLineEdit(content);
    nameedit->setObjectName(QStringLiteral("projectName"));
    scopegroup->Form()->insertRow(0, QStringLiteral("Project Name:"), nameedit);
    contentcolumn->addWidget(scopegroup);

    auto* buttons = new QDialogButtonBox(content);
    okbutton = buttons->addButton(QDialogButtonBox::Ok);
    okbutton->setObjectName(QStringLiteral("ok"));
    runbutton = buttons->addButton(QStringLiteral("Run Now"), QDialogButtonBox::ActionRole);
    runbutton->setObjectName(QStringLiteral("runNow"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    contentcolumn->addWidget(buttons);
    column->addWidget(content, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    // The blank URL wears the icon of a page.
    scopegroup->SetURLItem(url, QStringLiteral(".htm"));
    scopegroup->SetMode(mode);
    scopegroup->SetScope(scope, levels);
    scopegroup->SetExternals(false, false, false);
    scopegroup->SetCheckExternalLinksShown(false);

    namewatcher = new CLeaveWatcher(nameedit, [this] { OnNameLeft(); });
    connect(scopegroup, &CSiteScopeGroup::urlValidated, this, [this] { UpdateEnabling(); });
    connect(okbutton, &QPushButton::clicked, this, &CQuickProjectDlg::accept);
    connect(runbutton, &QPushButton::clicked, this, &CQuickProjectDlg::OnRunNow);
    connect(cancel, &QPushButton::clicked, this, &CQuickProjectDlg::reject);
    UpdateEnabling();
    nameedit->setFocus();
    CHelpTipDlg::Attach(this);
}

CQuickProjectDlg::~CQuickProjectDlg() {
    delete namewatcher;
}

void CQuickProjectDlg::UpdateEnabling() {
    const bool named = !nameedit->text().isEmpty();
    const bool ready = named && scopegroup->urlvalid;
    scopegroup->SetURLBoxEnabled(named);
    scopegroup->SetChoicesEnabled(ready);
    okbutton->setEnabled(ready);
    runbutton->setEnabled(ready);
}

bool CQuickProjectDlg::OnNameLeft() {
    const QString text = nameedit->text();
    if (!IsProjectNameAllowed(text)) {
        ShellMessageBox(this, QString::fromUtf8(kProjectNameMessage), QMessageBox::Warning);
        nameedit->setText(checkedname);
        UpdateEnabling();
        return false;
    }
    checkedname = text;
    UpdateEnabling();
    if (!text.isEmpty()) scopegroup->FocusURLBox();
    return true;
}

void CQuickProjectDlg::OnRunNow() {
    runnow = true;
    accept();
    if (result() != Accepted) runnow = false;
}

void CQuickProjectDlg::accept() {
    // A field still being typed in counts as left.
    if (nameedit->text() != checkedname && !OnNameLeft()) return;
    if (!scopegroup->FinishEdits()) return;
    if (nameedit->text().isEmpty() || !scopegroup->urlvalid) return;

    name = nameedit->text();
    url = scopegroup->url;
    urlvalid = true;
    mode = scopegroup->Mode();
    SpideringModeFlags(mode, download, localize);
    scope = scopegroup->Scope();
    levels = scopegroup->Levels();
    downloadexternalimages = scopegroup->ExternalImages();
    autowebsites = scopegroup->ExternalSites();
    checkexternallinks = scopegroup->CheckExternalLinks();
    directoryisserver = scopegroup->directoryisserver;
    SiteChoices chosen;
    chosen.Choose(mode, scope, levels, directoryisserver);
    maxlinklevel = chosen.maxlinklevel;
    serverasroot = chosen.serverasroot;
    CDialogExt::accept();
}
