// CProjectSummaryDlg: files by category and links by kind, for one web site or all of them.
#pragma once

#include "app/engine/access/SiteSummary.h"
#include "app/engine/model/SiteSnapshot.h"

#include <QDialog>

#include <vector>

class FileTypeList;
class Project;
class QComboBox;
class QLabel;
class QTabWidget;
class QTreeWidget;

class CProjectSummaryDlg : public QDialog {
    Q_OBJECT
public:
    // types gives the row images; the project is read under each site's lock, so the dialog may
    // open while the crawl runs.
    CProjectSummaryDlg(const Project& project, const FileTypeList* types,
                       QWidget* parent = nullptr);

    // Counts the chosen site, or all of them, again; false when a site stayed busy.
    bool Recount();
    QTreeWidget* FilesList() const { return fileslist; }
    QTreeWidget* LinksList() const { return linkslist; }
    QComboBox* SiteList() const { return sitelist; }

private:
    void FillFiles(const SiteSummary& summary, bool oneSite);
    void FillLinks(const SiteSummary& summary);

    const Project& project;
    const FileTypeList* types;
    std::vector<SiteId> ids;
    QComboBox* sitelist;
    QTabWidget* pages;
    QTreeWidget* fileslist;
    QTreeWidget* linkslist;
    QLabel* busy;
};
