// SiteScope: the engine's site choices in the text form the site dialogs show and edit.
#pragma once

#include "app/engine/access/SiteChoices.h"
#include "app/engine/model/WebSite.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

// A starting URL as the scope buttons describe it.
struct SiteURLParts {
    QString url;        // normalised: what the site is given
    QString serverroot; // scheme and server (with a port of its own): the whole site
    // The starting URL's directory; empty when that is the server itself.
    QString directoryroot;
    bool directoryisserver = true;
};

inline std::string_view ViewOf(const QByteArray& utf8) {
    return {utf8.constData(), static_cast<size_t>(utf8.size())};
}

inline bool ParsesAsWebURL(const QString& text) {
    return ParsesAsWebURL(ViewOf(text.toUtf8()));
}

inline bool IsProjectNameAllowed(const QString& name) {
    return IsProjectNameAllowed(ViewOf(name.toUtf8()));
}

// CheckSiteURL of the engine, for text typed into a dialog.
bool CheckSiteURL(const QString& text, SiteURLParts& parts);

// As CheckSiteURL for a URL being shown, but a bare "http://" or "https://"
// is described too: the whole of it is the server root.
bool DescribeSiteURL(const QString& text, SiteURLParts& parts);

QString EntireSiteLabel(const QString& serverroot);
QString DirectoryLabel(const QString& directoryroot);

inline NewSiteResult AddNewSite(Project* project, const QString& url, bool serverasroot,
                                FileTypeList* globaltypes, WebSite** made, QString& root) {
    std::string rootText;
    NewSiteResult result =
        AddNewSite(project, ViewOf(url.toUtf8()), serverasroot, globaltypes, made, rootText);
    root = QString::fromStdString(rootText);
    return result;
}
