// CBookmarksPage: the Bookmarks page: the project's bookmarks, opened in a Browser view.
#include "BookmarksPage.h"

#include "AppState.h"
#include "ConfigSettings.h"
#include "ImageList.h"
#include "ViewHost.h"
#include "app/engine/model/Project.h"
#include "inet/InetFile.h"

#include <QKeyEvent>

#include <mutex>

namespace {

// A bookmark's icon is its extension's file type's; a site's address is no different.
long BookmarkImage(const char* url, const FileTypeList& types) {
    String ext;
    if (!url || !InetFile::GetFilenameExt(url, ext) || ext.IsEmpty()) return kImageUnknownFile;
    std::lock_guard guard(types.lock);
    const long index = types.GetImageIndex(ext.GetString());
    return index < 0 ? kImageUnknownFile : index;
}

} // namespace

CBookmarksPage::CBookmarksPage(ViewHost& viewHost, QWidget* parent)
    : QTreeWidget(parent), host(viewHost), app(viewHost.App()) {
    setObjectName(QStringLiteral("BookmarkTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenItem(item); });
    Clear();
}

void CBookmarksPage::Clear() {
    clear();
    auto* root = new QTreeWidgetItem(this, {tr("Bookmarks")});
    root->setIcon(0, FileTypeImage(nullptr, kImageLink));
    setCurrentItem(root);
}

void CBookmarksPage::Rebuild() {
    Clear();
    QTreeWidgetItem* root = topLevelItem(0);
    if (const Project* project = app.project) {
        for (const Node* n = project->bookmarks.head; n; n = n->next) {
            const char* url = static_cast<const NamedNode*>(n)->GetName();
            if (!url) continue;
            auto* item = new QTreeWidgetItem(root, {QString::fromUtf8(url)});
            item->setIcon(0, FileTypeImage(&app.globaltypes, BookmarkImage(url, app.globaltypes)));
        }
    }
    root->setExpanded(true);
    setCurrentItem(root);
}

void CBookmarksPage::OpenItem(QTreeWidgetItem* item) {
    if (!item || !item->parent()) return;
    host.OpenView(kViewBrowser, item->text(0), false);
}

void CBookmarksPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        Rebuild();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
