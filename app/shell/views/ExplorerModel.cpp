// ExplorerModel: one directory's folders and files as table rows, updated in place.
#include "ExplorerModel.h"

#include "ImageList.h"
#include "app/engine/model/FileType.h"
#include "inet/InetFile.h"

#include <QPainter>

#include <algorithm>
#include <mutex>

namespace {

QString Text(const std::string& text) {
    return QString::fromUtf8(text.c_str());
}

QString HashKey(bool folder, const std::string& key) {
    return (folder ? QLatin1Char('d') : QLatin1Char('f')) + Text(key);
}

int CompareNoCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}

enum Overlay { kNoOverlay = 0, kNotDownloaded = 1, kErrorOverlay = 2 };

Overlay OverlayOf(const ExplorerModel::Row& row) {
    if (row.folder) return kNoOverlay;
    if (row.file.IsError()) return kErrorOverlay;
    return row.file.downloaded ? kNoOverlay : kNotDownloaded;
}

} // namespace

ExplorerModel::ExplorerModel(const FileTypeList* fileTypes, QObject* parent)
    : QAbstractTableModel(parent), types(fileTypes) {}

int ExplorerModel::ColumnWidth(int column) {
    static constexpr int kWidths[kColumnCount] = {160, 160, 96, 160, 128, 80};
    return column >= 0 && column < kColumnCount ? kWidths[column] : 0;
}

bool ExplorerModel::Hidden(const FileRow& file, bool hideErrors) {
    return file.name.empty() || (hideErrors && file.IsError());
}

ExplorerModel::Row ExplorerModel::FolderRow(const DirRow& dir) const {
    Row row;
    row.folder = true;
    row.key = dir.url;
    row.name = Text(dir.name);
    row.image = kImageDirClosed;
    return row;
}

ExplorerModel::Row ExplorerModel::FileRowOf(const FileRow& file) const {
    Row row;
    row.key = file.name;
    row.file = file;
    if (!file.filename.empty()) {
        row.name = Text(file.filename);
    } else {
        const size_t slash = file.name.find_last_of('/');
        row.name = Text(slash == std::string::npos ? file.name : file.name.substr(slash + 1));
    }
    row.image = kImageUnknownFile;
    String ext;
    if (types && InetFile::GetFilenameExt(file.name.c_str(), ext) && !ext.IsEmpty()) {
        std::lock_guard guard(types->lock);
        if (const FileType* type = types->FindExtension(ext.GetString())) {
            if (type->imageindex >= 0) row.image = type->imageindex;
            row.typeName =
                QString::fromUtf8(type->ostypename.GetString() ? type->ostypename.GetString() : "");
        }
    }
    return row;
}

QIcon ExplorerModel::IconOf(const Row& row) const {
    const Overlay overlay = OverlayOf(row);
    const qint64 key = (static_cast<qint64>(row.image) << 2) | overlay;
    auto found = icons.constFind(key);
    if (found != icons.constEnd()) return *found;
    QIcon icon = FileTypeImage(types, row.image);
    if (overlay != kNoOverlay) {
        const QIcon mark =
            FileTypeImage(types, overlay == kErrorOverlay ? kImageError : kImageNotDownloaded);
        QIcon combined;
        for (int size : {16, 32}) {
            QPixmap pixmap = icon.pixmap(size, size);
            if (pixmap.isNull()) continue;
            QPainter painter(&pixmap);
            const int half = size / 2;
            painter.drawPixmap(0, size - half, mark.pixmap(half, half));
            painter.end();
            combined.addPixmap(pixmap);
        }
        icon = combined;
    }
    icons.insert(key, icon);
    return icon;
}

void ExplorerModel::Reindex() {
    rowsByKey.clear();
    rowsByKey.reserve(static_cast<qsizetype>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        rowsByKey.insert(HashKey(rows[i].folder, rows[i].key), static_cast<int>(i));
}

int ExplorerModel::FindRow(bool folder, const std::string& key) const {
    return rowsByKey.value(HashKey(folder, key), -1);
}

void ExplorerModel::Clear() {
    beginResetModel();
    rows.clear();
    rowsByKey.clear();
    folders = 0;
    bytes = 0;
    endResetModel();
}

void ExplorerModel::Rebuild(const DirListing& listing, bool hideErrors) {
    beginResetModel();
    rows.clear();
    rows.reserve(listing.dirs.size() + listing.files.size());
    bytes = 0;
    for (const DirRow& dir : listing.dirs)
        rows.push_back(FolderRow(dir));
    folders = static_cast<int>(rows.size());
    for (const FileRow& file : listing.files) {
        if (Hidden(file, hideErrors)) continue;
        rows.push_back(FileRowOf(file));
        bytes += file.size;
    }
    Reindex();
    endResetModel();
}

int ExplorerModel::Update(const DirListing& listing, bool hideErrors) {
    int added = 0;
    for (const DirRow& dir : listing.dirs) {
        if (FindRow(true, dir.url) >= 0) continue;
        Row row = FolderRow(dir);
        int at = 0;
        while (at < static_cast<int>(rows.size()) && rows[static_cast<size_t>(at)].folder &&
               CompareNoCase(rows[static_cast<size_t>(at)].name, row.name) <= 0)
            ++at;
        beginInsertRows({}, at, at);
        rows.insert(rows.begin() + at, std::move(row));
        ++folders;
        Reindex();
        endInsertRows();
        ++added;
    }
    for (const FileRow& file : listing.files) {
        const int existing = FindRow(false, file.name);
        if (existing >= 0) {
            if (Hidden(file, hideErrors)) {
                beginRemoveRows({}, existing, existing);
                bytes -= rows[static_cast<size_t>(existing)].file.size;
                rows.erase(rows.begin() + existing);
                Reindex();
                endRemoveRows();
            } else {
                RefreshFile(file);
            }
            continue;
        }
        if (Hidden(file, hideErrors)) continue;
        Row row = FileRowOf(file);
        // Among the files, before the first whose name is greater; folders may sit anywhere
        // once the list was sorted another way.
        int at = static_cast<int>(rows.size());
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const Row& other = rows[static_cast<size_t>(i)];
            if (!other.folder && CompareNoCase(other.name, row.name) > 0) {
                at = i;
                break;
            }
        }
        bytes += file.size;
        beginInsertRows({}, at, at);
        rows.insert(rows.begin() + at, std::move(row));
        Reindex();
        endInsertRows();
        ++added;
    }
    return added;
}

