// CProjectTree: the Project page: the project's tree, what selecting an item opens, its pop-ups.
#include "ProjectTree.h"

#include "AppState.h"
#include "ChildView.h"
#include "CommandIds.h"
#include "ConfigSettings.h"
#include "FileActions.h"
#include "ProjectTreeModel.h"
#include "ViewHost.h"
#include "app/engine/model/Project.h"
#include "inet/InetFile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

// Bursts of a crawl's progress reports become one refresh of what is open.
constexpr int kChangeDelayMs = 250;
constexpr int kChangeDelayMaxMs = 5000;
constexpr qint64 kChangeDelayFactor = 4;

// The web site commands of the site's pop-up, in menu order; 0 is a separator.
constexpr int kSiteCommands[] = {
    Cmd::WebSiteSettings, Cmd::Includes,
    Cmd::Excludes,        Cmd::Keywords,
    Cmd::ScriptSettings,  0,
    Cmd::LogFileSettings, Cmd::DefaultFilesSettings,
    Cmd::SiteFileTypes,   0,
    Cmd::ScriptFile,      Cmd::ToDoFile,
    Cmd::LogFile,
};

using Kind = ProjectTreeModel::ItemKind;

} // namespace

CProjectTree::CProjectTree(ViewHost& viewHost, QWidget* parent)
    : QTreeView(parent), host(viewHost), app(viewHost.App()), model(new ProjectTreeModel(this)),
      changetimer(new QTimer(this)) {
    setObjectName(QStringLiteral("ProjectTree"));
    model->SetFileTypes(&app.globaltypes);
    setModel(model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    changetimer->setSingleShot(true);
    changetimer->setInterval(kChangeDelayMs);
    connect(changetimer, &QTimer::timeout, this, &CProjectTree::RefreshChangedSites);
    // The view opens items by fetching; these cover opening and closing from anywhere.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!model->IsOpen(index)) model->Open(index);
    });
    connect(this, &QTreeView::collapsed, model, &ProjectTreeModel::Close);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const Kind kind = model->KindOf(index);
        if (kind == Kind::Site || kind == Kind::Directory) Activate(index);
    });
    connect(this, &QTreeView::doubleClicked, this, &CProjectTree::Activate);
    setEnabled(false);
}

void CProjectTree::Refresh() {
    model->Refresh(app.project);
    setEnabled(app.project != nullptr);
    const QModelIndex root = model->RootIndex();
    if (root.isValid() && model->IsOpen(root) && !isExpanded(root)) expand(root);
}

void CProjectTree::SiteChanged(SiteId site) {
    changedsites.insert(site);
    if (!changetimer->isActive()) changetimer->start();
}

void CProjectTree::RefreshChangedSites() {
    std::set<SiteId> sites;
    sites.swap(changedsites);
    if (!app.project) return;
    QElapsedTimer clock;
    clock.start();
    for (SiteId site : sites)
        model->RefreshSite(app.project, site);
    // Huge open directories take long to copy: the crawl is followed less often, so the
    // window keeps most of its time for the user.
    const qint64 spent = clock.elapsed();
    changetimer->setInterval(static_cast<int>(
        std::clamp<qint64>(spent * kChangeDelayFactor, kChangeDelayMs, kChangeDelayMaxMs)));
}

void CProjectTree::Clear() {
    changetimer->stop();
    changedsites.clear();
    model->Clear();
    selectednode = {};
    setEnabled(app.project != nullptr);
}

void CProjectTree::RemoveSiteItems(SiteId site) {
    const QModelIndex index = model->SiteIndex(site);
    if (!index.isValid()) return;
    collapse(index);
    model->RemoveSiteItems(site);
}

void CProjectTree::OpenItem(const QModelIndex& index) {
    if (!model->IsOpen(index)) model->Open(index);
    expand(index);
}

QModelIndex CProjectTree::OpenSite(SiteId site) {
    if (!model->RootIndex().isValid()) Refresh();
    const QModelIndex root = model->RootIndex();
    if (!root.isValid()) return {};
    OpenItem(root);
    const QModelIndex index = model->SiteIndex(site);
    if (index.isValid()) OpenItem(index);
    return index;
}

void CProjectTree::ShowNode(const NodeRef& directory) {
    if (!app.project) return;
    std::vector<std::string> path;
    if (SiteBrowse::PathTo(*app.project, directory.site, directory.dir, ProjectTreeModel::kSiteWait,
                           path) != SiteAccess::Done)
        return;
    QModelIndex index = OpenSite(directory.site);
    if (!index.isValid()) return;
    for (size_t i = 1; i < path.size(); ++i) {
        const QModelIndex child = model->DirectoryIndex(index, path[i]);
        if (!child.isValid()) break;
        if (i + 1 < path.size()) OpenItem(child);
        index = child;
    }
    setCurrentIndex(index);
    scrollTo(index);
}

void CProjectTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    const NodeRef ref = model->RefOf(current);
    switch (model->KindOf(current)) {
    case Kind::Site:
    case Kind::Directory:
    case Kind::Page: // a page stands for its directory
        selectednode = {ref.site, ref.dir, {}};
        break;
    default:
        selectednode = {};
        break;
    }
}

