// CHorzGridCtrl: which cells open which editor, what the editors accept and what they report.
#include "uictl/GridCombo.h"
#include "uictl/GridEdit.h"
#include "uictl/HorzGridCtrl.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One ItemChanged call. Tests check the number of these as well as their fields, to catch an edit
// reported twice.
struct Change {
    int row;
    int column;
    unsigned long value;
};

// Records what the editors report, as a page of the program would.
class RecordingGrid : public CHorzGridCtrl {
public:
    void ItemChanged(int row, int column, unsigned long value) override {
        changes.push_back({row, column, value});
    }
    std::vector<Change> changes;
};

// Columns: 0 read-only text, 1 text, 2 number (right-aligned), 3 choice list.
// The window also holds a line edit to move the focus to.
struct GridFixture {
    // The layout makes grid and elsewhere children of this window, which deletes them, so the
    // fixture needs no destructor.
    QWidget window;
    RecordingGrid* grid;
    QLineEdit* elsewhere;
    List choices;

    GridFixture() {
        auto* low = new NamedNode("Low");
        // The priorities 1 and 7 differ from the list positions 0 and 1, so a test can tell a
        // reported entry value from a reported index.
        low->priority = 1;
        auto* high = new NamedNode("High");
        high->priority = 7;
        choices.AddTail(low);
        choices.AddTail(high);

        auto* layout = new QVBoxLayout(&window);
        grid = new RecordingGrid();
        elsewhere = new QLineEdit();
        layout->addWidget(grid);
        layout->addWidget(elsewhere);
        grid->AddColumn("Property", 80, kColumnLeft, false, kEditText);
        grid->AddColumn("Text", 80, kColumnLeft, true, kEditText);
        grid->AddColumn("Number", 80, kColumnRight, true, kEditNumber);
        grid->AddColumn("Choice", 80, kColumnLeft, true, kEditChoice, &choices);
        for (int row = 0; row < 3; ++row) {
            grid->SetValue(row, 0, QString("p%1").arg(row), row, true);
            grid->SetValue(row, 1, "text");
            grid->SetValue(row, 2, "42");
            grid->SetValue(row, 3, "Low");
        }
        window.resize(400, 260);
        window.show();
        // Editors write back when they lose the focus, which works only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Clicks a cell and hands back the editor that opened, if any.
    QWidget* Click(int row, int column) {
        QRect cell;
        // The rectangle is used in viewport coordinates, as the click goes to the viewport. A null
        // result can therefore mean either no such cell or no editor opened.
        if (!grid->GetCellRect(row, column, cell)) return nullptr;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return grid->GetEditor();
    }

    void MoveFocusAway() {
        // Leaving the editor is what makes it commit; the events are then processed so that the
        // results can be checked at once.
        elsewhere->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
};

} // namespace

class GridTests : public QObject {
    Q_OBJECT
private slots:
    void onlyEditableColumnsOpenEditors();
    void numberEditorAcceptsDigitsOnly();
    void textEditorWritesBackOnFocusLoss();
    void choiceReportsTheEntryValue();
    void choiceWithoutSelectionReportsZero();
    void disabledGradientBackground();
};

void GridTests::onlyEditableColumnsOpenEditors() {
    GridFixture f;
    QVERIFY(!f.Click(1, 0));
    // A click on a read-only cell still moves the selection, though no editor opens.
    QCOMPARE(f.grid->GetSelectedRow(), 1);
    QCOMPARE(f.grid->GetCurrentColumn(), 0);

    QWidget* editor = f.Click(1, 1);
    QVERIFY(qobject_cast<CGridEdit*>(editor));
    QRect cell;
    QVERIFY(f.grid->GetCellRect(1, 1, cell));
    QCOMPARE(editor->geometry(), cell);
    QCOMPARE(editor->font(), f.grid->font());
    QVERIFY(editor->hasFocus());
    auto* edit = static_cast<CGridEdit*>(editor);
    // The whole text is selected on opening, so keys typed in the later tests replace the old
    // value instead of adding to it.
    QCOMPARE(edit->selectedText(), QString("text"));
    QCOMPARE(edit->maxLength(), 256);
    QVERIFY(edit->alignment() & Qt::AlignLeft);

    QVERIFY(qobject_cast<CGridCombo*>(f.Click(2, 3)));
    // Moving to the read-only column closes the open editor.
    QVERIFY(!f.Click(2, 0));
    // SelectItem opens editors as a click does.
    f.grid->SelectItem(0, 2, true);
    QVERIFY(qobject_cast<CGridEdit*>(f.grid->GetEditor()));
    f.grid->SelectItem(0, 0, true);
    QVERIFY(!f.grid->GetEditor());
}

void GridTests::numberEditorAcceptsDigitsOnly() {
    GridFixture f;
    auto* edit = qobject_cast<CGridEdit*>(f.Click(0, 2));
    QVERIFY(edit);
    QVERIFY(edit->alignment() & Qt::AlignRight);
    // The x, the minus, the space and the point are dropped, leaving 1234. The cell's 42 was
    // selected and is overwritten by the first digit.
    QTest::keyClicks(edit, "1x2-3 .4");
    QCOMPARE(edit->text(), QString("1234"));
    f.MoveFocusAway();
    QCOMPARE(f.grid->GetItemText(0, 2), QString("1234"));
    QCOMPARE(f.grid->changes.size(), size_t(1));
    // A number cell reports 0, not 1234; the number typed is found in the cell's text.
    QCOMPARE(f.grid->changes[0].value, 0ul);
}

void GridTests::textEditorWritesBackOnFocusLoss() {
    GridFixture f;
    // An edit is announced twice over, by this signal and by ItemChanged, and each is expected
    // exactly once.
    QSignalSpy edited(f.grid, &ORVListCtrl::cellEdited);
    auto* edit = qobject_cast<CGridEdit*>(f.Click(2, 1));
    QVERIFY(edit);
    // Turns null when the editor is deleted, so the checks below can tell whether it still exists
    // without touching a dead pointer.
    QPointer<CGridEdit> watch(edit);
    QTest::keyClicks(edit, "new value");
    // Typing alone leaves the cell as it was; the text moves over on commit.
    QCOMPARE(f.grid->GetItemText(2, 1), QString("text"));
    f.MoveFocusAway();
    QCOMPARE(f.grid->GetItemText(2, 1), QString("new value"));
    QCOMPARE(f.grid->changes.size(), size_t(1));
    QCOMPARE(f.grid->changes[0].row, 2);
    QCOMPARE(f.grid->changes[0].column, 1);
    QCOMPARE(edited.count(), 1);
    QVERIFY(!f.grid->GetEditor());
    // Once written back the editor goes away and never reports again.
    if (watch) {
        QVERIFY(!watch->isVisible());
        // Commits a second time by hand; the count of changes must stay at 1.
        watch->Commit();
    }
    QCOMPARE(f.grid->changes.size(), size_t(1));
    // Retries while running the event loop, as the editor may be deleted only after control
    // returns there.
    QTRY_VERIFY(watch.isNull());
}

void GridTests::choiceReportsTheEntryValue() {
    GridFixture f;
    auto* combo = qobject_cast<CGridCombo*>(f.Click(1, 3));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QString("Low"));
    QCOMPARE(combo->itemText(1), QString("High"));
    QCOMPARE(combo->currentIndex(), 0); // the cell's text is preselected
    QCOMPARE(combo->maxVisibleItems(), 9);
    // Picks High, whose priority of 7 is the value expected below; the cell itself receives the
    // entry's name.
    combo->setCurrentIndex(1);
    f.MoveFocusAway();
    QCOMPARE(f.grid->changes.size(), size_t(1));
    QCOMPARE(f.grid->changes[0].row, 1);
    QCOMPARE(f.grid->changes[0].column, 3);
    QCOMPARE(f.grid->changes[0].value, 7ul);
    QCOMPARE(f.grid->GetItemText(1, 3), QString("High"));
}

