// CLeaveWatcher: focus-out filtering for the fields checked when left.
#include "LeaveWatcher.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

CLeaveWatcher::CLeaveWatcher(QWidget* field, std::function<void()> onLeave)
    : QObject(field), leave(std::move(onLeave)) {
    Watch(field);
}

void CLeaveWatcher::Watch(QWidget* part) {
    if (!part || parts.contains(part)) return;
    parts.insert(part);
    part->installEventFilter(this);
}

bool CLeaveWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escaped = true;
        break;
    case QEvent::FocusIn:
        escaped = false;
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
        if (escaped) {
            escaped = false;
            break;
        }
        // Focus moving between the parts of one field does not leave it.
        if (QWidget* now = QApplication::focusWidget();
            now && now != watched && parts.contains(now))
            break;
        if (leave) leave();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
