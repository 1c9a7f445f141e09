// ORVTabCtrl, CTabbedCtrl, CTabbedDlg and ORVReBar: page placement, tab switching, images, bands.
#include "uictl/ORVReBar.h"
#include "uictl/ORVTabCtrl.h"
#include "uictl/TabbedCtrl.h"
#include "uictl/TabbedDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

namespace {

// A page that counts how often its values are read and can refuse them.
class CountingPage : public CDialogExt {
public:
    // Only reads out of the controls (true) are counted. The result is the valid flag in both
    // directions, so clearing it makes the page refuse.
    bool UpdateData(bool saveAndValidate) override {
        if (saveAndValidate) ++saves;
        return valid;
    }
    int saves = 0;
    bool valid = true;
};

} // namespace

class TabCtrlTests : public QObject {
    Q_OBJECT
private slots:
    void pageRectangle_data();
    void pageRectangle();
    void switchingSavesTheOldPage();
    void addTabFailures();
    void imageStrip();
    void themedSwitch();
    void tabbedDialogLayoutAndOk();
    void rebarBands();
};

void TabCtrlTests::pageRectangle_data() {
    QTest::addColumn<bool>("bottom");
    QTest::newRow("tabs at the bottom") << true;
    QTest::newRow("tabs at the top") << false;
}

// Pages end 4 px above a bottom tab row (or start 4 px below a top one) and
// keep 4 px from the other edges, also after a resize.
void TabCtrlTests::pageRectangle() {
    QFETCH(bool, bottom);
    ORVTabCtrl tabs;
    tabs.SetTabsAtBottom(bottom);
    QVERIFY(tabs.TabsAtBottom() == bottom);
    QVERIFY(tabs.AddTab("One", 101u));
    // With false the tab is added without being selected, so page 0 stays the shown one in the
    // checks after the loop.
    QVERIFY(tabs.AddTab("Two", 102u, false));
    // The first size is set before the control is shown, the second while it is visible, which
    // covers a live resize.
    for (QSize size : {QSize(300, 200), QSize(420, 260)}) {
        tabs.resize(size);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        const QRect bar = tabs.GetTabBar()->geometry();
        QVERIFY(bar.height() > 0);
        QCOMPARE(bar.height(), tabs.GetTabBar()->tabRect(0).height());
        QRect page;
        tabs.GetDialogRect(page);
        QCOMPARE(page.left(), 4);
        // left() + width() is used because QRect::right() is one less. At 300 px the page runs
        // from 4 to 296.
        QCOMPARE(page.left() + page.width(), size.width() - 4);
        if (bottom) {
            QCOMPARE(bar.top() + bar.height(), size.height());
            QCOMPARE(page.top(), 4);
            QCOMPARE(page.top() + page.height(), bar.top() - 4);
        } else {
            QCOMPARE(bar.top(), 0);
            QCOMPARE(page.top(), bar.height() + 4);
            QCOMPARE(page.top() + page.height(), size.height() - 4);
        }
        QCOMPARE(tabs.GetPage(0)->geometry(), page);
        // The hidden page is placed as well, so it already fits when its tab is selected.
        QCOMPARE(tabs.GetPage(1)->geometry(), page);
    }
    QVERIFY(tabs.GetPage(0)->isVisible());
    QVERIFY(!tabs.GetPage(1)->isVisible());
    QVERIFY(!tabs.GetPage(0)->isWindow());
    QCOMPARE(tabs.GetPage(1)->TemplateId(), 102u);
}

