// ProjectTreeModel: the project, its web sites, directories and pages, copied in as items open.
#include "ProjectTreeModel.h"

#include "ImageList.h"
#include "app/engine/model/FileType.h"
#include "app/engine/model/Project.h"
#include "inet/InetFile.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <mutex>
#include <unordered_map>

struct ProjectTreeModel::Item {
    ItemKind kind = ItemKind::None;
    QString text;
    NodeRef ref;
    long image = kImageUnknownFile;
    int overlay = 0; // 1 not downloaded, 2 error
    bool haschildren = false;
    bool open = false;
    Item* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Item>> children;
};

struct ProjectTreeModel::Wanted {
    ItemKind kind = ItemKind::None;
    QString text;
    NodeRef ref;
    long image = kImageUnknownFile;
    int overlay = 0;
    bool haschildren = false;
    // A page's variants with parameters, shown under it while it is open.
    std::vector<Wanted> variants;
};

namespace {

enum Overlay { kNoOverlay = 0, kOverlayNotDownloaded = 1, kOverlayError = 2 };

int OverlayOf(const FileRow& row) {
    if (row.IsError()) return kOverlayError;
    return row.downloaded ? kNoOverlay : kOverlayNotDownloaded;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Sites, then directories, then pages; each group in case-insensitive order.
template <typename A, typename B> int Compare(const A& a, const B& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    int order = a.text.compare(b.text, Qt::CaseInsensitive);
    return order ? order : a.text.compare(b.text, Qt::CaseSensitive);
}

} // namespace

ProjectTreeModel::ProjectTreeModel(QObject* parent)
    : QAbstractItemModel(parent), top(std::make_unique<Item>()) {}

ProjectTreeModel::~ProjectTreeModel() = default;

void ProjectTreeModel::SetFileTypes(const FileTypeList* list) {
    types = list;
    icons.clear();
}

ProjectTreeModel::Item* ProjectTreeModel::ItemOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Item*>(index.internalPointer()) : top.get();
}

QModelIndex ProjectTreeModel::IndexOf(const Item* item) const {
    if (!item || item == top.get()) return {};
    return createIndex(item->row, 0, const_cast<Item*>(item));
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Item* item = ItemOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(item->children.size())) return {};
    return createIndex(row, 0, item->children[static_cast<size_t>(row)].get());
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return IndexOf(ItemOf(child)->parent);
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(ItemOf(parent)->children.size());
}

int ProjectTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool ProjectTreeModel::hasChildren(const QModelIndex& parent) const {
    const Item* item = ItemOf(parent);
    return item->haschildren || !item->children.empty();
}

bool ProjectTreeModel::canFetchMore(const QModelIndex& parent) const {
    if (!parent.isValid()) return false;
    const Item* item = ItemOf(parent);
    return !item->open && item->haschildren;
}

void ProjectTreeModel::fetchMore(const QModelIndex& parent) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Open(parent);
    QGuiApplication::restoreOverrideCursor();
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Item* item = ItemOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return item->text;
    case Qt::DecorationRole: {
        long image = item->image;
        if (item->open && item->kind == ItemKind::Site) image = kImageSiteOpen;
        if (item->open && item->kind == ItemKind::Directory) image = kImageDirOpen;
        return Icon(image, item->overlay);
    }
    case OverlayRole:
        return item->overlay;
    case Qt::ToolTipRole:
        if (item->kind == ItemKind::Page) return QString::fromStdString(item->ref.file);
        if (item->kind == ItemKind::Directory) return QString::fromStdString(item->ref.dir);
        return {};
    default:
        return {};
    }
}

QIcon ProjectTreeModel::Icon(long image, int overlay) const {
    const qint64 key = (static_cast<qint64>(image) << 2) | overlay;
    auto found = icons.constFind(key);
    if (found != icons.constEnd()) return *found;
    QIcon icon = FileTypeImage(types, image);
    if (overlay != kNoOverlay) {
        // The overlay marks the lower left corner, as file managers mark links.
        constexpr int kSize = 16;
        QPixmap base = icon.pixmap(kSize, kSize);
        QPainter painter(&base);
        const long mark = overlay == kOverlayError ? kImageError : kImageNotDownloaded;
        painter.drawPixmap(0, kSize / 2, FileTypeImage(nullptr, mark).pixmap(kSize / 2, kSize / 2));
        painter.end();
        icon = QIcon(base);
    }
    icons.insert(key, icon);
    return icon;
}

