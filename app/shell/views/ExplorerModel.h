// ExplorerModel: the rows of one directory of a site for the Explorer view, filled from copies.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <vector>

class FileTypeList;

class ExplorerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName, kTitle, kSize, kType, kDateProcessed, kStatus, kColumnCount };
    static int ColumnWidth(int column);

    struct Row {
        bool folder = false;
        std::string key;  // the directory's URL or the file's path below the root
        QString name;     // as the Name column shows it
        FileRow file;     // files only
        QString typeName; // the global type's system name; files only
        long image = 0;
    };

    explicit ExplorerModel(const FileTypeList* types, QObject* parent = nullptr);

    // Replaces every row by the listing's: folders first, each kind in the directory's order.
    void Rebuild(const DirListing& listing, bool hideErrors);
    // Adds the folders and files not listed yet, each in name order among its kind, redraws the
    // rows whose file changed and drops files that are now hidden. How many rows were added.
    int Update(const DirListing& listing, bool hideErrors);
    // Redraws one file's row from a fresh copy.
    void RefreshFile(const FileRow& file);
    void Clear();

    const Row& RowAt(int row) const { return rows[static_cast<size_t>(row)]; }
    int RowCount() const { return static_cast<int>(rows.size()); }
    int Folders() const { return folders; }
    int Files() const { return static_cast<int>(rows.size()) - folders; }
    long Bytes() const { return bytes; }
    // The row of a file or directory key; -1 for none.
    int FindRow(bool folder, const std::string& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Ascending puts folders first, descending files first; names, texts and numbers compare
    // by column, texts without regard to case.
    void sort(int column, Qt::SortOrder order) override;

private:
    Row FolderRow(const DirRow& dir) const;
    Row FileRowOf(const FileRow& file) const;
    QIcon IconOf(const Row& row) const;
    void Reindex();
    static bool Hidden(const FileRow& file, bool hideErrors);

    const FileTypeList* types;
    std::vector<Row> rows;
    QHash<QString, int> rowsByKey; // "d"/"f" + key -> row
    int folders = 0;
    long bytes = 0;
    mutable QHash<qint64, QIcon> icons; // by image and overlay
};