void TabCtrlTests::switchingSavesTheOldPage() {
    ORVTabCtrl tabs;
    auto* first = new CountingPage;
    auto* second = new CountingPage;
    QVERIFY(tabs.AddTab("First", first, 1, true));
    QVERIFY(tabs.AddTab("Second", second, 2, false));
    tabs.resize(300, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QCOMPARE(tabs.GetCurrentTab(), first);
    // There is no previous tab until the first switch, and adding or showing pages must not read
    // them.
    QCOMPARE(tabs.GetPreviousSelection(), -1);
    QCOMPARE(first->saves, 0);

    QSignalSpy changed(&tabs, &ORVTabCtrl::tabChanged);
    // Switches through the tab bar, as a user's click would; SetCurrentTab further down must save
    // the page being left in the same way.
    tabs.GetTabBar()->setCurrentIndex(1);
    QCOMPARE(first->saves, 1);
    QCOMPARE(second->saves, 0);
    QVERIFY(!first->isVisible());
    QVERIFY(second->isVisible());
    QCOMPARE(tabs.GetCurrentTab(), second);
    QCOMPARE(tabs.GetPreviousSelection(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    // The signal carries the new index first, then the one just left.
    QCOMPARE(changed.at(0).at(1).toInt(), 0);

    tabs.SetCurrentTab(0);
    QCOMPARE(second->saves, 1);
    // Only the page being left is read, so returning to the first page does not raise its count.
    QCOMPARE(first->saves, 1);
    QVERIFY(first->isVisible());

    QVERIFY(tabs.SetTabText(1, "Renamed"));
    QCOMPARE(tabs.GetTabBar()->tabText(1), QString("Renamed"));
    QVERIFY(!tabs.SetTabText(2, "None"));
}

void TabCtrlTests::addTabFailures() {
    ORVTabCtrl tabs;
    QVERIFY(!tabs.AddTab("Null", static_cast<CDialogExt*>(nullptr)));
    // QPointer turns null when its object is deleted. It shows that AddTab takes ownership even
    // when it fails, so a caller must not delete or use the page afterwards.
    QPointer<CDialogExt> page = new CDialogExt(5);
    QVERIFY(!tabs.AddTab(nullptr, page.data()));
    QVERIFY(page.isNull());
    QVERIFY(!tabs.AddTab(nullptr, 7u));
    // A failed add must leave neither a page nor an empty tab, or the indices of the two would
    // drift apart.
    QCOMPARE(tabs.GetTabCount(), 0);
    QCOMPARE(tabs.GetTabBar()->count(), 0);
    QVERIFY(!tabs.GetCurrentTab());
}

// A strip of 16 px images with magenta as the transparent colour; it loads once.
void TabCtrlTests::imageStrip() {
    // 48 px make three images. The green block lies in the second, at x 0 to 7 and y 4 to 11
    // within that image.
    QPixmap strip(48, 16);
    strip.fill(QColor(255, 0, 255));
    {
        // The braces end the painter before the strip is handed on, since a pixmap should not be
        // used while it is being painted.
        QPainter painter(&strip);
        painter.fillRect(16, 4, 8, 8, Qt::green);
    }
    ORVTabCtrl tabs;
    QVERIFY(tabs.InitImageList(strip));
    QVERIFY(!tabs.InitImageList(QList<QIcon>()));
    QVERIFY(tabs.AddTab("No image", 1u, true, -1));
    QVERIFY(tabs.AddTab("Second image", 2u, true, 1));
    QVERIFY(tabs.AddTab("Out of range", 3u, true, 9));
    QVERIFY(tabs.GetTabBar()->tabIcon(0).isNull());
    // Index 9 is beyond the three images: the tab is still added, only without an icon.
    QVERIFY(tabs.GetTabBar()->tabIcon(2).isNull());
    QImage image = tabs.GetTabBar()->tabIcon(1).pixmap(16, 16).toImage();
    // Pixel (1, 1) lies above the block, so it was magenta and must now be transparent; (4, 6)
    // lies inside it.
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    QCOMPARE(QColor(image.pixel(4, 6)), QColor(Qt::green));
}

void TabCtrlTests::themedSwitch() {
    ORVTabCtrl tabs;
    QVERIFY(tabs.IsExtendedTabTheamedXP() != 0);
    // The position is 1 for tabs at the bottom, which is the default here, and 0 for tabs at the
    // top.
    QCOMPARE(tabs.GetThemeTabPosition(), 1);
    tabs.SetTabsAtBottom(false);
    QVERIFY(tabs.IsExtendedTabTheamedXP() != 0);
    QCOMPARE(tabs.GetThemeTabPosition(), 0);
    tabs.SetExtended(0);
    QCOMPARE(tabs.IsExtendedTabTheamedXP(), 0);

    // Without the themed look the gradient is not painted: beside the tabs the
    // parent shows through. (The pane itself is the style's.)
    QWidget parent;
    // The parent paints a known green, so a pixel the tab control leaves alone can be recognised
    // in the grab.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 10));
    parent.setPalette(palette);
    auto* plain = new ORVTabCtrl(&parent);
    plain->SetExtended(0);
    plain->SetGradient(true, Qt::red, Qt::blue);
    plain->setGeometry(0, 0, 200, 100);
    QVERIFY(plain->AddTab("Only", 1u));
    // (195, 95) is near the lower right corner, in the bottom tab row and beyond the single tab.
    QCOMPARE(QColor(parent.grab().toImage().pixel(195, 95)), QColor(10, 200, 10));
    plain->SetExtended(1);
    QColor right = parent.grab().toImage().pixel(195, 95);
    // The gradient runs from red to blue, so close to the right edge it is almost pure blue; the
    // limits leave room for the remaining red and for rounding.
    QVERIFY(right.blue() > 200 && right.green() < 60);
}

void TabCtrlTests::tabbedDialogLayoutAndOk() {
    CTabbedDlg dialog;
    dialog.resize(400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The control is looked up by its object name, which is the number 2000 written as text.
    CTabbedCtrl* tabs = dialog.findChild<CTabbedCtrl*>(QString::number(2000));
    QVERIFY(tabs);
    QCOMPARE(tabs, dialog.GetTabCtrl());
    // Margins of 8 px on three sides and a 40 px strip below for the buttons: 384 x 252, ending at
    // y = 260.
    QCOMPARE(tabs->geometry(), QRect(8, 8, 400 - 16, 300 - 8 - 40));
    QVERIFY(!tabs->TabsAtBottom());
    QVERIFY(dialog.GetButtons()->geometry().top() >= 300 - 40);

    auto* page = new CountingPage;
    QVERIFY(tabs->AddTab("Page", page, 1));
    QRect rect;
    tabs->GetDialogRect(rect);
    QCOMPARE(rect.top(), tabs->GetTabBar()->height() + 4);
    QCOMPARE(rect.left(), 4);

    // OK reads the shown page; a page that refuses keeps the dialog open.
    page->valid = false;
    // A click runs the whole OK path: the page is read once, and its refusal stops the dialog from
    // closing.
    dialog.GetButtons()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(page->saves, 1);
    QVERIFY(dialog.isVisible());
    page->valid = true;
    dialog.GetButtons()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TabCtrlTests::rebarBands() {
    ORVReBar bar;
    // A refused null uses up no index, so the first real band still gets 0.
    QCOMPARE(bar.AddBand(nullptr), -1);
    int index = 0;
    for (const char* name : {"Main", "Web Sites", "Address", "Browser"})
        QCOMPARE(bar.AddBand(new QLabel(name), name), index++);
    QCOMPARE(bar.GetBandCount(), 4);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(bar.ShowBand(2, false));
    QVERIFY(!bar.IsBandVisible(2));
    // Hiding the widget may take a turn of the event loop, so this check is retried, whereas the
    // band's own state changes at once.
    QTRY_VERIFY(!bar.GetBandWidget(2)->isVisible());
    QVERIFY(bar.IsBandVisible(1));
    QVERIFY(bar.GetBandWidget(1)->isVisible());
    QVERIFY(bar.ShowBand(2, true));
    QVERIFY(bar.IsBandVisible(2));
    // Valid indices are 0 to 3; one past the end and -1 are both refused.
    QVERIFY(!bar.ShowBand(4, false));
    QVERIFY(!bar.IsBandVisible(-1));
    QVERIFY(bar.isMovable());
}

QTEST_MAIN(TabCtrlTests)
#include "TabCtrlTests.moc"
