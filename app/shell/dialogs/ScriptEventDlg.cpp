// CScriptEventDlg: fixes or frees the routine and filters by event type and checks the routine.
#include "ScriptEventDlg.h"

#include "HelpTipDlg.h"
#include "ShellMessage.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <span>

namespace {

struct FilterChoice {
    const char* shown;
    long value;
};
constexpr FilterChoice kFileFilters[] = {
    {"ALL FILES", 65535}, {"TEXT FILES", 1},  {"IMAGE FILES", 2},
    {"AUDIO FILES", 4},   {"VIDEO FILES", 8}, {"APPLICATION FILES", 16},
};
constexpr FilterChoice kLinkFilters[] = {
    {"ALL LINKS", -65536},
    {"INTERNAL LINKS", 0x10000},
    {"EXTERNAL LINKS", 0x20000},
    {"EMAIL ADDRESSES", 0x40000},
};

bool IsLinkKind(long kind) {
    return kind == 256 || kind == 512;
}

const ScriptEventKind* KindOf(long kind) {
    for (const ScriptEventKind& entry : kScriptEventKinds)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

} // namespace

QString ScriptEventName(long kind) {
    const ScriptEventKind* entry = KindOf(kind);
    return QString::fromLatin1(entry ? entry->shown : "UNKNOWN");
}

CScriptEventDlg::CScriptEventDlg(WebSite* webSite, ScriptEvent* edited, QWidget* parent)
    : CDialogExt(0, parent), site(webSite), event(edited) {
    setObjectName(QStringLiteral("scriptEventDialog"));
    setWindowTitle(event ? QStringLiteral("Edit Script Event")
                         : QStringLiteral("Add Script Event"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    routine = new QLineEdit(this);
    routine->setObjectName(QStringLiteral("eventRoutine"));
    eventtype = new QComboBox(this);
    eventtype->setObjectName(QStringLiteral("eventType"));
    for (const ScriptEventKind& entry : kScriptEventKinds)
        eventtype->addItem(QString::fromLatin1(entry.shown), static_cast<qlonglong>(entry.kind));
    eventfilter = new QComboBox(this);
    eventfilter->setObjectName(QStringLiteral("eventFilter"));
    filefilter = new QLineEdit(this);
    filefilter->setObjectName(QStringLiteral("fileFilter"));
    enabled = new QCheckBox(QStringLiteral("Enabled"), this);
    enabled->setObjectName(QStringLiteral("eventEnabled"));
    form->addRow(QStringLiteral("Event Handler Name"), routine);
    form->addRow(QStringLiteral("Event Type"), eventtype);
    form->addRow(QStringLiteral("Event Filter"), eventfilter);
    form->addRow(QStringLiteral("Filename Filter"), filefilter);
    form->addRow(QString(), enabled);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScriptEventDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScriptEventDlg::reject);

    long filters = -1;
    if (event) {
        routine->setText(QString::fromUtf8(event->GetName()));
        filefilter->setText(
            QString::fromUtf8(event->filefilter.GetString() ? event->filefilter.GetString() : ""));
        enabled->setChecked(event->enabled != 0);
        eventtype->setCurrentIndex(eventtype->findData(static_cast<qlonglong>(event->eventkind)));
        filters = event->filters;
    } else {
        routine->setText(QStringLiteral("OnStart"));
        enabled->setChecked(true);
        eventtype->setCurrentIndex(0);
    }
    FillFilters(IsLinkKind(CurrentKind()), filters);
    OnTypeChosen(false);
    connect(eventtype, &QComboBox::activated, this, [this] { OnTypeChosen(true); });
    CHelpTipDlg::Attach(this);
}

long CScriptEventDlg::CurrentKind() const {
    return eventtype->currentIndex() >= 0 ? static_cast<long>(eventtype->currentData().toLongLong())
                                          : 0;
}

void CScriptEventDlg::FillFilters(bool links, long filters) {
    eventfilter->clear();
    for (const FilterChoice& choice : links ? std::span<const FilterChoice>(kLinkFilters)
                                            : std::span<const FilterChoice>(kFileFilters))
        eventfilter->addItem(QString::fromLatin1(choice.shown),
                             static_cast<qlonglong>(choice.value));
    const int at = eventfilter->findData(static_cast<qlonglong>(filters));
    eventfilter->setCurrentIndex(at < 0 ? 0 : at);
}

void CScriptEventDlg::OnTypeChosen(bool chosen) {
    const long kind = CurrentKind();
    const ScriptEventKind* entry = KindOf(kind);
    if (!entry) return;
    const bool fileKind = kind == 16 || kind == 32;
    const bool linkKind = IsLinkKind(kind);
    if (chosen) FillFilters(linkKind, linkKind ? kLinkFilters[0].value : kFileFilters[0].value);
    if (entry->fixed || chosen) routine->setText(QString::fromLatin1(entry->routine));
    routine->setReadOnly(entry->fixed);
    // Only the "processed" events choose what they are called for.
    const bool filtered = !entry->fixed;
    if (!fileKind && !linkKind)
        eventfilter->clear();
    else if (!filtered)
        eventfilter->setCurrentIndex(0);
    eventfilter->setEnabled(filtered);
    const bool byName = kind == 32;
    if (!byName) filefilter->clear();
    filefilter->setEnabled(byName);
}

void CScriptEventDlg::accept() {
    const QString name = routine->text().trimmed();
    if (name.isEmpty()) {
        ShellMessageBox(this, QStringLiteral("Missing Event Handler Name."), QMessageBox::NoIcon);
        return;
    }
    const QByteArray utf8 = name.toUtf8();
    const NamedNode* same = site->scriptevents.FindNode(utf8.constData(), 1, 0);
    if (same && same != event) {
        ShellMessageBox(this, WithValue("Event Handler %s already exists.", name),
                        QMessageBox::NoIcon);
        return;
    }
    ScriptEvent* target = event;
    if (target) {
        // Out of the list while its name changes: the list is kept in name order.
        site->scriptevents.RemoveNode(target, 0);
        target->SetName(utf8.constData());
    } else {
        target = new ScriptEvent(utf8.constData());
    }
    target->filefilter = filefilter->text().toUtf8().constData();
    target->enabled = enabled->isChecked() ? 1 : 0;
    target->eventkind = CurrentKind();
    target->filters = eventfilter->currentIndex() >= 0
                          ? static_cast<long>(eventfilter->currentData().toLongLong())
                          : 0;
    site->scriptevents.AddNode(target, kAddSorted);
    CDialogExt::accept();
}
