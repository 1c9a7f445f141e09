// CTextEntryDlg: the one-line entry the rule lists add and edit with: a label, an optional note
// and an optional check box.
#pragma once

#include "uictl/DialogExt.h"

#include <QString>

class QCheckBox;
class QLineEdit;

// OK takes what was typed; an empty text is taken too, and callers decide about it.
class CTextEntryDlg : public CDialogExt {
    Q_OBJECT
public:
    // An empty note or check label leaves that control out.
    CTextEntryDlg(const QString& title, const QString& label, const QString& note,
                  const QString& checkLabel, QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetChecked(bool on);
    QString Text() const;
    bool Checked() const;

    QLineEdit* Edit() const { return edit; }

private:
    QLineEdit* edit = nullptr;
    QCheckBox* check = nullptr;
};
