// CommandTable: the window's commands by number: each made once by its command file, with its
// text, prompt and handler, then put into menus and bars and kept up to date by number.
#pragma once

#include <QIcon>
#include <QMap>
#include <QString>
#include <QStyle>

#include <functional>

class QAction;
class QWidget;

class CommandTable {
public:
    explicit CommandTable(QWidget* window);

    // The command id, shown as text, with prompt in the status bar; handler runs when it is
    // triggered and belongs to the window.
    QAction* Make(int id, const QString& text, const QString& prompt,
                  std::function<void()> handler = {});
    // Null for a number no command has.
    QAction* Action(int id) const { return actions.value(id); }
    QAction* operator[](int id) const { return actions.value(id); }
    void Enable(int id, bool enabled) const;
    void Check(int id, bool checked) const;
    // The desktop theme's icon of themeName, else the window style's own.
    QIcon Icon(QStyle::StandardPixmap pixmap, const char* themeName) const;
    // Every command on the window, so its shortcut works wherever the focus is.
    void AddAllToWindow() const;

private:
    QWidget* window;
    QMap<int, QAction*> actions;
};
