// ControlBackground: one fill for every control with a configurable background.
#include "ControlBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

void PaintControlBackground(QPainter& painter, const QRect& area, const QPalette& colours,
                            bool gradient, const QColor& from, const QColor& to,
                            const QColor& solid) {
    if (gradient) {
        QLinearGradient fill(area.left(), 0, area.right() + 1, 0);
        fill.setColorAt(0, from.isValid() ? from : colours.color(QPalette::Button));
        fill.setColorAt(1, to.isValid() ? to : colours.color(QPalette::Light));
        painter.fillRect(area, fill);
    } else {
        painter.fillRect(area, solid.isValid() ? solid : colours.color(QPalette::Button));
    }
}
