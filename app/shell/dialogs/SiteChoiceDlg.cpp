// CSiteChoiceDlg: one drop-down list, "All Web Sites" and then every site by name.
#include "SiteChoiceDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CSiteChoiceDlg::CSiteChoiceDlg(const std::vector<SiteSnapshot>& sites, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("siteChoiceDialog"));
    setWindowTitle(tr("Select Web Site"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Web Site"), this));
    list = MakeSiteList(sites, ids, this);
    list->setMinimumContentsLength(40);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

SiteId CSiteChoiceDlg::Chosen() const {
    return ChosenIn(list, ids);
}

QComboBox* CSiteChoiceDlg::MakeSiteList(const std::vector<SiteSnapshot>& sites,
                                        std::vector<SiteId>& ids, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("webSite"));
    list->addItem(tr("All Web Sites"));
    ids.assign(1, SiteId::None);
    for (const SiteSnapshot& site : sites) {
        if (site.IsTemplate()) continue;
        list->addItem(QString::fromStdString(site.name));
        ids.push_back(site.id);
    }
    return list;
}

SiteId CSiteChoiceDlg::ChosenIn(const QComboBox* list, const std::vector<SiteId>& ids) {
    const int index = list->currentIndex();
    return index > 0 && index < static_cast<int>(ids.size()) ? ids[index] : SiteId::None;
}

std::optional<SiteId> CSiteChoiceDlg::Ask(const std::vector<SiteSnapshot>& sites, QWidget* parent) {
    CSiteChoiceDlg dialog(sites, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}
