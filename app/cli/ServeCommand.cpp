// linkmoor-cli serve: browses a project's local copies through the internal server until Ctrl-C.
#include "Commands.h"

#include "app/engine/model/FileType.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/persist/ProjectFile.h"
#include "app/persist/UserPlaces.h"
#include "app/server/InternalServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pthread.h>

bool ParsePort(const std::string& text, unsigned short& port) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 65535) return false;
    port = static_cast<unsigned short>(value);
    return true;
}

int ServeCommand(const std::vector<std::string>& positional, const CommandOptions& options) {
    unsigned short port = InternalServer::kDefaultPort;
    bool consent = false;
    for (const auto& [name, value] : options) {
        if (name == "--allow-outside-paths") {
            consent = true;
            continue;
        }
        if (name != "--port") {
            std::fprintf(stderr, "linkmoor-cli: serve does not know %s\n", name.c_str());
            return 1;
        }
        if (!ParsePort(value, port)) {
            std::fprintf(stderr, "linkmoor-cli: --port needs a number from 1 to 65535\n");
            return 1;
        }
    }
    if (positional.size() != 1) {
        std::fprintf(stderr, "Usage: linkmoor-cli serve PROJECT.lmp [--port N]\n");
        return 1;
    }

    Project project;
    if (!LoadProject(project, positional[0].c_str())) {
        std::fprintf(stderr, "linkmoor-cli: cannot open %s\n", positional[0].c_str());
        return 1;
    }
    if (!AllowOutsidePaths(project, consent)) return 1;
    const String root = project.LocalRoot();
    const std::string localPath = root.GetString() ? root.GetString() : "";
    if (localPath.empty() || !std::filesystem::is_directory(localPath))
        std::fprintf(stderr, "***WARNING: the project's local path %s is not a folder yet\n",
                     localPath.c_str());

    // Blocked before the server's threads start, so they inherit the mask and
    // only this thread takes Ctrl-C.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);

    InternalServer server;
    server.SetPort(port);
    server.SetDocRoot(DataDirectory() + "/doc");
    server.SetProject(localPath, project.allowdirlistings, project.SiteFolders());
    if (const FileTypeList* types = WebSite::ApplicationFileTypes())
        server.SetContentTypes([types](std::string_view ext) { return types->MimeOf(ext); });
    if (server.Start() != 0) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        std::fprintf(stderr, "%s\n", server.errorText.c_str());
        return 1;
    }
    std::printf("Serving %s at http://127.0.0.1:%u/\n", localPath.c_str(), server.GetPort());
    std::printf("The user guide is at http://127.0.0.1:%u/linkmoordefault/doc/Contents.htm\n",
                server.GetPort());
    std::printf("Press Ctrl-C to stop.\n");
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    std::printf("Stopped.\n");
    return 0;
}
