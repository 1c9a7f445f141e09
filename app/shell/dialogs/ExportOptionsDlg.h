// CExportOptionsDlg: the options of the page and link exports: site, category, fields, delimiter.
#pragma once

#include "app/engine/model/SiteSnapshot.h"
#include "app/reports/TextExport.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;

class CExportOptionsDlg : public QDialog {
    Q_OBJECT
public:
    enum class What { Pages, Links };
    // fileName picks the delimiters offered: a ".csv" file only offers ",", and so on.
    CExportOptionsDlg(What what, const std::vector<SiteSnapshot>& sites, const QString& fileName,
                      QWidget* parent = nullptr);

    void accept() override;

    // What was chosen, once accepted; the site pointers are left for the caller to fill from
    // site.
    SiteId site = SiteId::None;
    PageExportOptions pages;
    LinkExportOptions links;

private:
    // OK needs at least one field: an export of no fields is lines of nothing.
    void UpdateOk();

    What what;
    std::vector<SiteId> ids;
    QComboBox* sitebox;
    QComboBox* category;
    QListWidget* fields;
    QComboBox* delimiter;
    QCheckBox* headers;
    QCheckBox* fullurls;
    QButtonGroup* status = nullptr;
    class QPushButton* ok;
};
