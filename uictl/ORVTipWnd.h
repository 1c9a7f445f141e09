// ORVTipWnd: the small popup that shows the whole text of a list cell too narrow for it.
#pragma once

#include "ORVMFCExport.h"

#include <QString>
#include <QWidget>

// A frameless tool-tip-coloured window that never takes the focus or the
// mouse, so the list under it keeps receiving the pointer's moves.
class ORVMFC_API ORVTipWnd : public QWidget {
    Q_OBJECT
public:
    explicit ORVTipWnd(QWidget* parent = nullptr);
    ~ORVTipWnd() override;

    // With resize the window takes the size of the text plus twice the margins.
    void SetTip(const QString& text, bool resize);
    void SetTip(const char* text, bool resize);
    QString GetTip() const { return tiptext; }
    void SetMargins(int horizontal, int vertical);

    // x and y are global coordinates.
    void ShowTip(int x, int y);
    void HideTip();

    // Where the text is painted inside the window.
    static constexpr int kTextX = 2;
    static constexpr int kTextY = 1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString tiptext;
    int marginx = 0;
    int marginy = 0;
};
