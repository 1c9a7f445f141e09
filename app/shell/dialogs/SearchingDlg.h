// CSearchingDlg: shows a search under way, fills Find Results as rows arrive and offers Cancel.
#pragma once

#include "app/engine/access/ProjectSearch.h"

#include <QDialog>

#include <memory>

class CFindThread;
class CSiteStatusTabs;
struct ConfigSettings;
class Project;
class QProgressBar;

// Runs the search on a CFindThread from the moment it is shown; it ends when the search is
// done (Completed), on Cancel (Rejected), or when the project goes away under it (Abandoned).
// However it ends, the thread has been joined and every row found is in the list, except when
// abandoned: the rows of a project going away are dropped.
class CSearchingDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { Completed = QDialog::Accepted + 1, Abandoned };

    CSearchingDlg(const Project* project, ProjectSearch::Query query, CSiteStatusTabs* tabs,
                  QWidget* parent = nullptr);
    ~CSearchingDlg() override;

    QProgressBar* Bar() const { return bar; }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeRows();
    void ThreadEnded();

    const Project* project;
    const ProjectSearch::Query query;
    CSiteStatusTabs* tabs;
    QProgressBar* bar = nullptr;
    std::unique_ptr<CFindThread> thread;
};

// The Find in Project command: the Find In Project dialog, the search, and the count of rows it
// listed, unless the project went away meanwhile.
void RunFindInProject(QWidget* parent, const Project* project, ConfigSettings& settings,
                      CSiteStatusTabs* tabs);
