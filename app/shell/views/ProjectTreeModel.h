// ProjectTreeModel: the project, its web sites, directories and pages, copied in as items open.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FileTypeList;
class Project;

// Only what is open holds rows: an item's children are copied from the site when it opens and
// dropped when it closes, so a site of any size costs what its open directories show.
class ProjectTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // In sibling order: web sites before directories before pages.
    enum class ItemKind { None, Root, Site, Directory, Page };
    // How long a refresh waits for a crawling site's lock before it leaves the site as shown.
    static constexpr std::chrono::milliseconds kSiteWait{1000};
    // A page's overlay: 0 none, 1 not downloaded, 2 error.
    static constexpr int OverlayRole = Qt::UserRole + 1;

    explicit ProjectTreeModel(QObject* parent = nullptr);
    ~ProjectTreeModel() override;

    // The file types the pages' images come from.
    void SetFileTypes(const FileTypeList* types);
    // Shows the project: the root item, its sites, and again what is open; null empties.
    void Refresh(const Project* project);
    // What is open of one site, after its crawl moved on.
    void RefreshSite(const Project* project, SiteId site);
    void Clear();
    // Drops the children of the site's item.
    void RemoveSiteItems(SiteId site);
    // Copies the item's children in; false when its site was busy (the next refresh fills it).
    bool Open(const QModelIndex& index);
    // Drops the item's children; they are copied anew when it opens again.
    void Close(const QModelIndex& index);
    bool IsOpen(const QModelIndex& index) const;
    // The items whose children a refresh copies again, depth first.
    int OpenItemCount() const;

    ItemKind KindOf(const QModelIndex& index) const;
    // Site: the site and its root; directory: its URL; page: its directory and its name.
    NodeRef RefOf(const QModelIndex& index) const;
    QModelIndex RootIndex() const;
    QModelIndex SiteIndex(SiteId site) const;
    // The child directory item of parent for the directory's URL.
    QModelIndex DirectoryIndex(const QModelIndex& parent, std::string_view url) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Item;
    struct Wanted;
    Item* ItemOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Item* item) const;
    // Brings parent's children to wanted: keeps the items still there with their open state,
    // adds the new ones in order and removes the rest.
    void Sync(Item* parent, std::vector<Wanted> wanted);
    void RemoveChildren(Item* parent);
    // Tells the views that items gained or lost children.
    void FinishShape();
    bool RefreshItem(Item* item);
    void RefreshSiteItem(Item* item);
    // The children a directory's rows make, pages with their variants.
    std::vector<Wanted> WantedOf(DirListing& listing);
    SiteAccess FillFromDirectory(Item* item, const std::string& dirUrl);
    long PageImage(const std::string& name);
    QIcon Icon(long image, int overlay) const;

    const Project* project = nullptr;
    const FileTypeList* types = nullptr;
    std::unique_ptr<Item> top; // holds the root item, if any
    // Keeps a refresh from starting inside another (a wait may let events through).
    bool busy = false;
    bool shapechanged = false;
    mutable QHash<qint64, QIcon> icons;
    // The image of each extension met in one refresh; the global types may grow in between.
    std::unordered_map<std::string, long> imagesbyext;
};
