// CSiteKeywordsPage: the search options and the keyword list in the site's own order.
#include "SiteKeywordsPage.h"

#include "ShellMessage.h"
#include "TextEntryDlg.h"
#include "app/engine/access/SiteChoices.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CSiteKeywordsPage::CSiteKeywordsPage(const DialogContext& dialogContext, WebSite* webSite,
                                     QWidget* parent)
    : CSiteSettingsPage(dialogContext, webSite, parent) {
    setObjectName(QStringLiteral("keywordsPage"));
    const WebSiteSettings& settings = site->settings;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    auto* searchColumn = new QVBoxLayout(search);
    searchtype = new QButtonGroup(this);
    const char* const kinds[] = {"Search Page Titles", "Search Meta Tags", "Search Entire File"};
    const char* const names[] = {"searchTitles", "searchMetaTags", "searchEntireFile"};
    for (int kind = 0; kind < 3; ++kind) {
        auto* button = new QRadioButton(QString::fromUtf8(kinds[kind]), search);
        button->setObjectName(QString::fromLatin1(names[kind]));
        searchtype->addButton(button, kind);
        searchColumn->addWidget(button);
    }
    if (QAbstractButton* chosen = searchtype->button(static_cast<int>(settings.kwsearchtype)))
        chosen->setChecked(true);
    auto* switches = new QVBoxLayout;
    casesensitive = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    casesensitive->setObjectName(QStringLiteral("keywordsCaseSensitive"));
    casesensitive->setChecked(settings.kwcasesensitive);
    striphtml = new QCheckBox(QStringLiteral("Strip HTML Tags"), this);
    striphtml->setObjectName(QStringLiteral("stripHtml"));
    striphtml->setChecked(settings.kwstriphtml);
    autowebsites = new QCheckBox(QStringLiteral("Use Keywords for Auto Web Sites"), this);
    autowebsites->setObjectName(QStringLiteral("keywordsAutoWebSites"));
    autowebsites->setChecked(settings.kwautowebsites);
    for (QCheckBox* box : {casesensitive, striphtml, autowebsites})
        switches->addWidget(box);
    switches->addStretch(1);
    top->addWidget(search);
    top->addLayout(switches, 1);
    layout->addLayout(top);

    auto* row = new QHBoxLayout;
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("keywords"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Keywords"), QStringLiteral("Must Exist")});
    list->setColumnWidth(0, 220);
    list->setColumnWidth(1, 64);
    row->addWidget(list, 1);
    auto* add = PageButton(this, QStringLiteral("Add"), "add");
    editbutton = PageButton(this, QStringLiteral("Edit"), "edit");
    removebutton = PageButton(this, QStringLiteral("Remove"), "remove");
    clearbutton = PageButton(this, QStringLiteral("Clear"), "clear");
    row->addLayout(ButtonColumn({add, editbutton, removebutton, clearbutton}));
    layout->addLayout(row, 1);

    connect(add, &QPushButton::clicked, this, &CSiteKeywordsPage::OnAdd);
    connect(editbutton, &QPushButton::clicked, this, &CSiteKeywordsPage::OnEdit);
    connect(removebutton, &QPushButton::clicked, this, &CSiteKeywordsPage::OnRemove);
    connect(clearbutton, &QPushButton::clicked, this, &CSiteKeywordsPage::OnClear);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &CSiteKeywordsPage::UpdateButtons);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &CSiteKeywordsPage::OnEdit);
    Rebuild();
}

void CSiteKeywordsPage::Rebuild(const Keyword* selected) {
    list->clear();
    for (Node* n = site->keywords.head; n; n = n->next) {
        auto* keyword = static_cast<Keyword*>(n);
        auto* item = new QTreeWidgetItem(
            list, {QString::fromUtf8(keyword->GetName()),
                   keyword->mustexist ? QStringLiteral("Yes") : QStringLiteral("No")});
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(keyword)));
        if (keyword == selected) list->setCurrentItem(item);
    }
    UpdateButtons();
}

