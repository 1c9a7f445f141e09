// The HTTP tools of the window: the four probes run from the Tools menu against the fixture
// site, a server that never answers, and the list of status codes.
#include "../../../tests/server/TestServer.h"
#include "CommandIds.h"
#include "MainFrame.h"
#include "ShellTestSupport.h"
#include "SpiderApp.h"
#include "core/String.h"
#include "dialogs/HttpToolDlg.h"
#include "dialogs/StatusCodesDlg.h"
#include "inet/InetFile.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QStringList MenuTexts(CMainFrame* frame, const QString& title) {
    QStringList texts;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == title)
            for (QAction* item : top->menu()->actions())
                if (!item->isSeparator()) texts << item->text();
    return texts;
}

// Types url into the open probe dialog, presses GET and waits for the result.
QString Probe(CHttpToolDlg* dialog, const QString& url) {
    dialog->findChild<QLineEdit*>("url")->setText(url);
    QTest::mouseClick(dialog->findChild<QPushButton*>("get"), Qt::LeftButton);
    if (!QTest::qWaitFor([dialog] { return !dialog->IsBusy(); }, 20000)) return "(busy)";
    return dialog->ResultText();
}

QString StatusText(long code) {
    String text;
    InetFile::GetHTTPStatusString(code, text);
    return QString::number(code) + " " + text.GetString();
}

} // namespace

class HttpToolTests : public QObject {
    Q_OBJECT

    CSpiderApp* spider = nullptr;
    CMainFrame* frame = nullptr;
    std::unique_ptr<TestServer> server;

    QString Url(const char* path) const { return QString::fromStdString(server->Url(path)); }

private slots:
    void initTestCase() {
        IsolateUserFolders();
        server = std::make_unique<TestServer>(LINKMOOR_TEST_SERVER, FixtureSiteArguments());
        QVERIFY(server->Ok());
        spider = new CSpiderApp;
        QVERIFY(spider->Startup({}, false));
        frame = spider->Frame();
    }

    void cleanupTestCase() {
        spider->Shutdown();
        delete spider;
        server.reset();
    }

    // The probes sit in the Tools menu and the code list in the Help menu, offered with or
    // without a project.
    void commandsSitInTheirMenus() {
        const QStringList tools = MenuTexts(frame, "&Tools");
        QCOMPARE(tools.mid(0, 4), QStringList({"Get &Response Headers...", "Get &Server Info...",
                                               "Get &META Tags...", "Get &Text..."}));
        QVERIFY(!tools.contains("HTTP Status Codes..."));
        QVERIFY(MenuTexts(frame, "&Help").contains("HTTP Status Codes..."));
        frame->UpdateCommands();
        for (int id = Cmd::HttpTool1; id <= Cmd::StatusCodes; ++id)
            QVERIFY2(frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
    }

    // Each probe, opened from its command, fetched through the fixture server.
    void probesShowTheirResults() {
        struct Step {
            int command;
            QString title;
            QString url;
            std::function<void(const QString&)> check;
        };
        const QString fixtureServer = "Server: LinkmoorTest/1.0";
        const Step steps[] = {
            {Cmd::HttpTool1, "Get Response Headers", Url("/index.html"),
             [&](const QString& r) {
                 QVERIFY2(r.startsWith("HTTP/1.") && r.contains(" 200 "), qPrintable(r));
                 QVERIFY(r.contains(fixtureServer + "\r\n"));
             }},
            // The headers come whatever the status.
            {Cmd::HttpTool1, "Get Response Headers", Url("/missing.htm"),
             [](const QString& r) { QVERIFY2(r.contains(" 404 "), qPrintable(r)); }},
            {Cmd::HttpTool1 + 1, "Get Server Information", Url("/index.html"),
             [&](const QString& r) {
                 QCOMPARE(r, "IP Address: 127.0.0.1\r\n" + fixtureServer + "\r\n");
             }},
            {Cmd::HttpTool1 + 1, "Get Server Information", Url("/missing.htm"),
             [](const QString& r) { QCOMPARE(r, StatusText(404)); }},
            {Cmd::HttpTool1 + 2, "Get META Tags", Url("/index.html"),
             [](const QString& r) {
                 QVERIFY2(r.startsWith("<head>\n<title>Fixture Home</title>") &&
                              r.endsWith("</head>") && r.contains("<meta name=\"keywords\""),
                          qPrintable(r));
             }},
            {Cmd::HttpTool4, "Get File Text", Url("/index.html"),
             [](const QString& r) {
                 QVERIFY2(r.startsWith("Fixture Home") && r.contains("Fixture site") &&
                              r.contains("\r\nSub page") && !r.contains('<'),
                          qPrintable(r));
             }},
            {Cmd::HttpTool4, "Get File Text", Url("/__case/status?code=500"),
             [](const QString& r) { QCOMPARE(r, StatusText(500)); }},
            {Cmd::HttpTool4, "Get File Text", "www.example.test",
             [](const QString& r) { QCOMPARE(r, QString("Invalid URL")); }},
        };
        for (const Step& step : steps) {
            bool ran = false;
            QTimer driver;
            connect(&driver, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<CHttpToolDlg*>(QApplication::activeModalWidget());
                if (!dialog || ran) return;
                ran = true;
                // Checks that fail return from here only: the dialog is closed either way.
                [&] {
                    QCOMPARE(dialog->windowTitle(), step.title);
                    QCOMPARE(dialog->findChild<QLineEdit*>("url")->text(), QString("http://"));
                    QVERIFY(dialog->findChild<QPushButton*>("get")->isDefault());
                    QVERIFY(dialog->findChild<QPlainTextEdit*>("result")->isReadOnly());
                    step.check(Probe(dialog, step.url));
                }();
                QTest::mouseClick(dialog->findChild<QPushButton*>("done"), Qt::LeftButton);
                if (dialog->isVisible()) dialog->reject();
            });
            driver.start(20);
            frame->Action(step.command)->trigger();
            QVERIFY2(ran, qPrintable(step.url));
            if (QTest::currentTestFailed()) return;
        }
    }

