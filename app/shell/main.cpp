// linkmoor: the desktop program; a project file may be named on the command line.
#include "LinkmoorVersion.h"
#include "SpiderApp.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Read by people and, at build time, made into the manual page.
constexpr const char* kHelp =
    "Usage: linkmoor [PROJECT.lmp]\n"
    "\n"
    "Linkmoor Spider maps, checks, downloads and localizes web sites. The desktop\n"
    "program opens the project file named, or an empty window; linkmoor-cli does the\n"
    "same work without a window.\n"
    "\n"
    "Options:\n"
    "  --help       print this help and exit\n"
    "  --version    print the program's name and version and exit\n"
    "\n"
    "Qt's own options, such as -platform NAME, are taken as well. LINKMOOR_DATA_DIR\n"
    "names the folder of the shipped data files (file types, user guide, blank\n"
    "scripts) when they are not where the program was installed.\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before any window system is asked for, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("linkmoor (Linkmoor Spider) %s\n", LINKMOOR_VERSION);
            return 0;
        }
    }
    // The embedded browser's helper process cannot sandbox itself when run by root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The embedded browser shares its rendering contexts with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orrovan Software"));
    QApplication::setApplicationName(QStringLiteral("Linkmoor Spider"));
    QApplication::setDesktopFileName(QStringLiteral("linkmoor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/linkmoor/linkmoor.svg")));

    CSpiderApp spider;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!spider.Startup(arguments)) return 1;
    int status = QApplication::exec();
    spider.Shutdown();
    return status;
}