void CSiteKeywordsPage::UpdateButtons() {
    const bool selected = Selected() != nullptr;
    editbutton->setEnabled(selected);
    removebutton->setEnabled(selected);
    clearbutton->setEnabled(list->topLevelItemCount() > 0);
}

Keyword* CSiteKeywordsPage::Selected() const {
    const QList<QTreeWidgetItem*> items = list->selectedItems();
    if (items.isEmpty()) return nullptr;
    return reinterpret_cast<Keyword*>(items.first()->data(0, Qt::UserRole).value<quintptr>());
}

bool CSiteKeywordsPage::AddKeyword(const QString& phrase, bool mustexist) {
    if (phrase.isEmpty()) return false;
    if (!AddSiteRule(*site, RuleKind::Keyword, phrase.toStdString(), mustexist)) {
        ShellMessageBox(this, WithValue("Keyword %s already exists.", phrase), QMessageBox::NoIcon);
        return false;
    }
    const QByteArray utf8 = phrase.toUtf8();
    Rebuild(static_cast<const Keyword*>(site->keywords.FindNode(utf8.constData(), 1, 0)));
    if (context.setmodified) context.setmodified();
    return true;
}

bool CSiteKeywordsPage::EditKeyword(const QString& phrase, bool mustexist) {
    Keyword* keyword = Selected();
    if (!keyword || phrase.isEmpty()) return false;
    const QByteArray utf8 = phrase.toUtf8();
    // Another keyword of the phrase would make two of one.
    const NamedNode* same = site->keywords.FindNode(utf8.constData(), 0, 0);
    if (same && same != keyword) {
        ShellMessageBox(this, WithValue("Keyword %s already exists.", phrase), QMessageBox::NoIcon);
        return false;
    }
    site->keywords.RemoveNode(keyword, 0);
    keyword->SetName(utf8.constData());
    keyword->mustexist = mustexist;
    site->keywords.AddNode(keyword, kAddSortedNoCase);
    Rebuild(keyword);
    if (context.setmodified) context.setmodified();
    return true;
}

void CSiteKeywordsPage::OnAdd() {
    CTextEntryDlg entry(QStringLiteral("Add Keyword/Phrase"),
                        QStringLiteral("Enter Keyword/Phrase"), QString(),
                        QStringLiteral("Must Exist"), this);
    if (entry.exec() == QDialog::Accepted) AddKeyword(entry.Text(), entry.Checked());
}

void CSiteKeywordsPage::OnEdit() {
    const Keyword* keyword = Selected();
    if (!keyword) return;
    CTextEntryDlg entry(QStringLiteral("Edit Keyword/Phrase"),
                        QStringLiteral("Enter Keyword/Phrase"), QString(),
                        QStringLiteral("Must Exist"), this);
    entry.SetText(QString::fromUtf8(keyword->GetName()));
    entry.SetChecked(keyword->mustexist);
    if (entry.exec() == QDialog::Accepted) EditKeyword(entry.Text(), entry.Checked());
}

void CSiteKeywordsPage::OnRemove() {
    Keyword* keyword = Selected();
    if (!keyword) return;
    if (ShellMessageBox(this,
                        WithValue("Are you sure that you want to remove the %s keyword?",
                                  QString::fromUtf8(keyword->GetName())),
                        QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    site->keywords.RemoveNode(keyword, 1);
    Rebuild();
    if (context.setmodified) context.setmodified();
}

void CSiteKeywordsPage::OnClear() {
    if (ShellMessageBox(this, QStringLiteral("Clear all Keywords?"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    site->keywords.Empty();
    Rebuild();
    if (context.setmodified) context.setmodified();
}

void CSiteKeywordsPage::Apply() {
    WebSiteSettings& settings = site->settings;
    settings.kwsearchtype = std::max(0, searchtype->checkedId());
    settings.kwcasesensitive = casesensitive->isChecked();
    settings.kwstriphtml = striphtml->isChecked();
    settings.kwautowebsites = autowebsites->isChecked();
}
