// ORVTipWnd: paints its text in the tool-tip colours and shows without activating.
#include "ORVTipWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

// Holds one line of text and paints it with a border in a frameless window. SetTip measures the
// text with the current font and margins, so SetMargins affects the size only when called before
// it; ShowTip just moves the window and brings it to the front.
ORVTipWnd::ORVTipWnd(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Set once here, so that measuring in SetTip and drawing in paintEvent use the same font.
    setFont(QApplication::font("QToolTip"));
}

ORVTipWnd::~ORVTipWnd() = default;

void ORVTipWnd::SetTip(const QString& text, bool resizeToText) {
    tiptext = text;
    if (resizeToText) {
        QFontMetrics metrics(font());
        // Text of 50 x 14 with margins 3 and 2 gives a window of 56 x 18.
        resize(metrics.horizontalAdvance(tiptext) + 2 * marginx, metrics.height() + 2 * marginy);
    }
    update();
}

void ORVTipWnd::SetTip(const char* text, bool resizeToText) {
    SetTip(QString::fromUtf8(text ? text : ""), resizeToText);
}

void ORVTipWnd::SetMargins(int horizontal, int vertical) {
    marginx = horizontal;
    marginy = vertical;
}

void ORVTipWnd::ShowTip(int x, int y) {
    move(x, y);
    show();
    raise();
}

void ORVTipWnd::HideTip() {
    hide();
}

void ORVTipWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::ToolTipBase));
    painter.setPen(colours.color(QPalette::ToolTipText));
    // drawRect with a one-pixel pen reaches one pixel past the given width and height, hence the
    // -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(font());
    QRect textArea = rect().adjusted(kTextX, kTextY, 0, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, tiptext);
}
