// LinksModel: a link list's rows, filtered, sorted and updated in place without copying texts.
#include "LinksModel.h"

#include "ImageList.h"
#include "core/Ascii.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

int CompareNoCase(std::string_view a, std::string_view b) {
    const int common = AsciiCompareNoCaseN(a.data(), b.data(), std::min(a.size(), b.size()));
    if (common != 0) return common;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareNumbers(long a, long b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

LinksModel::LinksModel(const FileTypeList* fileTypes, QObject* parent)
    : QAbstractTableModel(parent), types(fileTypes) {}

int LinksModel::ColumnWidth(int column) {
    static constexpr int kWidths[kColumnCount] = {224, 64, 120, 120, 64, 160};
    return column >= 0 && column < kColumnCount ? kWidths[column] : 0;
}

bool LinksModel::Passes(const LinkRow& row, unsigned filters) {
    if ((filters & kAll) == kAll) return true;
    switch (row.kind) {
    case LinkKind::External:
        if (!(filters & kExternal)) return false;
        break;
    case LinkKind::Script:
        return (filters & kScript) != 0;
    case LinkKind::EMail:
        return (filters & kEMail) != 0;
    default:
        if (!(filters & kLocal)) return false;
        break;
    }
    return !(filters & kBroken) || (row.status != 0 && row.status != 200);
}

void LinksModel::Clear() {
    beginResetModel();
    listing = LinkListing{};
    shown.clear();
    endResetModel();
}

void LinksModel::Rebuild(LinkListing next, unsigned filters) {
    beginResetModel();
    listing = std::move(next);
    shown.clear();
    shown.reserve(listing.rows.size());
    for (size_t i = 0; i < listing.rows.size(); ++i)
        if (Passes(listing.rows[i], filters)) shown.push_back(static_cast<uint32_t>(i));
    endResetModel();
}

int LinksModel::Update(LinkListing next, unsigned filters) {
    LinkListing old = std::move(listing);
    listing = std::move(next);
    std::unordered_map<std::string_view, uint32_t> byUrl;
    byUrl.reserve(listing.rows.size());
    for (size_t i = 0; i < listing.rows.size(); ++i)
        if (Passes(listing.rows[i], filters))
            byUrl.emplace(listing.ShortUrl(listing.rows[i]), static_cast<uint32_t>(i));
    std::vector<bool> listed(listing.rows.size());
    for (uint32_t& at : shown) {
        const auto found = byUrl.find(old.ShortUrl(old.rows[at]));
        if (found == byUrl.end()) {
            // A row shown is gone (a reset, or a check that moved it out of the filter).
            Rebuild(std::move(listing), filters);
            return -1;
        }
        at = found->second;
        listed[at] = true;
    }
    if (!shown.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(shown.size()) - 1, kColumnCount - 1));
    int added = 0;
    for (size_t i = 0; i < listing.rows.size(); ++i) {
        if (listed[i] || !Passes(listing.rows[i], filters)) continue;
        const std::string_view url = listing.ShortUrl(listing.rows[i]);
        // The same short URL twice in the list (case variants): one row for both.
        if (byUrl.at(url) != i) continue;
        size_t at = 0;
        while (at < shown.size() &&
               CompareNoCase(listing.ShortUrl(listing.rows[shown[at]]), url) <= 0)
            ++at;
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint32_t>(i));
        endInsertRows();
        ++added;
    }
    return added;
}

QIcon LinksModel::IconOf(long image) const {
    auto found = icons.constFind(image);
    if (found != icons.constEnd()) return *found;
    QIcon icon = FileTypeImage(types, image);
    icons.insert(image, icon);
    return icon;
}

QString LinksModel::Cell(int row, int column) const {
    const LinkRow& link = RowAt(row);
    switch (column) {
    case kUrl:
        return Text(listing.ShortUrl(link));
    case kCount:
        return QString::number(link.count);
    case kType:
        return link.type < listing.types.size()
                   ? QString::fromStdString(listing.types[link.type].text)
                   : QString();
    case kDateChecked:
        return Text(listing.Date(link));
    case kStatus:
        return QString::number(link.status);
    case kInfo:
        return Text(listing.Info(link));
    default:
        return {};
    }
}

int LinksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown.size());
}

int LinksModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

namespace {
bool RightAligned(int column) {
    return column == LinksModel::kCount || column == LinksModel::kDateChecked ||
           column == LinksModel::kStatus;
}
} // namespace

QVariant LinksModel::data(const QModelIndex& at, int role) const {
    if (!at.isValid() || at.row() >= static_cast<int>(shown.size())) return {};
    if (role == Qt::DecorationRole && at.column() == kUrl) {
        const LinkRow& link = RowAt(at.row());
        return IconOf(link.type < listing.types.size() ? listing.types[link.type].image
                                                       : kImageUnknownFile);
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (RightAligned(at.column()) ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return Cell(at.row(), at.column());
}

QVariant LinksModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    static const char* const kTitles[kColumnCount] = {"URL",          "Count",  "Type",
                                                      "Date Checked", "Status", "Info"};
    if (role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString::fromLatin1(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (RightAligned(section) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

void LinksModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount) return;
    const bool ascending = order == Qt::AscendingOrder;
    auto compare = [this, column](const LinkRow& a, const LinkRow& b) -> int {
        switch (column) {
        case kUrl:
            return CompareNoCase(listing.ShortUrl(a), listing.ShortUrl(b));
        case kCount:
            return CompareNumbers(a.count, b.count);
        case kType:
            return CompareNoCase(listing.types[a.type].text, listing.types[b.type].text);
        case kDateChecked:
            return CompareNoCase(listing.Date(a), listing.Date(b));
        case kStatus:
            return CompareNumbers(a.status, b.status);
        default:
            return CompareNoCase(listing.Info(a), listing.Info(b));
        }
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<uint32_t> was;
    was.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& old : before)
        was.push_back(shown[static_cast<size_t>(old.row())]);
    std::stable_sort(shown.begin(), shown.end(), [&](uint32_t x, uint32_t y) {
        const int result = compare(listing.rows[x], listing.rows[y]);
        return ascending ? result < 0 : result > 0;
    });
    if (!before.isEmpty()) {
        std::unordered_map<uint32_t, int> rowOf;
        rowOf.reserve(shown.size());
        for (size_t i = 0; i < shown.size(); ++i)
            rowOf.emplace(shown[i], static_cast<int>(i));
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after << index(rowOf.at(was[static_cast<size_t>(i)]), before[i].column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
