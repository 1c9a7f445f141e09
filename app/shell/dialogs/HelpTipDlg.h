// CHelpTipDlg: the control help pop-up of the dialogs: a borderless note at the mouse that goes
// at the next button press.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CHelpTipDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHelpTipDlg(const QString& text, QWidget* parent = nullptr);

    // The help text of a control, by its object name; empty when it has none.
    static QString HelpText(const QString& control);
    // Gives a dialog and every control in it the help request: F1 on the
    // focused control, or a click on a control after Shift+F1, shows the
    // control's text (nothing for a control without one).
    static void Attach(QWidget* dialog);
    // Shows the pop-up for a control at pos; false when the control has no text.
    static bool ShowFor(QWidget* control, const QPoint& pos);
    // The pop-up shown last, while it is open.
    static CHelpTipDlg* Current();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* field = nullptr;
};
