// SiteScope: the mode and scope tables and the starting URL check, apart from any widget.
#include "SiteScope.h"

#include "app/engine/Project.h"
#include "app/engine/WebSite.h"
#include "inet/InetFile.h"

const char* const kProjectNameMessage =
    "Project Names can not include any of the following characters:\n\\ / : * ? \" < > |";

int SpideringModeOf(bool downloadfiles, bool localizefiles) {
    if (downloadfiles && localizefiles) return kModeLocalize;
    if (downloadfiles) return kModeDownload;
    return kModeSpider;
}

void SpideringModeFlags(int mode, bool& downloadfiles, bool& localizefiles) {
    downloadfiles = mode == kModeLocalize || mode == kModeDownload;
    localizefiles = mode == kModeLocalize;
}

int ScopeChoiceOf(bool serverasroot, long maxlinklevel, long& levels) {
    if (serverasroot) return kScopeEntireSite;
    if (maxlinklevel == -1) return kScopeDirectory;
    if (maxlinklevel == 0) return kScopeStartPage;
    levels = maxlinklevel;
    return kScopeLevels;
}

void ScopeSettings(int scope, long levels, bool& serverasroot, long& maxlinklevel) {
    serverasroot = scope == kScopeEntireSite;
    switch (scope) {
    case kScopeLevels:
        maxlinklevel = levels < kMinLevels ? kMinLevels : levels > kMaxLevels ? kMaxLevels : levels;
        break;
    case kScopeStartPage:
        maxlinklevel = 0;
        break;
    default:
        maxlinklevel = -1;
        break;
    }
}

namespace {

// The scheme prefix of a bare "http://" or "https://", empty for anything else.
QString BareWebPrefix(const QString& text) {
    for (const char* prefix : {"http://", "https://"}) {
        const QString scheme = QString::fromLatin1(prefix);
        if (!text.startsWith(scheme, Qt::CaseInsensitive)) continue;
        const QString rest = text.mid(scheme.size());
        if (rest.isEmpty() || rest.startsWith(u'/') || rest.startsWith(u'?') ||
            rest.startsWith(u'#'))
            return text.left(scheme.size());
    }
    return QString();
}

} // namespace

bool ParsesAsWebURL(const QString& text) {
    unsigned long service = InetFile::kServiceUnknown;
    String server;
    String object;
    unsigned short port = 0;
    const QByteArray utf8 = text.toUtf8();
    if (InetFile::ParseURL(utf8.constData(), service, server, object, port))
        return service == InetFile::kServiceHttp || service == InetFile::kServiceHttps;
    return !BareWebPrefix(text).isEmpty();
}

bool CheckSiteURL(const QString& text, SiteURLParts& parts) {
    QString trimmed = text;
    if (trimmed.endsWith(u'/')) trimmed.chop(1);
    if (!ParsesAsWebURL(trimmed)) return false;
    const QByteArray utf8 = trimmed.toUtf8();
    String url;
    String directory;
    if (!WebSite::NormalizeSiteURL(utf8.constData(), false, url, directory)) return false;
    // The same URL with the server as its root gives the scheme and server
    // exactly as the site would be named for "Entire Web Site".
    String unusedUrl;
    String server;
    if (!WebSite::NormalizeSiteURL(utf8.constData(), true, unusedUrl, server)) return false;
    parts.url = QString::fromUtf8(url.GetString());
    parts.serverroot = QString::fromUtf8(server.GetString());
    parts.directoryroot = QString::fromUtf8(directory.GetString());
    parts.directoryisserver = parts.directoryroot == parts.serverroot;
    if (parts.directoryisserver) parts.directoryroot.clear();
    return true;
}

bool DescribeSiteURL(const QString& text, SiteURLParts& parts) {
    if (CheckSiteURL(text, parts)) return true;
    const QString prefix = BareWebPrefix(text);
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

bool IsProjectNameAllowed(const QString& name) {
    for (QChar c : name) {
        switch (c.unicode()) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

NewSiteResult AddNewSite(Project* project, const QString& url, bool serverasroot,
                         FileTypeList* globaltypes, WebSite** made, QString& root) {
    if (made) *made = nullptr;
    const QByteArray text = url.toUtf8();
    String normal;
    String siteRoot;
    if (!project || !WebSite::NormalizeSiteURL(text.constData(), serverasroot, normal, siteRoot))
        return NewSiteResult::InvalidUrl;
    root = QString::fromUtf8(siteRoot.GetString());
    if (project->FindWebSite(siteRoot.GetString(), true)) return NewSiteResult::Duplicate;
    auto* site = new WebSite(project, text.constData(), serverasroot);
    if (project->templatesite)
        site->CopySettings(*project->templatesite);
    else
        site->globalfiletypes = globaltypes;
    project->AddWebSite(site);
    if (made) *made = site;
    return NewSiteResult::Added;
}