void GridTests::choiceWithoutSelectionReportsZero() {
    GridFixture f;
    // This text matches no entry in the list, so the combo opens with index -1.
    f.grid->SetValue(0, 3, "Unknown");
    auto* combo = qobject_cast<CGridCombo*>(f.Click(0, 3));
    QVERIFY(combo);
    QCOMPARE(combo->currentIndex(), -1);
    f.MoveFocusAway();
    // Leaving without a choice still reports one change, with value 0, and keeps the cell's old
    // text.
    QCOMPARE(f.grid->changes.size(), size_t(1));
    QCOMPARE(f.grid->changes[0].value, 0ul);
    QCOMPARE(f.grid->GetItemText(0, 3), QString("Unknown"));
}

void GridTests::disabledGradientBackground() {
    GridFixture f;
    // With the rows gone, the sampled pixels show the background and not cell contents.
    f.grid->DeleteAllItems();
    f.grid->SetGradient(true, QColor(255, 0, 0), QColor(0, 0, 255));
    QImage enabled = f.grid->viewport()->grab().toImage();
    // While the grid is enabled the gradient is set but not shown: the pixel has the palette's
    // base colour.
    QCOMPARE(QColor(enabled.pixel(2, 5)), f.grid->palette().color(QPalette::Base));
    f.grid->setEnabled(false);
    QImage disabled = f.grid->viewport()->grab().toImage();
    QColor left = disabled.pixel(1, 5);
    QColor right = disabled.pixel(disabled.width() - 2, 5);
    // The samples lie one pixel in from each edge, where the blend has already begun, so the
    // limits allow a little of the other colour.
    QVERIFY(left.red() > 240 && left.blue() < 15);
    QVERIFY(right.blue() > 240 && right.red() < 15);
}

QTEST_MAIN(GridTests)
#include "GridTests.moc"
