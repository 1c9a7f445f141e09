// CDefaultFilesDlg: a sorted list of names with Add, Remove and Clear.
#include "DefaultFilesDlg.h"

#include "HelpTipDlg.h"
#include "ShellMessage.h"
#include "TextEntryDlg.h"
#include "WebSiteSettingsDlg.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDefaultFilesDlg::CDefaultFilesDlg(WebSite* webSite, QWidget* parent)
    : CDialogExt(0, parent), site(webSite) {
    setObjectName(QStringLiteral("defaultFilesDialog"));
    setWindowTitle(QStringLiteral("Default Files"));
    auto* row = new QHBoxLayout(this);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("defaultFiles"));
    list->setSortingEnabled(true);
    row->addWidget(list, 1);
    auto* add = PageButton(this, QStringLiteral("Add"), "add");
    removebutton = PageButton(this, QStringLiteral("Remove"), "remove");
    clearbutton = PageButton(this, QStringLiteral("Clear"), "clear");
    auto* ok = PageButton(this, QStringLiteral("Ok"), "ok");
    row->addLayout(ButtonColumn({add, removebutton, clearbutton, ok}));
    connect(add, &QPushButton::clicked, this, &CDefaultFilesDlg::OnAdd);
    connect(removebutton, &QPushButton::clicked, this, &CDefaultFilesDlg::OnRemove);
    connect(clearbutton, &QPushButton::clicked, this, &CDefaultFilesDlg::OnClear);
    connect(ok, &QPushButton::clicked, this, &CDefaultFilesDlg::accept);
    connect(list, &QListWidget::itemSelectionChanged, this, &CDefaultFilesDlg::UpdateButtons);

    for (const Node* n = site->defaultfiles.head; n; n = n->next)
        list->addItem(QString::fromUtf8(static_cast<const DefaultFile*>(n)->GetName()));
    UpdateButtons();
    CHelpTipDlg::Attach(this);
    resize(360, 240);
}

void CDefaultFilesDlg::UpdateButtons() {
    removebutton->setEnabled(!list->selectedItems().isEmpty());
    clearbutton->setEnabled(list->count() > 0);
}

bool CDefaultFilesDlg::AddName(const QString& name) {
    if (name.isEmpty()) return false;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().compare(name, Qt::CaseInsensitive) == 0) return false;
    auto* item = new QListWidgetItem(name);
    list->addItem(item);
    list->setCurrentItem(item);
    UpdateButtons();
    return true;
}

void CDefaultFilesDlg::OnAdd() {
    CTextEntryDlg entry(QStringLiteral("Add Default File"), QStringLiteral("Default File"),
                        QString(), QString(), this);
    if (entry.exec() == QDialog::Accepted) AddName(entry.Text().trimmed());
}

void CDefaultFilesDlg::OnRemove() {
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected()) return;
    if (ShellMessageBox(this, WithValue("Remove the %s Default File?", item->text()),
                        QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    delete item;
    UpdateButtons();
}

void CDefaultFilesDlg::OnClear() {
    if (ShellMessageBox(this, QStringLiteral("Clear all Default Files?"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    list->clear();
    UpdateButtons();
}

void CDefaultFilesDlg::accept() {
    site->defaultfiles.Empty();
    for (int row = 0; row < list->count(); ++row)
        site->AddDefaultFile(list->item(row)->text().toUtf8().constData());
    CDialogExt::accept();
}
