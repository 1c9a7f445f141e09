// CLeaveWatcher: notices when the user leaves a field for another control of the same window.
#pragma once

#include <QObject>
#include <QSet>

#include <functional>

class QWidget;

// Fields are checked when they are left, as the user moves on; opening a
// drop-down, switching windows or ending the edit with Escape is not leaving.
// A field and its inner editor (a combo box's line edit) count as one.
// Destroying a focused field makes it lose the focus while its owner is half
// gone, so the owner deletes its watchers first thing in its destructor.
class CLeaveWatcher : public QObject {
    Q_OBJECT
public:
    CLeaveWatcher(QWidget* field, std::function<void()> onLeave);

    // Another widget belonging to the same field.
    void Watch(QWidget* part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<QObject*> parts;
    std::function<void()> leave;
    bool escaped = false;
};
