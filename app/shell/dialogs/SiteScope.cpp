// SiteScope: the starting URL check and scope labels in the dialogs' text.
#include "SiteScope.h"

bool CheckSiteURL(const QString& text, SiteURLParts& parts) {
    SiteURLText checked;
    if (!CheckSiteURL(ViewOf(text.toUtf8()), checked)) return false;
    parts.url = QString::fromStdString(checked.url);
    parts.serverroot = QString::fromStdString(checked.serverroot);
    parts.directoryroot = QString::fromStdString(checked.directoryroot);
    parts.directoryisserver = checked.directoryisserver;
    return true;
}

bool DescribeSiteURL(const QString& text, SiteURLParts& parts) {
    if (CheckSiteURL(text, parts)) return true;
    const QString prefix = QString::fromStdString(BareWebPrefix(ViewOf(text.toUtf8())));
    if (prefix.isEmpty()) return false;
    parts.url = text;
    parts.serverroot = prefix;
    parts.directoryroot.clear();
    parts.directoryisserver = true;
    return true;
}

QString EntireSiteLabel(const QString& serverroot) {
    QString label = QStringLiteral("Entire Web Site: ");
    label += serverroot;
    return label;
}

QString DirectoryLabel(const QString& directoryroot) {
    QString label = QStringLiteral("The Directory: ");
    label += directoryroot;
    return label;
}
