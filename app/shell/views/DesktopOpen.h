// DesktopOpen: how a file leaves the program for another one: the desktop's associations, the
// text editor, and starting a program without a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A program started with its arguments, or an address handed to the desktop's opener.
struct Launch {
    QString program; // empty when desktopTarget is handed to the desktop
    QStringList arguments;
    QString desktopTarget;
};

namespace DesktopOpen {

// With a hook installed nothing is started: the hook gets what would have been and answers
// whether it started. Null removes it.
using LaunchHook = std::function<bool(const Launch& launch)>;
void SetLaunchHook(LaunchHook hook);

// Starts the program detached, never through a shell, or hands the target to the desktop.
bool Start(const Launch& launch);

// Hands the address (or a local file) to the desktop's browser as one argument, never through a
// shell; false when nothing could take it.
bool OpenInDefaultBrowser(const QString& urlOrPath);
// Asks the desktop's file manager to show a folder.
bool OpenFolder(const QString& folder);

// The command the desktop opens files of extension (".pdf") with, from the default application
// of its MIME type; the desktop entry's field codes for files become "%1". Empty for none.
QString AssociatedCommand(const QString& extension);

// The user's text editor: $VISUAL, else $EDITOR, else the desktop's editor of plain text,
// else a common graphical editor found on the PATH; with "%1" where the file goes. Empty for
// none.
QString TextEditorCommand();

// Files that run code when opened: executables, scripts, desktop entries.
bool IsRunnable(const QString& path);

// Splits a command template into program and arguments without a shell. Without any "%" a
// "%1" argument is added; every "%1" becomes target, which so stays one argument. Empty program
// when the template is empty.
Launch Expand(const QString& commandTemplate, const QString& target);

} // namespace DesktopOpen
