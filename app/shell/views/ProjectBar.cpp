// CProjectBar: the pages beside the views: tasks, the project tree, bookmarks and help.
#include "ProjectBar.h"

#include "MainFrame.h"
#include "SpiderApp.h"
#include "app/engine/Project.h"
#include "uictl/DialogExt.h"
#include "uictl/ORVTabCtrl.h"

#include <QLabel>
#include <QVBoxLayout>

CProjectBar::CProjectBar(CMainFrame* mainframe, CSpiderApp* application, QWidget* parent)
    : QWidget(parent), frame(mainframe), app(application) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs = new ORVTabCtrl(this);
    tabs->setObjectName(QStringLiteral("ProjectTabs"));
    layout->addWidget(tabs);
    const char* pages[] = {"Tasks", "Project", "Bookmarks", "Help"};
    for (const char* page : pages) {
        auto* dialog = new CDialogExt(0, tabs);
        auto* pagelayout = new QVBoxLayout(dialog);
        auto* label = new QLabel(dialog);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setEnabled(false);
        pagelayout->addWidget(label);
        if (QLatin1String(page) == QLatin1String("Project")) summary = label;
        tabs->AddTab(page, dialog, 0, tabs->GetTabCount() == 0, -1);
    }
    ViewNotice(2, SiteId::None);
}

void CProjectBar::ViewNotice(int, SiteId) {
    Project* project = app->project;
    if (!project) {
        summary->setText(tr("No project is open."));
        return;
    }
    summary->setText(tr("%1\n%2 web site(s)")
                         .arg(QString::fromUtf8(project->projectname.GetString()))
                         .arg(project->SiteCount()));
}

void CProjectBar::SelectTab(int page) {
    tabs->SetCurrentTab(page);
}

int CProjectBar::CurrentTab() const {
    return tabs->GetCurrentIndex();
}

void CProjectBar::RemoveSiteItems(SiteId) {}

void CProjectBar::ShowNode(const NodeRef&) {}

NodeRef CProjectBar::SelectedNode() const {
    return {};
}
