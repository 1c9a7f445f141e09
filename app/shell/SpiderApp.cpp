// CSpiderApp: start-up and shutdown in a fixed order, settings, recent projects and desktop
// hand-offs.
#include "SpiderApp.h"

#include "FindThread.h"
#include "MainFrame.h"
#include "ShellMessage.h"
#include "app/engine/access/SiteEdits.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/run/ProjectRunner.h"
#include "app/engine/run/SiteThread.h"
#include "app/persist/FileTypesFile.h"
#include "app/persist/KeyringPasswordStore.h"
#include "app/persist/UserPlaces.h"
#include "app/server/InternalServer.h"
#include "views/ViewKinds.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace {

CSpiderApp* current = nullptr;

} // namespace

CSpiderApp::CSpiderApp() {
    current = this;
}

CSpiderApp::~CSpiderApp() {
    DeleteProject();
    if (server) server->Stop();
    WebSite::SetApplicationFileTypes(nullptr);
    if (current == this) current = nullptr;
}

CSpiderApp* CSpiderApp::Instance() {
    return current;
}

QSettings UserSettings() {
    return QSettings(QString::fromLatin1(kSettingsOrganization),
                     QString::fromLatin1(kSettingsApplication));
}

QString CSpiderApp::UserFileTypesPath() {
    return QString::fromStdString(::UserFileTypesPath());
}

bool CSpiderApp::LoadFileTypes() {
    filetypespath = UserFileTypesPath();
    if (!LoadApplicationFileTypes(globaltypes, filetypespath.toUtf8().constData(),
                                  installpath.toUtf8().constData()))
        return false;
    WebSite::SetApplicationFileTypes(&globaltypes);
    return true;
}

bool CSpiderApp::StartServer() {
    server = std::make_unique<InternalServer>();
    server->SetPort(serverport);
    server->SetDocRoot((installpath + "/doc").toStdString());
    server->SetContentTypes([this](std::string_view ext) { return globaltypes.MimeOf(ext); });
    if (server->Start() != 0) {
        server.reset();
        return false;
    }
    serverport = server->GetPort();
    return true;
}

bool CSpiderApp::Startup(const QStringList& arguments, bool show) {
    QSettings store = UserSettings();
    int size = store.beginReadArray(QStringLiteral("Recent File List"));
    for (int i = 0; i < size && i < kRecentCount; ++i) {
        store.setArrayIndex(i);
        QString path = store.value(QStringLiteral("File")).toString();
        if (!path.isEmpty()) recent << path;
    }
    store.endArray();
    settings.Read(store);

    installpath = QString::fromStdString(DataDirectory());
    projectdir = store
                     .value(QStringLiteral("Config/ProjectDir"),
                            QString::fromStdString(DefaultProjectDirectory()))
                     .toString();

    // Without file types no page would be read as a page: a broken installation says so.
    if (!LoadFileTypes()) {
        ShellMessageBox(nullptr,
                        QString::fromStdString(NoFileTypesMessage(
                            filetypespath.toUtf8().constData(), installpath.toUtf8().constData())),
                        QMessageBox::Critical);
        return false;
    }
    keyring = std::make_unique<KeyringPasswordStore>();
    SetPasswordStore(keyring.get());

    RegisterViewKinds();
    frame = new CMainFrame(this);
    if (!StartServer()) {
        delete frame;
        frame = nullptr;
        return false;
    }
    if (show) {
        frame->showMaximized();
        QCoreApplication::processEvents();
    }
    frame->OpenView(kViewBrowser, QString(), false);
    for (const QString& argument : arguments) {
        if (argument.startsWith('-')) continue;
        frame->OpenProjectFile(QFileInfo(argument).absoluteFilePath());
        break;
    }
    return true;
}

int CSpiderApp::Shutdown() {
    QSettings store = UserSettings();
    settings.Write(store);
    store.setValue(QStringLiteral("Config/ProjectDir"), projectdir);
    store.beginWriteArray(QStringLiteral("Recent File List"), static_cast<int>(recent.size()));
    for (int i = 0; i < recent.size(); ++i) {
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("File"), recent[i]);
    }
    store.endArray();
    store.sync();

    SaveApplicationFileTypes(globaltypes, filetypespath.toUtf8().constData());

    DeleteProject();
    modified = false;
    if (server) {
        server->Stop();
        server.reset();
    }
    delete frame;
    frame = nullptr;
    SetPasswordStore(nullptr);
    return 0;
}

void CSpiderApp::DeleteProject() {
    if (!project) return;
    Project* old = project;
    project = nullptr;
    // A search reads the sites until it has ended.
    CFindThread::StopAll();
    runner.reset();
    // Nothing of the old project is served while it is taken down.
    ServeOpenProject();
    auto inUse = [] {
        return CWebSiteThread::LiveCount() > 0 || SiteEdits::DownloadsInFlight() > 0;
    };
    if (!old->IsIdle() || inUse()) {
        // A worker may be inside a call to the window right now; it must be
        // answered, and every thread and download must be gone, before its sites are freed.
        old->PauseAll();
        old->StopAll();
        while (inUse()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    old->observer = nullptr;
    delete old;
}

void CSpiderApp::ServeOpenProject() {
    if (!server) return;
    if (!project) {
        server->ClearProject();
        return;
    }
    const String root = project->LocalRoot();
    server->SetProject(root.GetString() ? root.GetString() : "", project->allowdirlistings,
                       project->SiteFolders());
}

void CSpiderApp::SetProject(Project* replacement) {
    if (replacement == project) return;
    DeleteProject();
    project = replacement;
    ServeOpenProject();
}

void CSpiderApp::AddToRecentProjects(const QString& path) {
    if (path.isEmpty()) return;
    QString absolute = QFileInfo(path).absoluteFilePath();
    for (qsizetype i = recent.size() - 1; i >= 0; --i)
        if (recent[i].compare(absolute, Qt::CaseSensitive) == 0) recent.removeAt(i);
    recent.prepend(absolute);
    while (recent.size() > kRecentCount)
        recent.removeLast();
}

QString CSpiderApp::RecentProject(int index) const {
    return index >= 0 && index < recent.size() ? recent[index] : QString();
}

QString CSpiderApp::HomePageUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/linkmoordefault/doc/%2")
        .arg(serverport)
        .arg(QStringLiteral("LinkmoorSpiderHome.htm"));
}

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

} // namespace

bool CSpiderApp::OpenInDefaultBrowser(const QString& urlOrPath) {
    if (urlOrPath.isEmpty()) return false;
    if (QFileInfo::exists(urlOrPath)) return HandToDesktop(QUrl::fromLocalFile(urlOrPath));
    return HandToDesktop(QUrl::fromUserInput(urlOrPath));
}

bool CSpiderApp::OpenFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    return HandToDesktop(QUrl::fromLocalFile(folder));
}
