// ORVReBar: the band bar of the main window: tool bars and other bars, each a band with a gripper.
#pragma once

#include "ORVMFCExport.h"

#include <QColor>
#include <QList>
#include <QToolBar>

class QAction;

// A movable tool bar (so the main window docks it and saves its place)
// whose items are bands: a painted gripper, an optional label and the
// band's widget. Bands are shown and hidden by index.
class ORVMFC_API ORVReBar : public QToolBar {
    Q_OBJECT
public:
    explicit ORVReBar(QWidget* parent = nullptr);
    explicit ORVReBar(const QString& title, QWidget* parent = nullptr);
    ~ORVReBar() override;

    // Puts widget in a new band at the end; returns the band's index, or -1
    // for a null widget. The bar takes the widget over.
    int AddBand(QWidget* widget, const QString& label = QString());
    int GetBandCount() const { return static_cast<int>(bands.size()); }
    QWidget* GetBandWidget(int index) const;
    bool ShowBand(int index, bool show);
    bool IsBandVisible(int index) const;

    // The background is the style's unless one of these is on; the gradient
    // wins. Invalid colours mean the palette's Button (and Light).
    void SetSolidBackground(bool on, const QColor& colour = QColor());
    void SetGradient(bool on, const QColor& from = QColor(), const QColor& to = QColor());
    bool HasSolidBackground() const { return solid; }
    bool HasGradient() const { return gradient; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Band {
        QWidget* frame;
        QWidget* widget;
        QAction* action;
    };

    QList<Band> bands;
    bool solid = false;
    QColor solidcolour;
    bool gradient = false;
    QColor gradientfrom;
    QColor gradientto;
};
