// CFilePropertiesDlg: everything the crawl recorded about one file, as a list of properties.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QDialog>

class FileTypeList;
class QTreeWidget;

class CFilePropertiesDlg : public QDialog {
    Q_OBJECT
public:
    // facts as read from the site; types gives the file type's icon.
    CFilePropertiesDlg(const FileFacts& facts, const FileTypeList* types,
                       QWidget* parent = nullptr);

    // The rows in order, as "Property" and "Value".
    static std::vector<std::pair<QString, QString>> Rows(const FileFacts& facts);
    QTreeWidget* List() const { return list; }

private:
    QTreeWidget* list;
};
