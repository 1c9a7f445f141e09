// CSpiderApp: the one object of the desktop program's run: brings the state, the internal server
// and the window up in a fixed order and takes them down again.
#pragma once

#include "AppState.h"

#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class KeyringPasswordStore;

class CSpiderApp : public AppState {
public:
    CSpiderApp();
    ~CSpiderApp();

    // Brings the program up; false ends it at once (after saying why, when no
    // file types list can be found). arguments are the
    // command line without the program name: a project file opens after the
    // window is shown. With show false the window stays hidden (tests).
    bool Startup(const QStringList& arguments, bool show = true);
    // Writes the settings and file types back and takes everything down.
    int Shutdown();

    CMainFrame* Frame() const { return frame; }

    // The user's own copy of the global file types.
    static QString UserFileTypesPath();

private:
    // False when neither the user's copy nor the shipped list could be read.
    bool LoadFileTypes();
    bool StartServer();

    CMainFrame* frame = nullptr;
    std::unique_ptr<KeyringPasswordStore> keyring;
};
