// CProjectTree: the Project page: the project's tree, what selecting an item opens, its pop-ups.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QTreeView>

#include <set>

class AppState;
class ProjectTreeModel;
class QMenu;
class QTimer;
class ViewHost;

class CProjectTree : public QTreeView {
    Q_OBJECT
public:
    explicit CProjectTree(ViewHost& host, QWidget* parent = nullptr);

    ProjectTreeModel* Model() const { return model; }
    // The project again: the root, its sites, and what is open.
    void Refresh();
    // A site's crawl moved on; bursts of these are folded into one refresh of what is open.
    void SiteChanged(SiteId site);
    void Clear();
    void RemoveSiteItems(SiteId site);
    // Opens the items down to the directory (or a file's directory) and selects it.
    void ShowNode(const NodeRef& directory);
    // The directory of the current selection: a site's root, a directory, a page's directory.
    NodeRef SelectedNode() const { return selectednode; }
    // Opens the site's item, filling its root directory; its index, invalid without the site.
    QModelIndex OpenSite(SiteId site);
    // What selecting the item does in the kind of view that is active.
    void Activate(const QModelIndex& index);
    // The pop-up menu of the item, or null when it has none; the caller owns it.
    QMenu* PopupFor(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void OpenItem(const QModelIndex& index);
    void RefreshChangedSites();
    QString ExplorerAddress(const NodeRef& directory) const;
    void OpenDirectory(int kind, const NodeRef& directory);
    // A site's links, or a page's, in a Links view at the site's or the page's address.
    void OpenLinks(const NodeRef& node);

    ViewHost& host;
    AppState& app;
    ProjectTreeModel* model;
    NodeRef selectednode;
    std::set<SiteId> changedsites;
    QTimer* changetimer;
};
