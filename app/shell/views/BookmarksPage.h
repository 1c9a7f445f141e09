// CBookmarksPage: the Bookmarks page: the project's bookmarks, opened in a Browser view.
#pragma once

#include <QTreeWidget>

class AppState;
class ViewHost;

class CBookmarksPage : public QTreeWidget {
    Q_OBJECT
public:
    explicit CBookmarksPage(ViewHost& host, QWidget* parent = nullptr);

    // The root "Bookmarks" and one row per bookmark of the project, in its order.
    void Rebuild();
    // Only the root stays.
    void Clear();
    // Opens a bookmark's URL in a Browser view; the root opens nothing.
    void OpenItem(QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ViewHost& host;
    AppState& app;
};