void ExplorerModel::RefreshFile(const FileRow& file) {
    const int at = FindRow(false, file.name);
    if (at < 0) return;
    Row& row = rows[static_cast<size_t>(at)];
    const FileRow& old = row.file;
    if (old.size == file.size && old.httpstatus == file.httpstatus &&
        old.downloaded == file.downloaded && old.title == file.title &&
        old.dateprocessed == file.dateprocessed && old.filename == file.filename)
        return;
    bytes += file.size - old.size;
    row = FileRowOf(file);
    emit dataChanged(this->index(at, 0), this->index(at, kColumnCount - 1));
}

int ExplorerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int ExplorerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ExplorerModel::data(const QModelIndex& at, int role) const {
    if (!at.isValid() || at.row() >= static_cast<int>(rows.size())) return {};
    const Row& row = rows[static_cast<size_t>(at.row())];
    const int column = at.column();
    if (role == Qt::DecorationRole && column == kName) return IconOf(row);
    if (role == Qt::TextAlignmentRole) {
        const bool right = column == kSize || column == kDateProcessed || column == kStatus;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (column == kName) return row.name;
    if (row.folder) return column == kType ? QStringLiteral("File Folder") : QString();
    switch (column) {
    case kTitle:
        return Text(row.file.title);
    case kSize:
        return QString::number(row.file.size);
    case kType:
        return row.typeName;
    case kDateProcessed:
        return Text(row.file.dateprocessed);
    case kStatus:
        return row.file.httpstatus == 0 ? QStringLiteral("N/A")
                                        : QString::number(row.file.httpstatus);
    default:
        return {};
    }
}

QVariant ExplorerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    static const char* const kTitles[kColumnCount] = {"Name", "Title",          "Size",
                                                      "Type", "Date Processed", "Status"};
    if (role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString::fromLatin1(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (section == kSize || section == kDateProcessed || section == kStatus ? Qt::AlignRight
                                                                                 : Qt::AlignLeft));
    return {};
}

void ExplorerModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount) return;
    const bool ascending = order == Qt::AscendingOrder;
    auto compare = [column](const Row& a, const Row& b) -> int {
        if (column == kName) return CompareNoCase(a.name, b.name);
        if (a.folder) return 0; // folders sort by name only
        switch (column) {
        case kTitle:
            return CompareNoCase(Text(a.file.title), Text(b.file.title));
        case kType:
            return CompareNoCase(a.typeName, b.typeName);
        case kDateProcessed:
            return CompareNoCase(Text(a.file.dateprocessed), Text(b.file.dateprocessed));
        case kSize:
            return a.file.size < b.file.size ? -1 : a.file.size > b.file.size ? 1 : 0;
        case kStatus:
            return a.file.httpstatus < b.file.httpstatus   ? -1
                   : a.file.httpstatus > b.file.httpstatus ? 1
                                                           : 0;
        default:
            return 0;
        }
    };
    std::vector<int> sequence(rows.size());
    for (size_t i = 0; i < sequence.size(); ++i)
        sequence[i] = static_cast<int>(i);
    std::stable_sort(sequence.begin(), sequence.end(), [&](int x, int y) {
        const Row& a = rows[static_cast<size_t>(x)];
        const Row& b = rows[static_cast<size_t>(y)];
        if (a.folder != b.folder) return ascending ? a.folder : b.folder;
        const int result = compare(a, b);
        return ascending ? result < 0 : result > 0;
    });
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    std::vector<int> moved(rows.size());
    for (size_t i = 0; i < sequence.size(); ++i) {
        moved[static_cast<size_t>(sequence[i])] = static_cast<int>(i);
        sorted.push_back(std::move(rows[static_cast<size_t>(sequence[i])]));
    }
    rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << this->index(moved[static_cast<size_t>(old.row())], old.column());
    changePersistentIndexList(before, after);
    Reindex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
