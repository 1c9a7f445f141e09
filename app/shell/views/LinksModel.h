// LinksModel: the rows of a link list for the Links view, over one compact copy of the list.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <vector>

class FileTypeList;

class LinksModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kUrl, kCount, kType, kDateChecked, kStatus, kInfo, kColumnCount };
    static int ColumnWidth(int column);

    // The filter bits of the application's settings.
    enum Filter : unsigned {
        kLocal = 1,
        kExternal = 2,
        kEMail = 4,
        kScript = 8,
        kBroken = 0x8000,
        kAll = 0xFFFF,
    };
    static bool Passes(const LinkRow& row, unsigned filters);

    explicit LinksModel(const FileTypeList* types, QObject* parent = nullptr);

    // Replaces every row by the listing's links that pass the filters, in list order.
    void Rebuild(LinkListing listing, unsigned filters);
    // Takes the listing's data for the rows shown and adds each passing link not shown yet
    // (by its short URL) before the first row whose short URL is greater, without regard to
    // case. How many rows were added; a listing that lost a row shown is shown anew (-1).
    int Update(LinkListing listing, unsigned filters);
    void Clear();

    int RowCount() const { return static_cast<int>(shown.size()); }
    const LinkListing& Listing() const { return listing; }
    const LinkRow& RowAt(int row) const { return listing.rows[shown[static_cast<size_t>(row)]]; }
    std::string Url(int row) const { return std::string(listing.Url(RowAt(row))); }
    QString Cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Texts compare without regard to case, Count and Status as numbers.
    void sort(int column, Qt::SortOrder order) override;

private:
    QIcon IconOf(long image) const;

    const FileTypeList* types;
    LinkListing listing;
    std::vector<uint32_t> shown; // rows of the listing, in display order
    mutable QHash<long, QIcon> icons;
};
