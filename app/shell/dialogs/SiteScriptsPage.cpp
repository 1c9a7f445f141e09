// CSiteScriptsPage: the script file box with its chooser, and the event list with its dialogs.
#include "SiteScriptsPage.h"

#include "LeaveWatcher.h"
#include "ScriptEventDlg.h"
#include "ShellMessage.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The events Default adds, in this order, with their filters.
struct DefaultEvent {
    const char* routine;
    long kind;
    long filters;
};
constexpr DefaultEvent kDefaultEvents[] = {
    {"OnStart", 1, 0},       {"OnDone", 2, 0},
    {"OnPause", 4, 0},       {"OnResume", 8, 0},
    {"OnFile", 16, 65535},   {"OnFileProcessed", 32, 65535},
    {"OnLink", 256, -65536}, {"OnLinkProcessed", 512, -65536},
    {"OnWebSite", 4096, 0},
};

} // namespace

CSiteScriptsPage::CSiteScriptsPage(const DialogContext& dialogContext, WebSite* webSite,
                                   QWidget* parent)
    : CSiteSettingsPage(dialogContext, webSite, parent) {
    setObjectName(QStringLiteral("scriptsPage"));
    auto* layout = new QVBoxLayout(this);
    const FileBoxRow filerow = MakeFileBoxRow(this, QStringLiteral("Script Filename:"),
                                              "scriptFile", "browseScript", "openScript");
    filename = filerow.edit;
    openbutton = filerow.open;
    auto* browse = filerow.browse;
    layout->addLayout(filerow.row);

    auto* row = new QHBoxLayout;
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("scriptEvents"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Event"), QStringLiteral("Enabled")});
    list->setColumnWidth(0, 120);
    list->setColumnWidth(1, 120);
    list->setColumnWidth(2, 60);
    row->addWidget(list, 1);
    addbutton = PageButton(this, QStringLiteral("Add"), "add");
    defaultbutton = PageButton(this, QStringLiteral("Default"), "default");
    editbutton = PageButton(this, QStringLiteral("Edit"), "edit");
    removebutton = PageButton(this, QStringLiteral("Remove"), "remove");
    clearbutton = PageButton(this, QStringLiteral("Clear"), "clear");
    row->addLayout(ButtonColumn({addbutton, defaultbutton, editbutton, removebutton, clearbutton}));
    layout->addLayout(row, 1);

    connect(browse, &QPushButton::clicked, this, &CSiteScriptsPage::OnBrowse);
    connect(openbutton, &QPushButton::clicked, this, &CSiteScriptsPage::OnOpen);
    connect(addbutton, &QPushButton::clicked, this, &CSiteScriptsPage::OnAdd);
    connect(defaultbutton, &QPushButton::clicked, this, &CSiteScriptsPage::OnDefault);
    connect(editbutton, &QPushButton::clicked, this, &CSiteScriptsPage::OnEdit);
    connect(removebutton, &QPushButton::clicked, this, &CSiteScriptsPage::OnRemove);
    connect(clearbutton, &QPushButton::clicked, this, &CSiteScriptsPage::OnClear);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &CSiteScriptsPage::UpdateButtons);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &CSiteScriptsPage::OnEdit);
    connect(filename, &QLineEdit::textChanged, this, &CSiteScriptsPage::UpdateButtons);
    filewatcher = new CLeaveWatcher(filename, [this] { OnFileNameLeft(); });

    filename->setText(QString::fromUtf8(
        site->scriptfilename.GetString() ? site->scriptfilename.GetString() : ""));
    Rebuild();
}

CSiteScriptsPage::~CSiteScriptsPage() {
    delete filewatcher;
}

void CSiteScriptsPage::Rebuild(const ScriptEvent* selected) {
    list->clear();
    for (Node* n = site->scriptevents.head; n; n = n->next) {
        auto* event = static_cast<ScriptEvent*>(n);
        auto* item = new QTreeWidgetItem(
            list, {QString::fromUtf8(event->GetName()), ScriptEventName(event->eventkind),
                   event->enabled ? QStringLiteral("Yes") : QStringLiteral("No")});
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(event)));
        if (event == selected) list->setCurrentItem(item);
    }
    UpdateButtons();
}

