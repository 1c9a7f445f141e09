// CTasksPage: the Tasks page: the common project commands, grouped, one click each.
#include "TasksPage.h"

#include "AppState.h"
#include "CommandIds.h"
#include "ImageList.h"
#include "ViewHost.h"
#include "app/engine/model/Project.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int kColumnWidth = 240;
constexpr int kCommandRole = Qt::UserRole;

} // namespace

CTasksPage::CTasksPage(ViewHost& viewHost, QWidget* parent)
    : QTreeWidget(parent), host(viewHost), app(viewHost.App()) {
    setObjectName(QStringLiteral("TaskList"));
    setColumnCount(1);
    setHeaderLabels({tr("Select Task")});
    header()->resizeSection(0, kColumnWidth);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(SingleSelection);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { Post(item); });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Post(item); });
    Rebuild();
}

int CTasksPage::CommandOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kCommandRole).toInt() : 0;
}

QTreeWidgetItem* CTasksPage::AddGroup(const QString& title) {
    auto* group = new QTreeWidgetItem(this, {title});
    group->setFlags(Qt::ItemIsEnabled);
    QFont font = group->font(0);
    font.setBold(true);
    group->setFont(0, font);
    return group;
}

void CTasksPage::AddRow(QTreeWidgetItem* group, const QString& text, int command,
                        const QIcon& icon) {
    auto* row = new QTreeWidgetItem(group, {text});
    row->setData(0, kCommandRole, command);
    row->setIcon(0, icon);
}

void CTasksPage::Rebuild() {
    clear();
    // The frame's own icon for a command, or a fixed image where the command has none.
    auto icon = [this](int command, long fallback) {
        QAction* action = host.Action(command);
        return action && !action->icon().isNull() ? action->icon()
                                                  : FileTypeImage(nullptr, fallback);
    };
    const bool open = app.project != nullptr;
    QTreeWidgetItem* group = AddGroup(tr("New"));
    AddRow(group, tr("Quick Project"), Cmd::QuickProject, icon(Cmd::QuickProject, kImageProject));
    AddRow(group, tr("New Project"), Cmd::NewProject, icon(Cmd::QuickProject, kImageProject));
    if (open)
        AddRow(group, tr("New Web Site"), Cmd::NewWebSite, icon(Cmd::NewWebSite, kImageWebSite));

    group = AddGroup(tr("Open"));
    AddRow(group, tr("Open Project"), Cmd::OpenProject, icon(Cmd::OpenProject, kImageProject));
    AddRow(group, tr("Open Template"), Cmd::OpenTemplate, icon(Cmd::OpenTemplate, kImageProject));

    group = AddGroup(tr("Recent Projects"));
    const QStringList recent = app.RecentProjects();
    for (int i = 0; i < recent.size() && i < AppState::kRecentCount; ++i) {
        QString name = QFileInfo(recent[i]).fileName();
        if (name.endsWith(QStringLiteral(".lmp"), Qt::CaseInsensitive)) name.chop(4);
        AddRow(group, name, Cmd::Recent1 + i, icon(Cmd::OpenTemplate, kImageProject));
    }
    AddRow(group, tr("more..."), Cmd::OpenProject, QIcon());

    if (open) {
        group = AddGroup(tr("Save"));
        AddRow(group, tr("Save Project"), Cmd::SaveProject,
               icon(Cmd::SaveProject, kImageUnknownFile));
    }
    expandAll();
    UpdateEnabled();
}

void CTasksPage::UpdateEnabled() {
    setEnabled(!app.project || !app.project->IsRunning());
}

void CTasksPage::Post(QTreeWidgetItem* item) {
    const int command = CommandOf(item);
    QAction* action = command ? host.Action(command) : nullptr;
    if (!action || !isEnabled()) return;
    // Posted: the command may show a dialog or replace the project, which must not happen
    // inside the list's own click.
    QTimer::singleShot(0, action, [action] { action->trigger(); });
}

void CTasksPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        Rebuild();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
