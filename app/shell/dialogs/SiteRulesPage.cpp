// CSiteRulesPage: the include or exclude list, kept in case-insensitive order, and its dialogs.
#include "SiteRulesPage.h"

#include "ShellMessage.h"
#include "TextEntryDlg.h"
#include "app/engine/access/SiteChoices.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CSiteRulesPage::CSiteRulesPage(const DialogContext& dialogContext, WebSite* webSite,
                               bool includeRules, QWidget* parent)
    : CSiteSettingsPage(dialogContext, webSite, parent), includes(includeRules) {
    setObjectName(includes ? QStringLiteral("includesPage") : QStringLiteral("excludesPage"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("rules"));
    row->addWidget(list, 1);
    auto* add = PageButton(this, QStringLiteral("Add"), "add");
    editbutton = PageButton(this, QStringLiteral("Edit"), "edit");
    removebutton = PageButton(this, QStringLiteral("Remove"), "remove");
    clearbutton = PageButton(this, QStringLiteral("Clear"), "clear");
    row->addLayout(ButtonColumn({add, editbutton, removebutton, clearbutton}));
    layout->addLayout(row);
    layout->addWidget(new QLabel(Word() + QStringLiteral("s Are Relative to Web Site Root"), this));

    connect(add, &QPushButton::clicked, this, &CSiteRulesPage::OnAdd);
    connect(editbutton, &QPushButton::clicked, this, &CSiteRulesPage::OnEdit);
    connect(removebutton, &QPushButton::clicked, this, &CSiteRulesPage::OnRemove);
    connect(clearbutton, &QPushButton::clicked, this, &CSiteRulesPage::OnClear);
    connect(list, &QListWidget::itemSelectionChanged, this, &CSiteRulesPage::UpdateButtons);
    connect(list, &QListWidget::itemDoubleClicked, this, &CSiteRulesPage::OnEdit);

    const ::List& rules = includes ? site->includes : site->excludes;
    for (const Node* n = rules.head; n; n = n->next) {
        if (!includes && static_cast<const ExcludeFile*>(n)->fromrobots) continue;
        InsertRow(QString::fromUtf8(static_cast<const NamedNode*>(n)->GetName()));
    }
    UpdateButtons();
}

void CSiteRulesPage::UpdateButtons() {
    const bool selected = !list->selectedItems().isEmpty();
    editbutton->setEnabled(selected);
    removebutton->setEnabled(selected);
    clearbutton->setEnabled(list->count() > 0);
}

int CSiteRulesPage::InsertRow(const QString& text) {
    int at = 0;
    while (at < list->count() && list->item(at)->text().compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    list->insertItem(at, text);
    return at;
}

QString CSiteRulesPage::Checked(const QString& typed) {
    QString text = typed;
    if (text.startsWith(u'/')) text.remove(0, 1);
    if (text.isEmpty()) return text;
    // Rules are stored as they stand; one the project file could not read back is refused.
    if (!IsStorablePattern(text.toStdString())) {
        ShellMessageBox(this, WithValue("%s can not be used as a rule.", text),
                        QMessageBox::Warning);
        return QString();
    }
    return text;
}

bool CSiteRulesPage::AddRule(const QString& typed) {
    const QString text = Checked(typed);
    if (text.isEmpty()) return false;
    // The rows are what OK gives the site: a rule removed here can be added again.
    const Qt::CaseSensitivity cs =
        site->settings.casesensitiveurls ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().compare(text, cs) == 0) return false;
    list->setCurrentRow(InsertRow(text));
    UpdateButtons();
    return true;
}

bool CSiteRulesPage::EditRule(const QString& typed) {
    QListWidgetItem* item = list->currentItem();
    if (!item) return false;
    const QString text = Checked(typed);
    if (text.isEmpty()) return false;
    const QString old = item->text();
    delete item;
    list->setCurrentRow(InsertRow(text));
    const RuleKind kind = includes ? RuleKind::Include : RuleKind::Exclude;
    if (old != text && RemoveSiteRule(*site, kind, old.toStdString()))
        AddSiteRule(*site, kind, text.toStdString());
    UpdateButtons();
    return true;
}

void CSiteRulesPage::OnAdd() {
    CTextEntryDlg entry(QStringLiteral("Add ") + Word(), Word(),
                        Word() + QStringLiteral("s Are Relative to Web Site Root"), QString(),
                        this);
    if (entry.exec() == QDialog::Accepted) AddRule(entry.Text().trimmed());
}

void CSiteRulesPage::OnEdit() {
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    CTextEntryDlg entry(QStringLiteral("Edit ") + Word(), Word(),
                        Word() + QStringLiteral("s Are Relative to Web Site Root"), QString(),
                        this);
    entry.SetText(item->text());
    if (entry.exec() == QDialog::Accepted) EditRule(entry.Text().trimmed());
}

void CSiteRulesPage::OnRemove() {
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    const QString question = QStringLiteral("Remove the ") + item->text() + u' ' + Word() + u'?';
    if (ShellMessageBox(this, question, QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    delete item;
    UpdateButtons();
}

void CSiteRulesPage::OnClear() {
    if (ShellMessageBox(this, QStringLiteral("Clear all ") + Word() + QStringLiteral("s?"),
                        QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    list->clear();
    UpdateButtons();
}

void CSiteRulesPage::Apply() {
    ::List& rules = includes ? site->includes : site->excludes;
    rules.Empty();
    const RuleKind kind = includes ? RuleKind::Include : RuleKind::Exclude;
    for (int row = 0; row < list->count(); ++row)
        AddSiteRule(*site, kind, list->item(row)->text().toStdString());
}