long ProjectTreeModel::PageImage(const std::string& name) {
    String ext;
    if (!types || !InetFile::GetFilenameExt(name.c_str(), ext) || ext.IsEmpty())
        return kImageUnknownFile;
    const std::string key = ext.GetString();
    auto known = imagesbyext.find(key);
    if (known != imagesbyext.end()) return known->second;
    std::lock_guard guard(types->lock);
    long index = types->GetImageIndex(key.c_str());
    if (index < 0) index = kImageUnknownFile;
    imagesbyext.emplace(key, index);
    return index;
}

ProjectTreeModel::ItemKind ProjectTreeModel::KindOf(const QModelIndex& index) const {
    return index.isValid() ? ItemOf(index)->kind : ItemKind::None;
}

NodeRef ProjectTreeModel::RefOf(const QModelIndex& index) const {
    return index.isValid() ? ItemOf(index)->ref : NodeRef{};
}

bool ProjectTreeModel::IsOpen(const QModelIndex& index) const {
    return index.isValid() && ItemOf(index)->open;
}

int ProjectTreeModel::OpenItemCount() const {
    int count = 0;
    std::vector<const Item*> pending{top.get()};
    while (!pending.empty()) {
        const Item* item = pending.back();
        pending.pop_back();
        for (const auto& child : item->children) {
            if (!child->open) continue;
            ++count;
            pending.push_back(child.get());
        }
    }
    return count;
}

QModelIndex ProjectTreeModel::RootIndex() const {
    return top->children.empty() ? QModelIndex() : IndexOf(top->children.front().get());
}

QModelIndex ProjectTreeModel::SiteIndex(SiteId site) const {
    if (top->children.empty()) return {};
    for (const auto& child : top->children.front()->children)
        if (child->ref.site == site) return IndexOf(child.get());
    return {};
}

QModelIndex ProjectTreeModel::DirectoryIndex(const QModelIndex& parent,
                                             std::string_view url) const {
    if (!parent.isValid()) return {};
    for (const auto& child : ItemOf(parent)->children)
        if (child->kind == ItemKind::Directory && child->ref.dir == url)
            return IndexOf(child.get());
    return {};
}

void ProjectTreeModel::RemoveChildren(Item* parent) {
    if (parent->children.empty()) return;
    beginRemoveRows(IndexOf(parent), 0, static_cast<int>(parent->children.size()) - 1);
    parent->children.clear();
    endRemoveRows();
}

void ProjectTreeModel::Sync(Item* parent, std::vector<Wanted> wanted) {
    // A site files its directories and pages in this order already: checking is cheaper.
    auto less = [](const Wanted& a, const Wanted& b) { return Compare(a, b) < 0; };
    if (!std::is_sorted(wanted.begin(), wanted.end(), less))
        std::stable_sort(wanted.begin(), wanted.end(), less);
    // A text shown twice among siblings names nothing more: the first one stays.
    wanted.erase(std::unique(wanted.begin(), wanted.end(),
                             [](const Wanted& a, const Wanted& b) { return Compare(a, b) == 0; }),
                 wanted.end());
    const QModelIndex parentIndex = IndexOf(parent);
    auto& children = parent->children;

    // Both lists are in order: one walk finds the children still wanted.
    std::vector<bool> keep(children.size(), false);
    for (size_t i = 0, j = 0; i < children.size() && j < wanted.size();) {
        int order = Compare(*children[i], wanted[j]);
        if (order == 0)
            keep[i++] = true, ++j;
        else if (order < 0)
            ++i;
        else
            ++j;
    }
    for (size_t last = children.size(); last > 0;) {
        if (keep[last - 1]) {
            --last;
            continue;
        }
        size_t first = last - 1;
        while (first > 0 && !keep[first - 1])
            --first;
        beginRemoveRows(parentIndex, static_cast<int>(first), static_cast<int>(last) - 1);
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(first),
                       children.begin() + static_cast<std::ptrdiff_t>(last));
        for (size_t r = first; r < children.size(); ++r)
            children[r]->row = static_cast<int>(r);
        endRemoveRows();
        last = first;
    }

    int changedFirst = -1;
    int changedLast = -1;
    size_t i = 0;
    for (size_t j = 0; j < wanted.size();) {
        if (i < children.size() && Compare(*children[i], wanted[j]) == 0) {
            Item& item = *children[i];
            Wanted& want = wanted[j];
            if (item.ref != want.ref || item.image != want.image || item.overlay != want.overlay ||
                item.haschildren != want.haschildren) {
                if (item.haschildren != want.haschildren) shapechanged = true;
                item.ref = std::move(want.ref);
                item.image = want.image;
                item.overlay = want.overlay;
                item.haschildren = want.haschildren;
                if (changedFirst < 0) changedFirst = static_cast<int>(i);
                changedLast = static_cast<int>(i);
            }
            ++i;
            ++j;
            continue;
        }
        // The wanted items that go before children[i] (or at the end) go in at once.
        size_t end = j;
        while (end < wanted.size() &&
               (i == children.size() || Compare(*children[i], wanted[end]) > 0))
            ++end;
        const int count = static_cast<int>(end - j);
        beginInsertRows(parentIndex, static_cast<int>(i), static_cast<int>(i) + count - 1);
        std::vector<std::unique_ptr<Item>> added;
        added.reserve(static_cast<size_t>(count));
        for (; j < end; ++j) {
            auto item = std::make_unique<Item>();
            item->kind = wanted[j].kind;
            item->text = wanted[j].text;
            item->ref = wanted[j].ref;
            item->image = wanted[j].image;
            item->overlay = wanted[j].overlay;
            item->haschildren = wanted[j].haschildren;
            item->parent = parent;
            added.push_back(std::move(item));
        }
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(i),
                        std::make_move_iterator(added.begin()),
                        std::make_move_iterator(added.end()));
        for (size_t r = i; r < children.size(); ++r)
            children[r]->row = static_cast<int>(r);
        endInsertRows();
        i += static_cast<size_t>(count);
    }
    if (changedFirst >= 0)
        emit dataChanged(index(changedFirst, 0, parentIndex), index(changedLast, 0, parentIndex));

    // The children now stand as wanted does: open pages show their variants again.
    for (size_t r = 0; r < children.size() && r < wanted.size(); ++r) {
        Item* child = children[r].get();
        if (child->open && child->kind == ItemKind::Page)
            Sync(child, std::move(wanted[r].variants));
    }
}

