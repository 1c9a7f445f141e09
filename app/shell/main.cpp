// linkmoor: the desktop program; a project file may be named on the command line.
#include "SpiderApp.h"

#include <QApplication>
#include <QIcon>

#include <unistd.h>

int main(int argc, char** argv) {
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
