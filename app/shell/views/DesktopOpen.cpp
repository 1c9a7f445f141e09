// DesktopOpen: association lookup through the freedesktop MIME lists, and detached starts.
#include "DesktopOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {

// The desktop's opener gets the address as one argument of its own, so
// blanks, quotes or shell characters in it can never become a command.
bool HandToDesktop(const QUrl& url) {
    if (!url.isValid()) return false;
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
    return QDesktopServices::openUrl(url);
}

DesktopOpen::LaunchHook& TheLaunchHook() {
    static DesktopOpen::LaunchHook hook;
    return hook;
}

QStringList EnvironmentDirs(const char* variable, const QString& fallback) {
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty()) value = fallback;
    return value.split(':', Qt::SkipEmptyParts);
}

QString ConfigHome() {
    const QString value = qEnvironmentVariable("XDG_CONFIG_HOME");
    return value.isEmpty() ? QDir::homePath() + "/.config" : value;
}

QString DataHome() {
    const QString value = qEnvironmentVariable("XDG_DATA_HOME");
    return value.isEmpty() ? QDir::homePath() + "/.local/share" : value;
}

// Every applications folder, most personal first.
QStringList ApplicationFolders() {
    QStringList folders{DataHome() + "/applications"};
    for (const QString& dir : EnvironmentDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders << dir + "/applications";
    return folders;
}

// The value of key in group of a desktop-style file: "[group]" lines and "key=value" lines.
QString IniValue(const QString& path, const QString& group, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inGroup = line == '[' + group + ']';
            continue;
        }
        if (!inGroup) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == key) return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The desktop entry the user or the system chose for a MIME type.
QString DefaultDesktopEntry(const QString& mime) {
    QStringList lists{ConfigHome() + "/mimeapps.list"};
    for (const QString& dir : EnvironmentDirs("XDG_CONFIG_DIRS", "/etc/xdg"))
        lists << dir + "/mimeapps.list";
    for (const QString& folder : ApplicationFolders())
        lists << folder + "/mimeapps.list" << folder + "/defaults.list";
    for (const QString& list : lists) {
        const QString entries = IniValue(list, QStringLiteral("Default Applications"), mime);
        for (const QString& entry : entries.split(';', Qt::SkipEmptyParts)) {
            for (const QString& folder : ApplicationFolders()) {
                const QString path = folder + '/' + entry.trimmed();
                if (QFileInfo::exists(path)) return path;
            }
        }
    }
    return {};
}

// A desktop entry's Exec line as a command template: file and URL codes become "%1", the
// others go, "%%" stays a percent sign.
QString CommandOfEntry(const QString& entry) {
    const QString exec = IniValue(entry, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
    QString command;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%' || i + 1 >= exec.size()) {
            command += exec[i];
            continue;
        }
        const QChar code = exec[++i];
        if (code == '%')
            command += QStringLiteral("%%");
        else if (QStringLiteral("fFuU").contains(code))
            command += QStringLiteral("%1");
    }
    return command.trimmed();
}

QString CommandForMime(const QString& mime) {
    const QString entry = DefaultDesktopEntry(mime);
    return entry.isEmpty() ? QString() : CommandOfEntry(entry);
}

} // namespace

namespace DesktopOpen {

void SetLaunchHook(LaunchHook hook) {
    TheLaunchHook() = std::move(hook);
}

bool Start(const Launch& launch) {
    if (TheLaunchHook()) return TheLaunchHook()(launch);
    if (launch.program.isEmpty()) return OpenInDefaultBrowser(launch.desktopTarget);
    return QProcess::startDetached(launch.program, launch.arguments);
}

bool OpenInDefaultBrowser(const QString& urlOrPath) {
    if (urlOrPath.isEmpty()) return false;
    if (QFileInfo::exists(urlOrPath)) return HandToDesktop(QUrl::fromLocalFile(urlOrPath));
    return HandToDesktop(QUrl::fromUserInput(urlOrPath));
}

bool OpenFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    return HandToDesktop(QUrl::fromLocalFile(folder));
}

QString AssociatedCommand(const QString& extension) {
    if (extension.isEmpty()) return {};
    QMimeDatabase types;
    const QMimeType mime =
        types.mimeTypeForFile(QStringLiteral("file") + extension, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault()) return {};
    QString command = CommandForMime(mime.name());
    for (qsizetype i = 0; command.isEmpty() && i < mime.aliases().size(); ++i)
        command = CommandForMime(mime.aliases()[i]);
    return command;
}

QString TextEditorCommand() {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const QString editor = qEnvironmentVariable(variable).trimmed();
        if (!editor.isEmpty()) return editor.contains('%') ? editor : editor + " %1";
    }
    const QString desktop = CommandForMime(QStringLiteral("text/plain"));
    if (!desktop.isEmpty()) return desktop;
    for (const char* editor : {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed",
                               "pluma", "featherpad", "leafpad"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!found.isEmpty()) return '"' + found + "\" %1";
    }
    return {};
}

bool IsRunnable(const QString& path) {
    static const QStringList kRunnable{QStringLiteral("application/x-executable"),
                                       QStringLiteral("application/x-sharedlib"),
                                       QStringLiteral("application/x-shellscript"),
                                       QStringLiteral("application/x-desktop"),
                                       QStringLiteral("application/x-msdownload"),
                                       QStringLiteral("application/x-ms-dos-executable"),
                                       QStringLiteral("application/x-pie-executable"),
                                       QStringLiteral("text/x-python"),
                                       QStringLiteral("text/x-python3"),
                                       QStringLiteral("application/x-perl"),
                                       QStringLiteral("application/x-ruby"),
                                       QStringLiteral("application/x-msi"),
                                       QStringLiteral("application/vnd.appimage"),
                                       QStringLiteral("application/x-bat")};
    static const QStringList kRunnableSuffixes{
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"),
        QStringLiteral("exe"),     QStringLiteral("com"), QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("msi"), QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("run"), QStringLiteral("appimage"),
        QStringLiteral("vbs"),     QStringLiteral("ps1"), QStringLiteral("jar")};
    const QFileInfo info(path);
    if (kRunnableSuffixes.contains(info.suffix().toLower())) return true;
    if (info.isFile() && info.isExecutable()) return true;
    QMimeDatabase types;
    const QMimeType mime = types.mimeTypeForFile(path);
    for (const QString& runnable : kRunnable)
        if (mime.inherits(runnable)) return true;
    return false;
}

Launch Expand(const QString& commandTemplate, const QString& target) {
    QStringList words = QProcess::splitCommand(commandTemplate);
    Launch launch;
    if (words.isEmpty()) return launch;
    if (!commandTemplate.contains('%')) words << QStringLiteral("%1");
    // A literal percent sign is kept apart first, so that a target holding "%%" stays as it is.
    const QChar kept(0x1);
    for (QString& word : words) {
        word.replace(QStringLiteral("%%"), QString(kept));
        word.replace(QStringLiteral("%1"), target);
        word.replace(kept, QChar('%'));
    }
    launch.program = words.takeFirst();
    launch.arguments = words;
    return launch;
}

} // namespace DesktopOpen
