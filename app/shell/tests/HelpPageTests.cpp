// The project bar's Help page: its embedded browser opens the help contents of the internal
// server. Apart from the other project bar tests: the browser engine runs here only.
#include "MainFrame.h"
#include "ShellTestSupport.h"
#include "SpiderApp.h"
#include "views/HelpPage.h"
#include "views/ProjectBar.h"

#include <QApplication>
#include <QWebEngineView>
#include <QtTest>

#include <unistd.h>

class HelpPageTests : public QObject {
    Q_OBJECT

private:
    CSpiderApp* spider = nullptr;

private slots:
    void initTestCase() {
        spider = new CSpiderApp;
        QVERIFY(spider->Startup({}, false));
    }

    void cleanupTestCase() {
        // A window still shown would tell its views apart while it is taken down.
        spider->Frame()->hide();
        spider->Shutdown();
        delete spider;
    }

    // Nothing starts the browser engine until the page is shown.
    void showingThePageOpensTheContents() {
        CProjectBar* bar = spider->Frame()->ProjectBar();
        spider->Frame()->show();
        QVERIFY(!bar->Help()->findChild<QWebEngineView*>("HelpBrowser"));
        bar->SelectTab(CProjectBar::HelpPage);
        QWebEngineView* browser = bar->Help()->findChild<QWebEngineView*>("HelpBrowser");
        QVERIFY(browser);
        QTRY_COMPARE(browser->url().toString(),
                     QString("http://127.0.0.1:%1/linkmoordefault/doc/Contents.htm")
                         .arg(spider->serverport));
    }
};

int main(int argc, char** argv) {
    IsolateUserFolders();
    // The browser engine refuses to run as root inside its sandbox.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    HelpPageTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "HelpPageTests.moc"
