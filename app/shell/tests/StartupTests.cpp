// Start-up of an installation whose data folder is gone: the program says where it looked for
// the file types and does not come up; the user's own copy of them is enough to come up.
#include "ShellTestSupport.h"
#include "SpiderApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class StartupTests : public QObject {
    Q_OBJECT

private slots:
    void aMissingDataFolderIsSaidAndEndsTheStart() {
        QTemporaryDir empty;
        qputenv("LINKMOOR_DATA_DIR", empty.path().toUtf8());
        QFile::remove(CSpiderApp::UserFileTypesPath());
        Answers answers;
        {
            CSpiderApp spider;
            QVERIFY(!spider.Startup({}, false));
            QVERIFY(!spider.Frame());
        }
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.icons.value(0), QMessageBox::Critical);
        const QString text = answers.asked.value(0);
        QVERIFY2(text.contains(CSpiderApp::UserFileTypesPath()), qPrintable(text));
        QVERIFY2(text.contains(empty.path() + "/Linkmoor.ext"), qPrintable(text));
    }

    void theUsersOwnCopyIsEnough() {
        QTemporaryDir empty;
        qputenv("LINKMOOR_DATA_DIR", empty.path().toUtf8());
        const QString copy = CSpiderApp::UserFileTypesPath();
        QDir().mkpath(QFileInfo(copy).path());
        QFile::remove(copy);
        QVERIFY(QFile::copy(LINKMOOR_DATA_DIR "/Linkmoor.ext", copy));
        Answers answers;
        CSpiderApp spider;
        QVERIFY(spider.Startup({}, false));
        QVERIFY(answers.asked.isEmpty());
        QVERIFY(spider.globaltypes.count > 0);
        spider.Shutdown();
    }
};

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication application(argc, argv);
    StartupTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StartupTests.moc"
