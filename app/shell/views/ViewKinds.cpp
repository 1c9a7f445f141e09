// ViewKinds: one factory per kind, kept for the run of the program.
#include "ViewKinds.h"

#include "BinaryView.h"
#include "BrowserView.h"
#include "ExplorerView.h"
#include "LinksView.h"
#include "TextView.h"

#include <QMap>

namespace {

QMap<int, ViewFactory>& Factories() {
    static QMap<int, ViewFactory> factories;
    return factories;
}

} // namespace

void RegisterView(int kind, ViewFactory factory) {
    Factories()[kind] = std::move(factory);
}

bool HasView(int kind) {
    return Factories().contains(kind);
}

CChildView* MakeView(int kind, ViewHost& host) {
    const auto factory = Factories().constFind(kind);
    return factory == Factories().constEnd() ? nullptr : factory.value()(host);
}

void RegisterViewKinds() {
    RegisterView(kViewExplorer,
                 [](ViewHost& host) -> CChildView* { return new CExplorerView(host); });
    RegisterView(kViewLinks, [](ViewHost& host) -> CChildView* { return new CLinksView(host); });
    RegisterView(kViewBrowser,
                 [](ViewHost& host) -> CChildView* { return new CBrowserView(host); });
    RegisterView(kViewText, [](ViewHost&) -> CChildView* { return new CTextView; });
    RegisterView(kViewBinary, [](ViewHost&) -> CChildView* { return new CBinEditView; });
}
