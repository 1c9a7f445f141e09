// CDialogExt: Enter moves the focus on instead of closing, wherever the text field sits.
#include "uictl/DialogExt.h"
#include "uictl/TabbedCtrl.h"
#include "uictl/TabbedDlg.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// Sends real key presses to shown dialogs and checks where the focus goes and whether the dialog
// stays open. The Enter test runs once per data row, each placing the same two fields under a
// different parent; the Escape test checks which of two nested dialogs reacts.
class DialogExtTests : public QObject {
    Q_OBJECT
private slots:
    void enterMovesFocus_data();
    void enterMovesFocus();
    void escapeInAPageClosesTheDialogNotThePage();
};

void DialogExtTests::enterMovesFocus_data() {
    QTest::addColumn<int>("where");
    QTest::newRow("field of the dialog") << 0;
    QTest::newRow("field put in a group box later") << 1;
    QTest::newRow("field of a tab page") << 2;
}

// The dialog has a default OK button, which Enter would otherwise press.
void DialogExtTests::enterMovesFocus() {
    QFETCH(int, where);
    CTabbedDlg dialog;
    QWidget* holder = &dialog;
    if (where == 2) {
        auto* page = new CDialogExt(1);
        // The tab control takes the page over, so it goes with the dialog on the stack.
        QVERIFY(dialog.GetTabCtrl()->AddTab("Page", page));
        holder = page;
    }
    auto* layout = new QVBoxLayout(holder);
    QWidget* box = holder;
    if (where == 1) {
        box = new QGroupBox("Group");
        layout->addWidget(box);
        // Gives the group box a layout of its own. In the other rows box is the holder, so
        // box->layout() below finds the layout made above.
        new QVBoxLayout(box);
    }
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    box->layout()->addWidget(first);
    box->layout()->addWidget(second);
    auto* ok = new QPushButton("Default");
    ok->setDefault(true);
    layout->addWidget(ok);
    bool pressed = false;
    connect(ok, &QPushButton::clicked, &dialog, [&pressed] { pressed = true; });
    bool returned = false;
    connect(first, &QLineEdit::returnPressed, &dialog, [&returned] { returned = true; });

    dialog.show();
    // Widgets report hasFocus only in an active window, so this wait has to come before the focus
    // checks.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    first->setFocus();
    QVERIFY(first->hasFocus());
    // Key_Return is the main key and Key_Enter the keypad's; between them the two presses cover
    // both.
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Enter);
    // Checks only that the focus left; the widget that gets it next is not pinned down.
    QVERIFY(!second->hasFocus());
    QVERIFY(dialog.isVisible());
    QVERIFY(!pressed);
    // A silent returnPressed shows that the key was taken before the line edit handled it.
    QVERIFY(!returned);
    // Other keys still reach the field.
    first->setFocus();
    QTest::keyClicks(first, "ab");
    QCOMPARE(first->text(), QString("ab"));
}

void DialogExtTests::escapeInAPageClosesTheDialogNotThePage() {
    CTabbedDlg dialog;
    auto* page = new CDialogExt(1);
    QVERIFY(dialog.GetTabCtrl()->AddTab("Page", page));
    auto* field = new QLineEdit(page);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // isHidden is asked because isVisible would be false for any child of a closed dialog. It
    // stays false here only if the page itself was not closed.
    QVERIFY(!page->isHidden());
}

QTEST_MAIN(DialogExtTests)
#include "DialogExtTests.moc"