    // A server that takes the request and never answers: the window goes on handling events,
    // Cancel ends the wait at once, and a dialog closed mid-fetch is gone before the worker.
    void silentServerNeverHoldsTheWindow() {
        const QString silent = Url("/__case/stall?seconds=60");
        auto* dialog = new CHttpToolDlg(HttpProbeKind::PageText);
        dialog->show();
        dialog->findChild<QLineEdit*>("url")->setText(silent);
        QTest::mouseClick(dialog->findChild<QPushButton*>("get"), Qt::LeftButton);
        QVERIFY(dialog->IsBusy());
        QVERIFY(dialog->findChild<QProgressBar*>("busy")->isVisible());
        QVERIFY(!dialog->findChild<QPushButton*>("get")->isEnabled());

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTest::qWait(600);
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY(dialog->IsBusy());

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        QVERIFY(!dialog->IsBusy());
        QVERIFY(clock.elapsed() < 200);
        QVERIFY(dialog->findChild<QPushButton*>("get")->isEnabled());
        QVERIFY(dialog->findChild<QProgressBar*>("busy")->isHidden());
        QTest::qWait(1500); // the given-up fetch ends meanwhile; its result must not show
        QCOMPARE(dialog->ResultText(), QString());

        // A new probe after the cancelled one still works.
        QCOMPARE(Probe(dialog, Url("/__case/status?code=404")), StatusText(404));

        // Closed and destroyed while the worker waits on the silent server.
        dialog->findChild<QLineEdit*>("url")->setText(silent);
        QTest::mouseClick(dialog->findChild<QPushButton*>("get"), Qt::LeftButton);
        QVERIFY(dialog->IsBusy());
        QTest::qWait(200);
        delete dialog;
        QTest::qWait(1500); // the worker ends with nothing left to tell
    }

    void statusCodesListTheTable() {
        CStatusCodesDlg dialog;
        QCOMPARE(dialog.windowTitle(), QString("HTTP Status Codes"));
        QTreeWidget* list = dialog.List();
        QCOMPARE(list->headerItem()->text(0), QString("Status Code"));
        QCOMPARE(list->headerItem()->text(1), QString("Description"));
        QCOMPARE(list->columnWidth(0), 80);
        QCOMPARE(list->columnWidth(1), 320);
        String text;
        long rows = 0;
        while (InetFile::GetHTTPStatusString(text, rows) != -1)
            ++rows;
        QCOMPARE(list->topLevelItemCount(), int(rows));
        QCOMPARE(list->topLevelItem(0)->text(0), QString("100"));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("OK to continue with request"));
        QCOMPARE(list->topLevelItem(2)->text(0), QString("200"));
        QCOMPARE(list->topLevelItem(2)->text(1), QString("Ok"));
        // The program's own codes close the list.
        QVERIFY(list->findItems("1029", Qt::MatchExactly).size() == 1);
        QVERIFY(dialog.findChild<QPushButton*>("close"));
    }
};

QTEST_MAIN(HttpToolTests)
#include "HttpToolTests.moc"
