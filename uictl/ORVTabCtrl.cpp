// ORVTabCtrl: tab row, page placement, tab switching, images and background.
#include "ORVTabCtrl.h"

#include "ControlBackground.h"

#include <QBitmap>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

// Keeps a QTabBar and a list of pages in step, AddTab appending to both so that a tab and its page
// share an index. Switching, by a click or by SetCurrentTab, reaches OnCurrentChanged through the
// tab bar's signal; it saves and hides the page being left, shows the new one and then emits
// tabChanged. PlaceChildren recomputes the geometry of the row and the pages whenever the size,
// margins, tab side or number of tabs changes.
ORVTabCtrl::ORVTabCtrl(QWidget* parent) : QWidget(parent), tabbar(new QTabBar(this)) {
    tabbar->setShape(QTabBar::RoundedSouth);
    tabbar->setExpanding(false);
    tabbar->setDrawBase(false);
    tabbar->setUsesScrollButtons(true);
    tabbar->setIconSize(QSize(16, 16));
    connect(tabbar, &QTabBar::currentChanged, this, &ORVTabCtrl::OnCurrentChanged);
}

ORVTabCtrl::~ORVTabCtrl() {
    // No tab changes (and no UpdateData calls) while the pages go.
    disconnect(tabbar, nullptr, this, nullptr);
    pages.Empty();
}

bool ORVTabCtrl::AddTab(const char* label, unsigned templateId, bool visible, int imageIndex) {
    if (!label) return false;
    return AddTab(label, new CDialogExt(templateId), templateId, visible, imageIndex);
}

// The unnamed templateId is not used here; the page was already built with its own. A null page is
// refused first, so the label check has a page to delete.
bool ORVTabCtrl::AddTab(const char* label, CDialogExt* page, unsigned, bool visible,
                        int imageIndex) {
    if (!page) return false;
    if (!label) {
        delete page;
        return false;
    }
    // A child without the window flag: the page is part of this control, not a dialog box.
    page->setParent(this, Qt::Widget);
    page->hide();
    pages.AddTail(page);
    int index;
    {
        // The first tab added to an empty QTabBar becomes current and signals it. Blocking that
        // keeps OnCurrentChanged from showing the page and emitting tabChanged during setup.
        QSignalBlocker quiet(tabbar);
        index = tabbar->addTab(QString::fromUtf8(label));
    }
    // An index outside the list, such as the default -1, leaves the tab without an icon. Images
    // have to be loaded before the tabs that use them, as InitImageList does not revisit existing
    // tabs.
    if (imageIndex >= 0 && imageIndex < images.size())
        tabbar->setTabIcon(index, images.at(imageIndex));
    // Does by hand what the blocked signal would have done: the first tab takes shown from -1 to
    // 0, and later tabs leave it alone.
    if (shown < 0) shown = tabbar->currentIndex();
    PlaceChildren();
    page->setVisible(visible);
    return true;
}

CDialogExt* ORVTabCtrl::GetPage(int index) const {
    // The downcast holds because AddTab is the only place that fills pages, and it adds nothing
    // but CDialogExt objects.
    return static_cast<CDialogExt*>(pages.FindNode(static_cast<long>(index)));
}

int ORVTabCtrl::GetTabCount() const {
    return static_cast<int>(pages.count);
}

void ORVTabCtrl::ShowTab(int index) {
    if (CDialogExt* page = GetPage(index)) page->show();
}

void ORVTabCtrl::HideTab(int index) {
    CDialogExt* page = GetPage(index);
    if (!page) return;
    // The result is not looked at, so the page is hidden even when it refuses its values.
    page->UpdateData(true);
    page->hide();
}

CDialogExt* ORVTabCtrl::GetCurrentTab() const {
    return GetPage(tabbar->currentIndex());
}

int ORVTabCtrl::GetCurrentIndex() const {
    return tabbar->currentIndex();
}

void ORVTabCtrl::SetCurrentTab(int index) {
    if (index >= 0 && index < tabbar->count()) tabbar->setCurrentIndex(index);
}

bool ORVTabCtrl::SetTabText(int index, const char* text) {
    if (!text || index < 0 || index >= tabbar->count()) return false;
    tabbar->setTabText(index, QString::fromUtf8(text));
    return true;
}

