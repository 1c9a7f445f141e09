// DialogHeader: drawn with the palette's base colours so it follows the desktop's theme.
#include "DialogHeader.h"

#include "ImageList.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QWidget* CreateDialogHeader(const QString& text, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("header"));
    auto* outer = new QVBoxLayout(header);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* band = new QFrame(header);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    band->setForegroundRole(QPalette::Text);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(band);
    icon->setObjectName(QStringLiteral("headerIcon"));
    icon->setPixmap(ApplicationIcon().pixmap(32, 32));
    auto* title = new QLabel(text, band);
    title->setObjectName(QStringLiteral("headerText"));
    QFont font = title->font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.3);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 13 / 10);
    title->setFont(font);
    row->addWidget(icon);
    row->addWidget(title, 1);
    outer->addWidget(band);

    auto* line = new QFrame(header);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    return header;
}
