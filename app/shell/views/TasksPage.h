// CTasksPage: the Tasks page: the common project commands, grouped, one click each.
#pragma once

#include <QTreeWidget>

class AppState;
class ViewHost;

class CTasksPage : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTasksPage(ViewHost& host, QWidget* parent = nullptr);

    // The rows for the project as it is now; disabled while it runs.
    void Rebuild();
    // Only whether the rows may be used.
    void UpdateEnabled();
    // The command a row posts to the frame; 0 for a group heading.
    static int CommandOf(const QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidgetItem* AddGroup(const QString& title);
    void AddRow(QTreeWidgetItem* group, const QString& text, int command, const QIcon& icon);
    void Post(QTreeWidgetItem* item);

    ViewHost& host;
    AppState& app;
};
