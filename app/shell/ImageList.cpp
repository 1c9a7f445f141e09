// ImageList: fixed images from the desktop's icon theme with style fallbacks; type icons by name.
#include "ImageList.h"

#include "app/engine/model/FileType.h"
#include "inet/InetFile.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <cstring>
#include <mutex>

// The resources live in a static library, so nothing pulls them in unless asked.
static void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace {

struct FixedImageSource {
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

// Icon names every freedesktop icon theme provides.
constexpr FixedImageSource kFixedSources[FileTypeList::kFixedImages] = {
    {"folder", QStyle::SP_DirClosedIcon},
    {"folder-open", QStyle::SP_DirOpenIcon},
    {"text-x-generic", QStyle::SP_FileIcon},
    {"emblem-downloads", QStyle::SP_ArrowDown},
    {"dialog-error", QStyle::SP_MessageBoxCritical},
    {"emblem-default", QStyle::SP_DialogApplyButton},
    {"applications-internet", QStyle::SP_DriveNetIcon},
    {"text-html", QStyle::SP_FileIcon},
    {"emblem-symbolic-link", QStyle::SP_FileLinkIcon},
    {nullptr, QStyle::SP_DesktopIcon}, // the project: the program's own icon
    {"network-server", QStyle::SP_DriveNetIcon},
    {"network-workgroup", QStyle::SP_DirLinkIcon},
};

QIcon StyleIcon(QStyle::StandardPixmap pixmap) {
    QStyle* style = QApplication::style();
    return style ? style->standardIcon(pixmap) : QIcon();
}

QIcon FixedIcon(long index) {
    const FixedImageSource& source = kFixedSources[index];
    if (!source.themeName) {
        QIcon own = ApplicationIcon();
        return own.isNull() ? StyleIcon(source.fallback) : own;
    }
    return QIcon::fromTheme(QString::fromLatin1(source.themeName), StyleIcon(source.fallback));
}

} // namespace

QIcon ApplicationIcon() {
    InitShellResources();
    return QIcon(QStringLiteral(":/linkmoor/linkmoor.svg"));
}

QIcon FileTypeImage(const FileTypeList* types, long index) {
    if (index >= 0 && index < FileTypeList::kFixedImages) return FixedIcon(index);
    QString iconName;
    if (types) {
        std::lock_guard guard(types->lock);
        for (const Node* n = types->head; n; n = n->next) {
            const auto* type = static_cast<const FileType*>(n);
            if (type->imageindex != index) continue;
            if (!type->iconname.IsEmpty()) iconName = QString::fromUtf8(type->iconname.GetString());
            break;
        }
    }
    if (iconName.isEmpty()) return FixedIcon(kImageUnknownFile);
    return QIcon::fromTheme(iconName, FixedIcon(kImageUnknownFile));
}

QIcon MarkedFileImage(const FileTypeList* types, long index, long mark) {
    QIcon icon = FileTypeImage(types, index);
    if (mark != kImageError && mark != kImageNotDownloaded) return icon;
    constexpr int kSize = 16;
    QPixmap base = icon.pixmap(kSize, kSize);
    if (base.isNull()) return icon;
    QPainter painter(&base);
    painter.drawPixmap(0, kSize / 2, FileTypeImage(nullptr, mark).pixmap(kSize / 2, kSize / 2));
    painter.end();
    return QIcon(base);
}

int URLIconIndex(const char* url, const FileTypeList* types) {
    String ext;
    if (!url || !InetFile::GetFilenameExt(url, ext) || ext.IsEmpty()) return kImageUnknownFile;
    long index = types ? types->GetImageIndex(ext.GetString()) : -1;
    if (index != -1) return static_cast<int>(index);
    // The extension is lower case already.
    const char* text = ext.GetString();
    if (std::strcmp(text, ".com") == 0 || std::strcmp(text, ".net") == 0 ||
        std::strcmp(text, ".org") == 0)
        return kImageWebSite;
    return kImageUnknownFile;
}
