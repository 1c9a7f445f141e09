// ViewKinds: the kinds of view the frame can open.
#include "ViewKinds.h"

#include "BinaryView.h"
#include "BrowserView.h"
#include "ExplorerView.h"
#include "LinksView.h"
#include "SpiderApp.h"
#include "TextView.h"

void RegisterViewKinds() {
    CMainFrame::RegisterView(
        kViewExplorer, [](CMainFrame* frame) -> CChildView* { return new CExplorerView(frame); });
    CMainFrame::RegisterView(
        kViewLinks, [](CMainFrame* frame) -> CChildView* { return new CLinksView(frame); });
    CMainFrame::RegisterView(kViewBrowser, [](CMainFrame* frame) -> CChildView* {
        return new CBrowserView(frame, CSpiderApp::Instance());
    });
    CMainFrame::RegisterView(kViewText, [](CMainFrame*) -> CChildView* { return new CTextView; });
    CMainFrame::RegisterView(kViewBinary,
                             [](CMainFrame*) -> CChildView* { return new CBinEditView; });
}