std::vector<ProjectTreeModel::Wanted> ProjectTreeModel::WantedOf(DirListing& listing) {
    const SiteId site = listing.site;
    const std::string dir = listing.isroot ? std::string() : listing.url;
    std::vector<Wanted> wanted;
    wanted.reserve(listing.dirs.size() + listing.files.size());
    for (DirRow& row : listing.dirs) {
        Wanted want;
        want.kind = ItemKind::Directory;
        want.text = QString::fromStdString(row.name);
        want.ref = {site, std::move(row.url), {}};
        want.image = kImageDirClosed;
        want.haschildren = row.haschildren;
        wanted.push_back(std::move(want));
    }
    const bool hideerrors = project->hideerrors;
    auto pageOf = [&](const FileRow& row, QString text) {
        Wanted want;
        want.kind = ItemKind::Page;
        want.text = std::move(text);
        want.ref = {site, dir, row.name};
        want.image = PageImage(row.name);
        want.overlay = OverlayOf(row);
        return want;
    };
    // A file with parameters belongs to the page before it, while their names agree.
    size_t base = 0;
    bool hasBase = false;
    std::string baseName;
    for (const FileRow& row : listing.files) {
        if (row.filename.empty() || (hideerrors && row.IsError())) continue;
        const size_t question = row.filename.find('?');
        if (question == std::string::npos) {
            Wanted want = pageOf(row, QString::fromStdString(row.filename));
            want.haschildren = row.hasparams;
            wanted.push_back(std::move(want));
            base = wanted.size() - 1;
            hasBase = true;
            baseName = Lower(row.filename);
            continue;
        }
        if (!hasBase) continue;
        if (Lower(row.filename).find(baseName) == std::string::npos) {
            hasBase = false;
            continue;
        }
        wanted[base].variants.push_back(
            pageOf(row, QString::fromStdString(row.filename.substr(question + 1))));
    }
    return wanted;
}

SiteAccess ProjectTreeModel::FillFromDirectory(Item* item, const std::string& dirUrl) {
    DirListing listing;
    const SiteAccess access =
        SiteBrowse::ListDirectory(*project, item->ref.site, dirUrl, kSiteWait, listing);
    if (access == SiteAccess::Busy) return access;
    if (access == SiteAccess::NotFound) {
        RemoveChildren(item);
        return access;
    }
    Sync(item, WantedOf(listing));
    for (const auto& child : item->children)
        if (child->open && child->kind == ItemKind::Directory)
            FillFromDirectory(child.get(), child->ref.dir);
    return access;
}

