// CSpiderApp: the one object of the desktop program's run; owns the project, settings and file
// types.
#pragma once

#include "ConfigSettings.h"
#include "LinkmoorVersion.h"
#include "app/engine/model/FileType.h"
#include "app/engine/run/ProjectRunner.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class InternalServer;
class KeyringPasswordStore;
class Project;

class CSpiderApp {
public:
    static constexpr int kRecentCount = 4;

    CSpiderApp();
    CSpiderApp(const CSpiderApp&) = delete;
    CSpiderApp& operator=(const CSpiderApp&) = delete;
    ~CSpiderApp();

    // The application in progress; null outside a run.
    static CSpiderApp* Instance();

    // Brings the program up; false ends it at once (after saying why, when no
    // file types list can be found). arguments are the
    // command line without the program name: a project file opens after the
    // window is shown. With show false the window stays hidden (tests).
    bool Startup(const QStringList& arguments, bool show = true);
    // Writes the settings and file types back and takes everything down.
    int Shutdown();

    CMainFrame* Frame() const { return frame; }

    // ---- The open project ----
    Project* project = nullptr;
    // Runs the open project; made with it, gone before it.
    std::unique_ptr<ProjectRunner> runner;
    bool modified = false;
    // Deletes the open project once every one of its site threads has ended;
    // events are handled meanwhile so a thread waiting on the window can end.
    void DeleteProject();
    void SetProject(Project* replacement);
    // Points the internal server at the open project's local copies, its sites' folders, or at
    // none; made again at every refresh, as sites come and go.
    void ServeOpenProject();

    // ---- Settings and places ----
    ConfigSettings settings;
    QString version = QStringLiteral(LINKMOOR_VERSION);
    QString installpath; // the data folder: file types, documents, blank scripts
    QString projectdir;
    FileTypeList globaltypes;
    QString filetypespath; // the user's copy, written at exit
    unsigned short serverport = 800;

    // The user's recent project files, newest first.
    void AddToRecentProjects(const QString& path);
    QString RecentProject(int index) const;
    QStringList RecentProjects() const { return recent; }

    // The program's home page on the internal server.
    QString HomePageUrl() const;
    // Hands the address to the desktop's browser as one argument, never
    // through a shell; false when nothing could take it.
    static bool OpenInDefaultBrowser(const QString& urlOrPath);
    // Asks the desktop's file manager to show a folder.
    static bool OpenFolder(const QString& folder);

    // The user's own copy of the global file types.
    static QString UserFileTypesPath();

private:
    // False when neither the user's copy nor the shipped list could be read.
    bool LoadFileTypes();
    bool StartServer();

    CMainFrame* frame = nullptr;
    std::unique_ptr<InternalServer> server;
    std::unique_ptr<KeyringPasswordStore> keyring;
    QStringList recent;
};

// The per-user settings of both programs.
QSettings UserSettings();

// Shorthand for CSpiderApp::Instance().
inline CSpiderApp* theApp() {
    return CSpiderApp::Instance();
}
