// What the desktop knows of an extension: the shared MIME database and the XDG default
// applications.
#include "app/engine/model/FileType.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace {

// Reads "key=value" lines of one [section] of a desktop-style file.
QString IniValue(const QString& path, const QString& section, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inSection = line == '[' + section + ']';
            continue;
        }
        if (!inSection) continue;
        int equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == key) return line.mid(equals + 1).trimmed();
    }
    return {};
}

QStringList ApplicationDirs() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// The default application's desktop file id, searched the way the XDG
// specification orders mimeapps.list, defaults.list and the mimeinfo cache.
QString DefaultDesktopId(const QString& mime) {
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ConfigLocation))
        lists << dir + "/mimeapps.list";
    for (const QString& dir : ApplicationDirs())
        lists << dir + "/mimeapps.list" << dir + "/defaults.list";
    for (const QString& list : lists) {
        QString ids = IniValue(list, "Default Applications", mime);
        if (ids.isEmpty()) ids = IniValue(list, "MIME Cache", mime);
        for (const QString& id : ids.split(';', Qt::SkipEmptyParts)) {
            if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id).isEmpty())
                return id;
        }
    }
    for (const QString& dir : ApplicationDirs()) {
        QString ids = IniValue(dir + "/mimeinfo.cache", "MIME Cache", mime);
        QString first = ids.section(';', 0, 0);
        if (!first.isEmpty()) return first;
    }
    return {};
}

} // namespace

bool GetSystemTypeInfo(const char* ext, SystemTypeInfo& info) {
    if (!ext || !*ext) return false;
    QString suffix = QString::fromUtf8(ext);
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    if (suffix.isEmpty()) return false;
    QMimeDatabase db;
    // As for an ordinary file of that extension, without touching the disk.
    QMimeType mime = db.mimeTypeForFile("file." + suffix, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault()) return false;

    info.typeName = mime.comment().toUtf8().constData();
    info.iconName = mime.iconName().toUtf8().constData();
    QString id = DefaultDesktopId(mime.name());
    if (!id.isEmpty()) {
        QString desktop = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
        info.openCommand = IniValue(desktop, "Desktop Entry", "Exec").toUtf8().constData();
    }
    return true;
}