QString CProjectTree::ExplorerAddress(const NodeRef& directory) const {
    std::string url = directory.dir;
    if (url.empty()) {
        const auto snapshot = app.project->SnapshotOf(directory.site);
        if (!snapshot) return {};
        url = snapshot->rooturl;
    }
    return FileActions::InternalAddressOfUrl(app.serverport, url, true);
}

void CProjectTree::OpenDirectory(int kind, const NodeRef& directory) {
    QString address;
    if (kind == kViewExplorer) {
        address = ExplorerAddress(directory);
    } else {
        std::string browsed;
        if (SiteBrowse::DirectoryAddress(
                *app.project, directory.site, directory.dir, app.settings.UseInternalServer,
                app.serverport, ProjectTreeModel::kSiteWait, browsed) != SiteAccess::Done) {
            // Busy or gone: the next refresh shows where things stand.
            return;
        }
        address = QString::fromStdString(browsed);
    }
    if (address.isEmpty()) return;
    if (CChildView* view = host.OpenView(kind, address, false)) view->ShowNode(directory);
}

void CProjectTree::OpenLinks(const NodeRef& node) {
    QString address;
    if (node.IsFile()) {
        FileRow row;
        if (SiteBrowse::ReadFile(*app.project, node, ProjectTreeModel::kSiteWait, row) !=
            SiteAccess::Done)
            return;
        address = QString::fromStdString(row.url);
        if (row.downloaded) {
            address = FileActions::InternalAddressOfUrl(app.serverport, row.url, false);
        }
    } else {
        address = ExplorerAddress(node);
    }
    if (address.isEmpty()) return;
    if (CChildView* view = host.OpenView(kViewLinks, address, false)) view->ShowNode(node);
}

void CProjectTree::Activate(const QModelIndex& index) {
    if (!index.isValid() || !app.project) return;
    const Kind item = model->KindOf(index);
    const NodeRef ref = model->RefOf(index);
    const NodeRef directory{ref.site, ref.dir, {}};
    if (item == Kind::Site) host.SelectWebSite(ref.site);
    const int active = host.ActiveViewKind();
    const int kind = active == kViewNone ? kViewBrowser : active;
    switch (kind) {
    case kViewBrowser:
        if (item == Kind::Root)
            host.OpenView(kViewBrowser, app.HomePageUrl(), false);
        else if (item == Kind::Page)
            host.Files().Open(ref);
        else
            OpenDirectory(kViewBrowser, directory);
        break;
    case kViewExplorer:
        if (item != Kind::Root) OpenDirectory(kViewExplorer, directory);
        break;
    case kViewLinks:
        if (item == Kind::Site || item == Kind::Page)
            OpenLinks(item == Kind::Page ? ref : NodeRef{ref.site, {}, {}});
        break;
    case kViewText:
        if (item == Kind::Page) host.Files().OpenInText(ref);
        break;
    case kViewBinary:
        if (item == Kind::Page) host.Files().OpenInBinary(ref);
        break;
    default:
        break;
    }
}

QMenu* CProjectTree::PopupFor(const QModelIndex& index) {
    if (!index.isValid() || !app.project) return nullptr;
    const NodeRef ref = model->RefOf(index);
    auto* menu = new QMenu(this);
    switch (model->KindOf(index)) {
    case Kind::Root: {
        menu->setTitle(tr("Project Popup"));
        const bool running = app.project->IsRunning();
        auto* settings = menu->addAction(tr("Project Settings..."), this,
                                         [this] { host.Action(Cmd::ProjectSettings)->trigger(); });
        settings->setEnabled(!running && host.Action(Cmd::ProjectSettings)->isEnabled());
        auto* summary = menu->addAction(tr("Project Summary..."), this,
                                        [this] { host.Action(Cmd::Summary)->trigger(); });
        summary->setEnabled(host.Action(Cmd::Summary)->isEnabled());
        break;
    }
    case Kind::Site:
        // The frame's web site commands act on the site of the web site bar.
        menu->setTitle(tr("Web Site Popup"));
        host.SelectWebSite(ref.site);
        host.UpdateCommands();
        for (int id : kSiteCommands) {
            if (!id)
                menu->addSeparator();
            else if (QAction* action = host.Action(id))
                menu->addAction(action);
        }
        break;
    case Kind::Directory:
        menu->setTitle(tr("WebSiteNode Popup"));
        menu->addAction(tr("Include"), this, [this, ref] {
            if (host.Files().IncludeDirectory(ref)) Refresh();
        });
        menu->addAction(tr("Exclude"), this, [this, ref] {
            if (host.Files().ExcludeDirectory(ref)) Refresh();
        });
        break;
    case Kind::Page:
        menu->setTitle(tr("File PopUp"));
        FileActions::FillFileMenu(
            menu,
            [this, ref](FileCommand command) {
                if (!host.Files().Run(command, {ref}).empty()) Refresh();
            },
            false);
        break;
    default:
        break;
    }
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void CProjectTree::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) return;
    setCurrentIndex(index);
    if (QMenu* menu = PopupFor(index)) {
        menu->exec(event->globalPos());
        delete menu;
    }
}

void CProjectTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        Refresh();
        return;
    }
    QTreeView::keyPressEvent(event);
}
