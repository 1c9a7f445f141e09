// ORVTabCtrl: a tab control that owns one CDialogExt page per tab and places the pages itself.
#pragma once

#include "DialogExt.h"
#include "ORVMFCExport.h"

#include "core/List.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QTabBar;

// The pages lie on the page rectangle: the client area less the tab row
// (at the bottom by default) with the margins applied. Changing tabs moves
// the old page's control values into its data before hiding it.
class ORVMFC_API ORVTabCtrl : public QWidget {
    Q_OBJECT
public:
    explicit ORVTabCtrl(QWidget* parent = nullptr);
    // Destroys the pages.
    ~ORVTabCtrl() override;

    // Creates a plain CDialogExt page for the tab. False for a null label.
    bool AddTab(const char* label, unsigned templateId, bool visible = true, int imageIndex = -1);
    // Takes ownership of page: on failure (null label) it is destroyed.
    bool AddTab(const char* label, CDialogExt* page, unsigned templateId = 0, bool visible = true,
                int imageIndex = -1);

    void ShowTab(int index);
    // Saves the page's control values (UpdateData(true)) and hides it.
    void HideTab(int index);
    CDialogExt* GetCurrentTab() const;
    int GetCurrentIndex() const;
    // Switches tabs as a click on the tab would.
    void SetCurrentTab(int index);
    CDialogExt* GetPage(int index) const;
    int GetTabCount() const;
    bool SetTabText(int index, const char* text);

    // The tab images, once: a list of icons, or a strip of 16 px wide images
    // in which magenta (0xFF00FF) is transparent.
    bool InitImageList(const QList<QIcon>& images);
    bool InitImageList(const QPixmap& strip);

    // The themed-drawing switch: on, the style draws the tabs.
    void SetExtended(int on);
    // Non-zero when themed drawing applies; also settles the theme tab
    // position (0 top, 1 bottom, 2 left, 3 right).
    int IsExtendedTabTheamedXP();
    int GetThemeTabPosition() const { return themetabposition; }

    void GetDialogRect(QRect& rect) const;
    // Tab row at the bottom (default) or at the top.
    void SetTabsAtBottom(bool bottom);
    bool TabsAtBottom() const { return tabsatbottom; }
    // Added to the page rectangle's edges; default 4, -4, 4, -4.
    void SetMargins(int left, int right, int top, int bottom);

    // Background: a gradient when on (invalid colours: palette Button to
    // Light), otherwise the solid colour (invalid: palette Button).
    void SetGradient(bool on, const QColor& from = QColor(), const QColor& to = QColor());
    void SetSolidColour(const QColor& colour);
    bool HasGradient() const { return gradient; }

    int GetPreviousSelection() const { return previousselection; }
    QTabBar* GetTabBar() const { return tabbar; }
    int TabRowHeight() const;

signals:
    void tabChanged(int newIndex, int oldIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCurrentChanged(int index);
    void PlaceChildren();

    List pages;
    QTabBar* tabbar;
    QList<QIcon> images;
    bool imagesloaded = false;
    int marginleft = 4;
    int marginright = -4;
    int margintop = 4;
    int marginbottom = -4;
    bool tabsatbottom = true;
    int previousselection = -1;
    int shown = -1;
    int extended = 1;
    int themetabposition = 1;
    bool gradient = false;
    QColor solidcolour;
    QColor gradientfrom;
    QColor gradientto;
};
