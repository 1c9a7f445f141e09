// ContentViews: makes the Browser, Text and Binary views for the frame.
#include "ContentViews.h"

#include "BinaryView.h"
#include "BrowserView.h"
#include "SpiderApp.h"
#include "TextView.h"

void RegisterContentViews() {
    CMainFrame::RegisterView(kViewBrowser, [](CMainFrame* frame) -> CChildView* {
        return new CBrowserView(frame, CSpiderApp::Instance());
    });
    CMainFrame::RegisterView(kViewText, [](CMainFrame*) -> CChildView* { return new CTextView; });
    CMainFrame::RegisterView(kViewBinary,
                             [](CMainFrame*) -> CChildView* { return new CBinEditView; });
}