void CSiteScriptsPage::UpdateButtons() {
    const bool named = !filename->text().isEmpty();
    openbutton->setEnabled(named);
    addbutton->setEnabled(named);
    defaultbutton->setEnabled(named);
    const bool selected = Selected() != nullptr;
    editbutton->setEnabled(selected);
    removebutton->setEnabled(selected);
    clearbutton->setEnabled(list->topLevelItemCount() > 0);
}

ScriptEvent* CSiteScriptsPage::Selected() const {
    const QList<QTreeWidgetItem*> items = list->selectedItems();
    if (items.isEmpty()) return nullptr;
    return reinterpret_cast<ScriptEvent*>(items.first()->data(0, Qt::UserRole).value<quintptr>());
}

void CSiteScriptsPage::ClearEvents() {
    if (site->scriptevents.count == 0) return;
    OnClear();
}

void CSiteScriptsPage::OnBrowse() {
    if (!filename->text().isEmpty() &&
        ShellMessageBox(this,
                        QStringLiteral("Warning: Loading a Script will reset\nthe Script Engine "
                                       "Internal State.\nDo you want to continue?"),
                        QMessageBox::Warning,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString chosen = ChooseSiteTextFile(this, context, true, filename->text());
    if (chosen.isEmpty()) return;
    scriptchanged = true;
    filename->setText(chosen);
    ClearEvents();
}

void CSiteScriptsPage::OnFileNameLeft() {
    const QString stored =
        QString::fromUtf8(site->scriptfilename.GetString() ? site->scriptfilename.GetString() : "");
    if (filename->text() == stored) return;
    scriptchanged = true;
    ClearEvents();
}

void CSiteScriptsPage::OnOpen() {
    OpenTextFile(this, filename->text());
}

void CSiteScriptsPage::OnAdd() {
    CScriptEventDlg dialog(site, nullptr, this);
    if (dialog.exec() != QDialog::Accepted) return;
    Rebuild(static_cast<const ScriptEvent*>(site->scriptevents.FindNode(
        dialog.Routine()->text().trimmed().toUtf8().constData(), 1, 0)));
    if (context.setmodified) context.setmodified();
}

void CSiteScriptsPage::OnEdit() {
    ScriptEvent* event = Selected();
    if (!event) return;
    CScriptEventDlg dialog(site, event, this);
    if (dialog.exec() != QDialog::Accepted) return;
    Rebuild(event);
    if (context.setmodified) context.setmodified();
}

void CSiteScriptsPage::OnRemove() {
    ScriptEvent* event = Selected();
    if (!event) return;
    if (ShellMessageBox(this,
                        WithValue("Are you sure that you want to remove the %s script?",
                                  QString::fromUtf8(event->GetName())),
                        QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    site->scriptevents.RemoveNode(event, 1);
    Rebuild();
    if (context.setmodified) context.setmodified();
}

void CSiteScriptsPage::OnClear() {
    if (ShellMessageBox(this, QStringLiteral("Clear all Scripts?"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    site->scriptevents.Empty();
    Rebuild();
    if (context.setmodified) context.setmodified();
}

void CSiteScriptsPage::OnDefault() {
    if (ShellMessageBox(this, QStringLiteral("Add all default Script Events?"),
                        QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    QString report;
    for (const DefaultEvent& entry : kDefaultEvents) {
        const QString name = QString::fromLatin1(entry.routine);
        if (site->scriptevents.FindNode(entry.routine, 1, 0)) {
            report += WithValue("Script %s already exists.\n", name);
            continue;
        }
        report += WithValue("Added Script %s.\n", name);
        auto* event = new ScriptEvent(entry.routine);
        event->enabled = 1;
        event->eventkind = entry.kind;
        event->filters = entry.filters;
        site->scriptevents.AddNode(event, kAddSorted);
    }
    Rebuild();
    if (context.setmodified) context.setmodified();
    ShellMessageBox(this, report, QMessageBox::NoIcon);
}

void CSiteScriptsPage::Apply() {
    const QByteArray text = filename->text().toUtf8();
    if (site->scriptfilename != text.constData()) {
        site->scriptfilename = text.constData();
        scriptchanged = true;
    }
    // The crawl loads the script at its next start, once the project's scripts are allowed to
    // run; nothing of it runs here.
    if (scriptchanged) site->UnloadScript();
}
