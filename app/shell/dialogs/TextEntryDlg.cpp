// CTextEntryDlg: lays out the label, field, note and buttons.
#include "TextEntryDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The constructor builds the controls from top to bottom, and callers then set the starting text
// and tick, run the dialog and read both back. The check box exists only when a label was given,
// so the methods that use it test the pointer first. OK and Cancel go straight to the base dialog
// without looking at the text.
CTextEntryDlg::CTextEntryDlg(const QString& title, const QString& label, const QString& note,
                             const QString& checkLabel, QWidget* parent)
    : CDialogExt(0, parent) {
    setObjectName(QStringLiteral("textEntryDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("entryText"));
    edit->setMinimumWidth(320);
    layout->addWidget(edit);
    if (!checkLabel.isEmpty()) {
        check = new QCheckBox(checkLabel, this);
        check->setObjectName(QStringLiteral("entryCheck"));
        layout->addWidget(check);
    }
    if (!note.isEmpty()) {
        auto* shown = new QLabel(note, this);
        shown->setObjectName(QStringLiteral("entryNote"));
        layout->addWidget(shown);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextEntryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTextEntryDlg::reject);
}

// Selecting the whole text lets the first key typed replace the old entry.
void CTextEntryDlg::SetText(const QString& text) {
    edit->setText(text);
    edit->selectAll();
}

void CTextEntryDlg::SetChecked(bool on) {
    // Without a check box the call is ignored, so callers need not know which form was built.
    if (check) check->setChecked(on);
}

QString CTextEntryDlg::Text() const {
    return edit->text();
}

bool CTextEntryDlg::Checked() const {
    // A dialog without the check box answers false.
    return check && check->isChecked();
}
