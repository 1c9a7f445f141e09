// ControlBackground: the solid or gradient background the band bar, tab control and grid share.
#pragma once

#include <QColor>

class QPainter;
class QPalette;
class QRect;

// Fills area with a left-to-right gradient between from and to (button face
// to button highlight where unset) when gradient is on, else with solid
// (button face where unset). Colours default to the palette, so dark themes
// get dark backgrounds.
void PaintControlBackground(QPainter& painter, const QRect& area, const QPalette& colours,
                            bool gradient, const QColor& from, const QColor& to,
                            const QColor& solid = QColor());