bool ORVTabCtrl::InitImageList(const QList<QIcon>& icons) {
    // Only the first load counts, and an empty list counts as a load too.
    if (imagesloaded) return false;
    images = icons;
    imagesloaded = true;
    return true;
}

bool ORVTabCtrl::InitImageList(const QPixmap& strip) {
    if (imagesloaded || strip.isNull()) return false;
    QList<QIcon> icons;
    // Only whole 16 px pieces are cut: a strip 40 px wide gives two icons, at x = 0 and 16, and
    // its last 8 px are ignored.
    for (int x = 0; x + 16 <= strip.width(); x += 16) {
        QPixmap piece = strip.copy(x, 0, 16, strip.height());
        piece.setMask(piece.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
        icons.append(QIcon(piece));
    }
    return InitImageList(icons);
}

void ORVTabCtrl::SetExtended(int on) {
    extended = on;
    update();
}

// Besides answering, this refreshes themetabposition from the bar's shape, so GetThemeTabPosition
// returns what the last call with extended on settled. paintEvent calls it on each repaint.
int ORVTabCtrl::IsExtendedTabTheamedXP() {
    if (!extended) return 0;
    switch (tabbar->shape()) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        themetabposition = 1;
        break;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        themetabposition = 2;
        break;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        themetabposition = 3;
        break;
    default:
        themetabposition = 0;
        break;
    }
    return 1;
}

// The first tab's height stands for the whole row. Without tabs it is 0, which gives the row's
// space to the page rectangle.
int ORVTabCtrl::TabRowHeight() const {
    if (tabbar->count() == 0) return 0;
    return tabbar->tabRect(0).height();
}

void ORVTabCtrl::GetDialogRect(QRect& rect) const {
    int left = 0;
    int top = 0;
    int right = width();
    int bottom = height();
    if (tabsatbottom)
        bottom -= TabRowHeight();
    else
        top += TabRowHeight();
    // All four margins are added, so the right and bottom ones must be negative to inset. A 200 x
    // 150 control with a 20 px row at the bottom and default margins gives left 4, top 4, right
    // 196, bottom 126: a page of 192 x 122.
    left += marginleft;
    right += marginright;
    top += margintop;
    bottom += marginbottom;
    rect = QRect(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

void ORVTabCtrl::SetTabsAtBottom(bool bottom) {
    tabsatbottom = bottom;
    // The shape is set before PlaceChildren, which reads the row height from the reshaped tabs.
    tabbar->setShape(bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    PlaceChildren();
    update();
}

void ORVTabCtrl::SetMargins(int left, int right, int top, int bottom) {
    marginleft = left;
    marginright = right;
    margintop = top;
    marginbottom = bottom;
    PlaceChildren();
}

void ORVTabCtrl::SetGradient(bool on, const QColor& from, const QColor& to) {
    gradient = on;
    gradientfrom = from;
    gradientto = to;
    update();
}

void ORVTabCtrl::SetSolidColour(const QColor& colour) {
    solidcolour = colour;
    update();
}

void ORVTabCtrl::OnCurrentChanged(int index) {
    // The signal carries only the new index, so the tab being left has to be remembered in shown.
    int old = shown;
    if (old >= 0 && old != index) HideTab(old);
    previousselection = old;
    shown = index;
    ShowTab(index);
    update();
    emit tabChanged(index, old);
}

void ORVTabCtrl::PlaceChildren() {
    int row = TabRowHeight();
    tabbar->setGeometry(0, tabsatbottom ? height() - row : 0, width(), row);
    QRect place;
    GetDialogRect(place);
    // Hidden pages are placed too, so ShowTab can reveal one without any layout work.
    for (Node* node = pages.head; node; node = node->next)
        static_cast<CDialogExt*>(node)->setGeometry(place);
}

void ORVTabCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceChildren();
}

void ORVTabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // The background belongs to the themed look; without it the control
    // shows its parent's background as the style would.
    if (IsExtendedTabTheamedXP())
        PaintControlBackground(painter, rect(), colours, gradient, gradientfrom, gradientto,
                               solidcolour);
    if (tabbar->count() == 0) return;
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    int row = TabRowHeight();
    frame.rect = tabsatbottom ? QRect(0, 0, width(), height() - row)
                              : QRect(0, row, width(), height() - row);
    frame.shape = tabbar->shape();
    frame.tabBarSize = tabbar->sizeHint();
    frame.tabBarRect = tabbar->geometry();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}
