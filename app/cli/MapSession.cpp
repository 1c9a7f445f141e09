// MapSession: reports from the workers are handled on the main thread, which never waits for a
// worker.
#include "MapSession.h"

#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/run/CrossThread.h"
#include "app/persist/ProjectFile.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

termios promptSaved{};

// Ctrl-C at the prompt must not leave the user's terminal without echo.
void RestoreTerminalAndStop(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &promptSaved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While a prompt waits, the signals that stop the program restore the terminal first.
struct PromptSignals {
    using Handler = void (*)(int);
    Handler interrupt = std::signal(SIGINT, RestoreTerminalAndStop);
    Handler terminate = std::signal(SIGTERM, RestoreTerminalAndStop);
    ~PromptSignals() {
        std::signal(SIGINT, interrupt);
        std::signal(SIGTERM, terminate);
    }
};

// One line from the terminal on stdin with its echo off; the echo comes
// back whatever happens.
bool ReadHidden(const char* prompt, std::string& line) {
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    promptSaved = saved;
    PromptSignals restoreOnStop;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    // Quiet before the prompt shows: a quick typist's first keys would echo.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return false;
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    line.clear();
    char c = 0;
    bool ended = false;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        line += c;
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return ended;
}

} // namespace

void SupplyPasswords(Project& project) {
    const char* fromEnvironment = std::getenv("LINKMOOR_PASSWORD");
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    if (!fromEnvironment && !terminal) return;
    for (Node* n = project.websites.head; n; n = n->next) {
        auto* site = static_cast<WebSite*>(n);
        if (site->settings.username.IsEmpty() || !site->settings.password.IsEmpty()) continue;
        std::string password;
        if (fromEnvironment) {
            password = fromEnvironment;
        } else {
            std::string prompt = std::string("Password for ") +
                                 site->settings.username.GetString() + " at " + site->GetName() +
                                 ": ";
            if (!ReadHidden(prompt.c_str(), password)) continue;
        }
        if (password.empty()) continue;
        site->settings.password = password.c_str();
        site->ApplySettingsToClient();
    }
}

MapSession::MapSession(Project& mapped, std::string file)
    : project(mapped), path(std::move(file)), terminal(::isatty(STDOUT_FILENO) != 0),
      runner(
          mapped, [this](SaveReason) { return Save(); },
          [this](const RunEnd& end) { Finished(end); }) {
    project.observer = this;
    // autosavedone and autosavepaused are the desktop program's: a run from the command line
    // always ends saved.
    runner.SetSaveEveryRunEnd(true);
}

MapSession::~MapSession() {
    project.observer = nullptr;
}

void MapSession::SiteStateChanged(WebSite* site) {
    const SiteSnapshot reported = site->Snapshot();
    RunOnThreadAndWait(QCoreApplication::instance(),
                       [this, &reported] { AfterStateChange(reported); });
}

void MapSession::FileProcessed(WebSite*, SiteFile*) {
    ++filesDone;
}

void MapSession::WebSiteCreated(WebSite* created) {
    const SiteSnapshot added = created->Snapshot();
    RunOnThreadAndWait(QCoreApplication::instance(), [this, &added] {
        if (!terminal) std::printf("%s: added\n", added.name.c_str());
        runner.SiteReported();
    });
}

bool MapSession::Save() {
    if (SaveProject(project, path.c_str())) return true;
    std::fprintf(stderr, "linkmoor-cli: could not save %s\n", path.c_str());
    return false;
}

void MapSession::AfterStateChange(const SiteSnapshot& site) {
    if (!terminal) {
        std::printf("%s: %s (%ld files, %ld errors)\n", site.name.c_str(), site.StateName(),
                    site.files, site.errors);
        std::fflush(stdout);
    }
    runner.SiteReported();
}

void MapSession::Finished(const RunEnd& end) {
    if (end.saveFailed) exitStatus = 1;
    std::printf("%s%s\n", terminal ? "\n" : "",
                end.outcome == RunOutcome::Done ? "Done!" : "Paused.");
    QCoreApplication::quit();
}

void MapSession::Interrupt() {
    if (++interrupts > 1) {
        std::fprintf(stderr, "\nlinkmoor-cli: stopping without waiting\n");
        std::_Exit(130);
    }
    interrupted = true;
    std::printf("\nPausing every site...\n");
    std::fflush(stdout);
    runner.Pause();
    if (project.IsIdle()) runner.SiteReported();
}

void MapSession::PrintProgress() {
    long running = project.threads.count;
    long files = 0;
    long errors = 0;
    for (const SiteSnapshot& site : project.Snapshots()) {
        files += site.files;
        errors += site.errors;
    }
    double seconds = static_cast<double>(std::time(nullptr) - startedAt);
    double rate = seconds > 0 ? static_cast<double>(filesDone.load()) / seconds : 0.0;
    std::printf("\r%ld site%s running, %ld files, %ld errors, %.1f files/s   ", running,
                running == 1 ? "" : "s", files, errors, rate);
    std::fflush(stdout);
}

int MapSession::Run(bool restart) {
    startedAt = static_cast<long>(std::time(nullptr));
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier =
            new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [this] {
            char buffer[16];
            while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
            }
            Interrupt();
        });
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    }
    if (terminal) {
        progress = new QTimer(QCoreApplication::instance());
        QObject::connect(progress, &QTimer::timeout, [this] { PrintProgress(); });
        progress->start(500);
    }
    const bool started = restart ? runner.Start() : runner.Continue();
    if (!started) {
        std::printf("Nothing to map: every web site is done.\n");
    } else {
        QCoreApplication::exec();
    }
    if (progress) progress->stop();
    runner.Stop();
    // Ended threads delete themselves through the event loop.
    for (int wait = 0; wait < 500 && ProjectRunner::LiveWorkers() > 0; ++wait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (exitStatus) return exitStatus;
    if (interrupted) return 130;
    for (const SiteSnapshot& site : project.Snapshots())
        if (!site.IsTemplate() && (site.state & kStateError)) return 2;
    return 0;
}
