// ORVReBar: bands with grippers in a tool bar, and the bar's own background.
#include "ORVReBar.h"

#include "ControlBackground.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

namespace {

// The frame of one band: leaves room on the left for a gripper and paints it
// with the style's tool bar handle.
class BandFrame : public QWidget {
public:
    // Pixels kept free at the left of the frame. AddBand's left margin is this plus 2, so a band's
    // contents start at x = 10 and clear the handle, which is painted from x = 1 to 6.
    static constexpr int kGripWidth = 8;

    explicit BandFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(1, 2, kGripWidth - 2, height() - 4);
        option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }
};

} // namespace

ORVReBar::ORVReBar(QWidget* parent) : ORVReBar(QString(), parent) {}

ORVReBar::ORVReBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    setMovable(true);
    // QMainWindow::saveState tells tool bars apart by object name. Each bar starts with this one,
    // so a window with several bars needs to rename them.
    setObjectName(QStringLiteral("ORVReBar"));
}

ORVReBar::~ORVReBar() = default;

// The index handed back is the band's position in bands. No method removes a band, so an index
// stays valid for the bar's life.
int ORVReBar::AddBand(QWidget* widget, const QString& label) {
    if (!widget) return -1;
    auto* frame = new BandFrame(this);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(BandFrame::kGripWidth + 2, 0, 2, 0);
    layout->setSpacing(4);
    if (!label.isEmpty()) layout->addWidget(new QLabel(label, frame));
    // The layout makes the frame the widget's parent, so the widget dies with its band. Stretch 1
    // gives it the width the label leaves over.
    layout->addWidget(widget, 1);
    // A widget in a QToolBar is shown and hidden through its action, not directly, so the action
    // is kept for ShowBand.
    QAction* action = addWidget(frame);
    bands.append(Band{frame, widget, action});
    return static_cast<int>(bands.size()) - 1;
}

QWidget* ORVReBar::GetBandWidget(int index) const {
    if (index < 0 || index >= bands.size()) return nullptr;
    return bands.at(index).widget;
}

bool ORVReBar::ShowBand(int index, bool show) {
    if (index < 0 || index >= bands.size()) return false;
    bands.at(index).action->setVisible(show);
    return true;
}

bool ORVReBar::IsBandVisible(int index) const {
    if (index < 0 || index >= bands.size()) return false;
    return bands.at(index).action->isVisible();
}

void ORVReBar::SetSolidBackground(bool on, const QColor& colour) {
    solid = on;
    solidcolour = colour;
    update();
}

void ORVReBar::SetGradient(bool on, const QColor& from, const QColor& to) {
    gradient = on;
    gradientfrom = from;
    gradientto = to;
    update();
}

void ORVReBar::paintEvent(QPaintEvent* event) {
    if (!gradient && !solid) {
        QToolBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The solid flag needs no passing: with the gradient off, this point is reached only when
    // solid is on.
    PaintControlBackground(painter, rect(), palette(), gradient, gradientfrom, gradientto,
                           solidcolour);
    // The bar's own handle, which the tool bar would otherwise have drawn.
    QStyleOptionToolBar option;
    initStyleOption(&option);
    if (isMovable()) {
        // Narrows the option from the whole bar to the handle's place, and needs the fields
        // initStyleOption has just filled.
        option.rect = style()->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
        if (option.rect.isValid())
            style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }
}
