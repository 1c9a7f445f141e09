// CSiteChoiceDlg: asks which web site, or all of them, a report or an export covers.
#pragma once

#include "app/engine/model/SiteSnapshot.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;

class CSiteChoiceDlg : public QDialog {
    Q_OBJECT
public:
    // sites in project order; "All Web Sites" is offered first and chosen.
    CSiteChoiceDlg(const std::vector<SiteSnapshot>& sites, QWidget* parent = nullptr);

    // None for "All Web Sites".
    SiteId Chosen() const;

    // Runs the dialog: nothing when the user cancels.
    static std::optional<SiteId> Ask(const std::vector<SiteSnapshot>& sites, QWidget* parent);

    // The drop-down list every web site choice shows, "All Web Sites" first; ids gets the
    // identity of each item, None for the first.
    static QComboBox* MakeSiteList(const std::vector<SiteSnapshot>& sites, std::vector<SiteId>& ids,
                                   QWidget* parent);
    static SiteId ChosenIn(const QComboBox* list, const std::vector<SiteId>& ids);

private:
    QComboBox* list;
    std::vector<SiteId> ids;
};
