// CSelectFileTypesDlg: picks application file types to copy into a web site's own list.
#pragma once

#include <QDialog>

class FileTypeList;
class QTreeWidget;

class CSelectFileTypesDlg : public QDialog {
    Q_OBJECT
public:
    // Offers the global types the site's list does not have yet.
    CSelectFileTypesDlg(const FileTypeList& global, FileTypeList& site, QWidget* parent = nullptr);

    void accept() override;
    QTreeWidget* List() const { return list; }

private:
    const FileTypeList& global;
    FileTypeList& site;
    QTreeWidget* list;
};
