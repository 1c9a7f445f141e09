// CSearchingDlg: starts the search when shown; stops and joins it, and takes its last rows, at the
// end.
#include "SearchingDlg.h"

#include "FindInProjectDlg.h"
#include "FindThread.h"
#include "ShellMessage.h"
#include "status/SiteStatusTabs.h"
#include "uictl/ORVListView.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CSearchingDlg::CSearchingDlg(const Project* searched, ProjectSearch::Query wanted,
                             CSiteStatusTabs* results, QWidget* parent)
    : QDialog(parent), project(searched), query(std::move(wanted)), tabs(results) {
    setWindowTitle(QStringLiteral("Searching..."));
    setObjectName(QStringLiteral("searchingDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Searching..."), this));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("progress"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setMinimumWidth(300);
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CSearchingDlg::~CSearchingDlg() = default;

void CSearchingDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (thread) return;
    if (tabs) {
        tabs->BeginFindResults(QString::fromStdString(query.text), query.casesensitive);
        tabs->ShowTab(CSiteStatusTabs::kFindResults);
    }
    thread = std::make_unique<CFindThread>(project, query);
    connect(thread.get(), &CFindThread::matchesReady, this, [this] { TakeRows(); });
    connect(thread.get(), &CFindThread::progressed, this, [this](int done, int total) {
        bar->setValue(total > 0 ? static_cast<int>(qint64(done) * 100 / total) : 0);
    });
    connect(thread.get(), &QThread::finished, this, [this] { ThreadEnded(); });
    thread->start();
}

void CSearchingDlg::TakeRows() {
    if (!thread || thread->Abandoned()) return;
    if (tabs) tabs->AddFindResults(thread->TakeMatches());
}

void CSearchingDlg::ThreadEnded() {
    if (!thread || !isVisible()) return;
    if (thread->Abandoned())
        done(Abandoned);
    else if (thread->Completed())
        done(Completed);
}

void CSearchingDlg::done(int result) {
    if (thread) {
        thread->Stop();
        if (thread->Abandoned()) result = Abandoned;
        TakeRows();
    }
    if (tabs && result != Abandoned) tabs->UpdateCaption(CSiteStatusTabs::kFindResults);
    QDialog::done(result);
}

void RunFindInProject(QWidget* parent, const Project* project, ConfigSettings& settings,
                      CSiteStatusTabs* tabs) {
    if (!project || !tabs) return;
    CFindInProjectDlg find(project, settings, parent);
    if (find.exec() != QDialog::Accepted) return;
    CSearchingDlg searching(project, find.Query(), tabs, parent);
    const int result = searching.exec();
    if (result == CSearchingDlg::Abandoned) return;
    const int found = tabs->FindResultsList() ? tabs->FindResultsList()->GetItemCount() : 0;
    if (result == CSearchingDlg::Completed)
        ShellMessageBox(parent, QStringLiteral("Search Complete.\nFound %1 Matches.").arg(found),
                        QMessageBox::Information);
    else
        ShellMessageBox(parent, QStringLiteral("Search Aborted.\nFound %1 Matches.").arg(found),
                        QMessageBox::Warning);
}
