// CommandTable: a command's object name is "cmd" and its number, its data the number.
#include "CommandTable.h"

#include <QAction>
#include <QWidget>

CommandTable::CommandTable(QWidget* owner) : window(owner) {}

QAction* CommandTable::Make(int id, const QString& text, const QString& prompt,
                            std::function<void()> handler) {
    auto* action = new QAction(text, window);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setData(id);
    action->setStatusTip(prompt);
    action->setToolTip(QString(text).remove('&').remove(QStringLiteral("...")));
    if (handler) QObject::connect(action, &QAction::triggered, window, [handler] { handler(); });
    actions.insert(id, action);
    return action;
}

void CommandTable::Enable(int id, bool enabled) const {
    if (QAction* action = actions.value(id)) action->setEnabled(enabled);
}

void CommandTable::Check(int id, bool checked) const {
    if (QAction* action = actions.value(id)) action->setChecked(checked);
}

QIcon CommandTable::Icon(QStyle::StandardPixmap pixmap, const char* themeName) const {
    return QIcon::fromTheme(QString::fromLatin1(themeName), window->style()->standardIcon(pixmap));
}

void CommandTable::AddAllToWindow() const {
    for (QAction* action : actions)
        window->addAction(action);
}