void ProjectTreeModel::RefreshSiteItem(Item* item) {
    if (item->open) FillFromDirectory(item, {});
}

bool ProjectTreeModel::RefreshItem(Item* item) {
    if (item->kind == ItemKind::Root) {
        std::vector<Wanted> sites;
        for (const SiteSnapshot& snapshot : project->Snapshots()) {
            Wanted want;
            want.kind = ItemKind::Site;
            want.text = QString::fromStdString(snapshot.rooturl);
            want.ref.site = snapshot.id;
            want.image = kImageSiteClosed;
            want.haschildren = snapshot.files > 0 || snapshot.entries > 0;
            sites.push_back(std::move(want));
        }
        Sync(item, std::move(sites));
        return true;
    }
    if (item->kind == ItemKind::Site || item->kind == ItemKind::Directory)
        return FillFromDirectory(item, item->ref.dir) != SiteAccess::Busy;
    if (item->kind != ItemKind::Page) return true;
    // A page's variants stand beside it in its directory.
    DirListing listing;
    const SiteAccess access =
        SiteBrowse::ListDirectory(*project, item->ref.site, item->ref.dir, kSiteWait, listing);
    if (access == SiteAccess::Busy) return false;
    std::vector<Wanted> variants;
    if (access == SiteAccess::Done) {
        std::vector<Wanted> wanted = WantedOf(listing);
        auto found = std::find_if(wanted.begin(), wanted.end(),
                                  [&](const Wanted& want) { return Compare(want, *item) == 0; });
        if (found != wanted.end()) variants = std::move(found->variants);
    }
    Sync(item, std::move(variants));
    return true;
}

void ProjectTreeModel::FinishShape() {
    if (!shapechanged) return;
    // Views keep whether an item has children in their layout, which may be running now.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!std::exchange(shapechanged, false)) return;
            emit layoutAboutToBeChanged();
            emit layoutChanged();
        },
        Qt::QueuedConnection);
}

void ProjectTreeModel::Clear() {
    beginResetModel();
    top->children.clear();
    project = nullptr;
    endResetModel();
}

void ProjectTreeModel::Refresh(const Project* shown) {
    if (busy) return;
    if (!shown) {
        Clear();
        return;
    }
    if (shown != project) Clear();
    busy = true;
    imagesbyext.clear();
    project = shown;
    const QString name = QString::fromUtf8(shown->projectname.GetString());
    if (top->children.empty()) {
        auto root = std::make_unique<Item>();
        root->kind = ItemKind::Root;
        root->text = name;
        root->image = kImageProject;
        root->haschildren = true;
        root->open = true;
        root->parent = top.get();
        beginInsertRows({}, 0, 0);
        top->children.push_back(std::move(root));
        endInsertRows();
    } else if (top->children.front()->text != name) {
        top->children.front()->text = name;
        emit dataChanged(RootIndex(), RootIndex());
    }
    Item* root = top->children.front().get();
    if (root->open) {
        RefreshItem(root);
        for (const auto& site : root->children)
            RefreshSiteItem(site.get());
    }
    busy = false;
    FinishShape();
}

void ProjectTreeModel::RefreshSite(const Project* shown, SiteId site) {
    if (busy || !shown || shown != project || top->children.empty()) return;
    Item* root = top->children.front().get();
    if (!root->open) return;
    busy = true;
    imagesbyext.clear();
    RefreshItem(root);
    if (QModelIndex index = SiteIndex(site); index.isValid()) RefreshSiteItem(ItemOf(index));
    busy = false;
    FinishShape();
}

void ProjectTreeModel::RemoveSiteItems(SiteId site) {
    QModelIndex index = SiteIndex(site);
    if (!index.isValid()) return;
    Close(index);
}

bool ProjectTreeModel::Open(const QModelIndex& index) {
    if (!index.isValid() || !project) return false;
    Item* item = ItemOf(index);
    if (item->open) return true;
    item->open = true;
    if (busy) return false;
    busy = true;
    imagesbyext.clear();
    const bool filled = RefreshItem(item);
    if (item->kind == ItemKind::Root)
        for (const auto& site : item->children)
            RefreshSiteItem(site.get());
    busy = false;
    emit dataChanged(index, index);
    FinishShape();
    return filled;
}

void ProjectTreeModel::Close(const QModelIndex& index) {
    if (!index.isValid()) return;
    Item* item = ItemOf(index);
    if (!item->open && item->children.empty()) return;
    item->open = false;
    RemoveChildren(item);
    emit dataChanged(index, index);
}
