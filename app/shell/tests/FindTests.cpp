// FindTests: the Find In Project dialog, the search through the window, its results and their uses.
#include "../../../tests/server/TestServer.h"
#include "CommandIds.h"
#include "ConfigSettings.h"
#include "FindThread.h"
#include "MainFrame.h"
#include "ShellMessage.h"
#include "ShellTestSupport.h"
#include "SpiderApp.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/persist/ProjectFile.h"
#include "commands/MappingCommands.h"
#include "commands/ProjectFileCommands.h"
#include "dialogs/FindInProjectDlg.h"
#include "dialogs/SearchingDlg.h"
#include "inet/InetFile.h"
#include "status/SiteStatusTabs.h"
#include "uictl/ORVListView.h"
#include "views/ViewKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QStringList& ShownLog() {
    static QStringList log;
    return log;
}

class StandInView : public CChildView {
public:
    explicit StandInView(int kind) : CChildView(kind) {}
    void Navigate(const QString& where) override {
        address = where;
        if (!where.isEmpty()) ShownLog().append(where);
    }
    QString Address() const override { return address; }

private:
    QString address;
};

void Write(const QString& path, const QByteArray& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(body);
}

// Pages of today's kind: an extensionless page, a "./" link, a text file, a PDF and a 404.
void WriteSite(const QString& folder) {
    Write(folder + "/index.html", "<html><head><title>Find Home</title>\n"
                                  "<meta name=\"keywords\" content=\"alpha, Beta\">\n"
                                  "<meta name=\"description\" content=\"the beta pages\">\n"
                                  "</head><body>\n"
                                  "   Beta twice: beta again\n"
                                  "<a href=\"./about\">about</a> <a href=\"notes.txt\">notes</a>\n"
                                  "<a href=\"doc.pdf\">doc</a> <a href=\"missing.htm\">gone</a>\n"
                                  "</body></html>\n");
    Write(folder + "/about/index.html",
          "<html><head><title>About Beta</title></head><body>\nnothing to see\n</body></html>\n");
    Write(folder + "/notes.txt", "first note\n\tbeta in notes\n");
    Write(folder + "/doc.pdf", "%PDF-1.4 beta inside a pdf\n");
}

QStringList Rows(ORVListView* list) {
    QStringList rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows << list->GetItemText(row, 0).section('/', 3) + " | " + list->GetItemText(row, 1);
    return rows;
}

// Clicks Find in the Find In Project dialog as soon as it is shown.
void ClickFindWhenShown() {
    QTimer::singleShot(0, [] {
        if (auto* find = qobject_cast<CFindInProjectDlg*>(QApplication::activeModalWidget()))
            find->FindButton()->click();
    });
}

// Runs during once the Searching dialog is up and the list has at least rows rows.
void WhileSearching(CSiteStatusTabs* tabs, int rows, std::function<void(CSearchingDlg*)> during) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* searching = qobject_cast<CSearchingDlg*>(QApplication::activeModalWidget());
        if (!searching || tabs->FindResultsList()->GetItemCount() < rows) return;
        poll->stop();
        poll->deleteLater();
        during(searching);
    });
    poll->start(5);
}

} // namespace

class FindTests : public QObject {
    Q_OBJECT

private:
    CSpiderApp* spider = nullptr;
    CMainFrame* frame = nullptr;
    std::unique_ptr<QTemporaryDir> served;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    QString projectpath;

    CSiteStatusTabs* Tabs() const { return frame->StatusTabs(); }
    ORVListView* Results() const { return Tabs()->FindResultsList(); }

    void SetSearch(int kind, int part, const QString& text, bool withCase,
                   const QString& filter = {}) {
        spider->settings.FindType = kind;
        spider->settings.SearchInFile = part;
        spider->settings.SearchFor = text;
        spider->settings.CaseSensitive = withCase;
        spider->settings.SearchFilter = filter;
    }

    // Find in Project through the window's command, with the stored search.
    QStringList Search(Answers& answers) {
        frame->UpdateCommands();
        ClickFindWhenShown();
        frame->Action(Cmd::FindInProject)->trigger();
        return answers.asked;
    }

    // A project of one site with n small matching pages and then one copy so large that
    // searching it does not end before the test stops it.
    Project* EndlessProject(const QString& where, int pages) {
        auto* project = new Project();
        project->projectdir = where.toUtf8().constData();
        project->localpath = project->projectdir;
        auto* site = new WebSite(project, "http://endless.test/", true);
        project->AddWebSite(site);
        site->Reset(true);
        auto add = [&](const std::string& url) {
            SiteFile* entry = site->AddFile(url.c_str(), 1, true, true);
            FileNode* file = site->AddFileNode(url.c_str());
            entry->file = file;
            file->httpstatus = 200;
            file->downloaded = true;
            file->contenttype = "text/html";
            ++site->files;
            String local;
            site->GetLocalFilePath(url.c_str(), local);
            return QString::fromUtf8(local.GetString());
        };
        for (int i = 0; i < pages; ++i)
            Write(add("http://endless.test/p" + std::to_string(i) + ".htm"), "<p>gamma</p>\n");
        // Sparse: its gigabytes of zeros take no room on disk.
        QFile huge(add("http://endless.test/zz-huge.htm"));
        if (huge.open(QIODevice::WriteOnly)) huge.resize(qint64(64) << 30);
        site->PublishSnapshot();
        return project;
    }

private slots:
    void initTestCase() {
        spider = new CSpiderApp;
        QVERIFY(spider->Startup({}, false));
        frame = spider->Frame();
        RegisterView(kViewBrowser, [](ViewHost&) { return new StandInView(kViewBrowser); });
        served = std::make_unique<QTemporaryDir>();
        WriteSite(served->path());
        server = std::make_unique<TestServer>(
            LINKMOOR_TEST_SERVER, std::vector<std::string>{"--root", served->path().toStdString()});
        QVERIFY(server->Ok());

        // Downloaded, not localized (so a found page opens highlighted), links kept in detail.
        folder = std::make_unique<QTemporaryDir>();
        Project project;
        project.projectdir = folder->path().toUtf8().constData();
        project.localpath = project.projectdir;
        project.projectname = "Find";
        auto* site = new WebSite(&project, server->Url("/index.html").c_str(), true);
        site->settings.localizefiles = false;
        site->settings.detailedlinks = true;
        project.AddWebSite(site);
        projectpath = folder->path() + "/Find.lmp";
        QVERIFY(SaveProject(project, projectpath.toUtf8().constData()));
        QVERIFY(frame->ProjectFile().OpenProjectFile(projectpath));
        Answers answers;
        frame->Mapping().OnStart();
        QVERIFY(QTest::qWaitFor(
            [&] { return spider->project->IsIdle() && answers.asked.contains("Done!"); }, 60000));
    }

    void cleanupTestCase() {
        spider->modified = false;
        spider->Shutdown();
        delete spider;
    }

    void dialogStartsFromTheStoredSearchAndWritesItBack() {
        SetSearch(2, 1, "old", true, ".htm");
        CFindInProjectDlg dialog(spider->project, spider->settings, frame);
        QCOMPARE(dialog.SiteBox()->count(), 2);
        QCOMPARE(dialog.SiteBox()->currentText(), QString("All Web Sites"));
        QCOMPARE(dialog.KindBox()->currentText(), QString("Filenames"));
        QStringList kinds;
        for (int i = 0; i < dialog.KindBox()->count(); ++i)
            kinds << dialog.KindBox()->itemText(i);
        QCOMPARE(kinds, QStringList({"In Files", "Links", "Filenames"}));
        QCOMPARE(dialog.TextEdit()->text(), QString("old"));
        QVERIFY(dialog.PartButton(1)->isChecked());
        QVERIFY(dialog.CaseBox()->isChecked());
        QCOMPARE(dialog.FilterEdit()->text(), QString(".htm"));
        // The parts of a file and the filter are for In Files only.
        QVERIFY(!dialog.PartButton(0)->isEnabled());
        QVERIFY(!dialog.FilterEdit()->isEnabled());
        dialog.KindBox()->setCurrentIndex(0);
        QVERIFY(dialog.PartButton(2)->isEnabled());
        QVERIFY(dialog.FilterEdit()->isEnabled());

        // Enter moves on rather than finding.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        dialog.TextEdit()->setFocus();
        QTest::keyClick(dialog.TextEdit(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.TextEdit()->hasFocus());

        Answers answers;
        dialog.TextEdit()->clear();
        dialog.FindButton()->click();
        QCOMPARE(answers.asked, QStringList({"Enter Search For Value!"}));
        QCOMPARE(answers.icons.value(0), QMessageBox::Warning);
        QVERIFY(dialog.isVisible());

        dialog.TextEdit()->setText("Beta");
        dialog.PartButton(2)->setChecked(true);
        dialog.CaseBox()->setChecked(false);
        dialog.FilterEdit()->setText(".html");
        dialog.FindButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(spider->settings.FindType, 0);
        QCOMPARE(spider->settings.SearchInFile, 2);
        QCOMPARE(spider->settings.SearchFor, QString("Beta"));
        QCOMPARE(spider->settings.SearchFilter, QString(".html"));
        QVERIFY(!spider->settings.CaseSensitive);
    }

    void dialogRefusesWhatCannotBeSearched() {
        Project empty;
        auto* site = new WebSite(&empty, "http://nothing.test/", true);
        empty.AddWebSite(site);
        const struct {
            int kind;
            bool downloads;
            const char* message;
        } cases[] = {
            {0, true, "No Files Have Been Downloaded.\nCannot Do Search In Files."},
            {2, true, "No Files Have Been Mapped.\nCannot Do File Search."},
            {4, true,
             "To Search Links, Save Detailed Links\nMust Be Enabled in Web Site Settings."},
        };
        for (const auto& test : cases) {
            SetSearch(test.kind, 0, "x", false);
            CFindInProjectDlg dialog(&empty, spider->settings, frame);
            Answers answers;
            dialog.show();
            dialog.FindButton()->click();
            QCOMPARE(answers.asked, QStringList({test.message}));
            QVERIFY(dialog.isVisible());
        }
        // The mapped site keeps its links in detail.
        SetSearch(4, 0, "x", false);
        CFindInProjectDlg mapped(spider->project, spider->settings, frame);
        Answers answers;
        mapped.show();
        mapped.FindButton()->click();
        QVERIFY(answers.asked.isEmpty());
    }

    void searchesEveryKindAndPartThroughTheWindow() {
        const struct {
            int kind, part;
            const char* text;
            bool withCase;
            const char* filter;
            QStringList rows;
        } cases[] = {
            {0, 0, "BETA", false, "", {"about/ | About Beta"}},
            {0, 0, "beta", true, "", {}},
            {0, 1, "beta", false, "", {"index.html | alpha, Beta", "index.html | the beta pages"}},
            // One row per matching line, shown untrimmed; the PDF is never searched.
            {0,
             2,
             "beta",
             false,
             "",
             {"about/ | <html><head><title>About Beta</title></head><body>",
              "index.html |    Beta twice: beta again",
              "index.html | <meta name=\"description\" content=\"the beta pages\">",
              "index.html | <meta name=\"keywords\" content=\"alpha, Beta\">",
              "notes.txt | \tbeta in notes"}},
            {0, 2, "beta", false, ".txt", {"notes.txt | \tbeta in notes"}},
            {0,
             2,
             "Beta",
             true,
             "",
             {"about/ | <html><head><title>About Beta</title></head><body>",
              "index.html |    Beta twice: beta again",
              "index.html | <meta name=\"keywords\" content=\"alpha, Beta\">"}},
            {2,
             0,
             "MISSING",
             false,
             "",
             {"missing.htm | " + QString::fromStdString(server->Url("/missing.htm"))}},
            {4,
             0,
             "notes",
             false,
             "",
             {"index.html | " + QString::fromStdString(server->Url("/notes.txt")) + " (1)"}},
        };
        for (const auto& test : cases) {
            SetSearch(test.kind, test.part, test.text, test.withCase, test.filter);
            Answers answers;
            Search(answers);
            const QString label =
                QStringLiteral("kind %1 part %2 %3").arg(test.kind).arg(test.part).arg(test.text);
            QVERIFY2(answers.asked.size() == 1, qPrintable(label));
            QCOMPARE(answers.asked[0],
                     QStringLiteral("Search Complete.\nFound %1 Matches.").arg(test.rows.size()));
            QCOMPARE(answers.icons[0], QMessageBox::Information);
            QStringList rows = Rows(Results());
            rows.sort();
            QVERIFY2(rows == test.rows, qPrintable(label + ": " + rows.join(" || ")));
            QCOMPARE(Tabs()->Caption(CSiteStatusTabs::kFindResults),
                     QStringLiteral("Find Results (%1)").arg(test.rows.size()));
            QCOMPARE(Tabs()->CurrentTab(), int(CSiteStatusTabs::kFindResults));
        }
    }

    void resultsSortByURLOnlyAndShowErrors() {
        SetSearch(2, 0, "/", false);
        Answers answers;
        Search(answers);
        ORVListView* list = Results();
        QVERIFY(list->GetItemCount() >= 4);
        auto urls = [list] {
            QStringList shown;
            for (int row = 0; row < list->GetItemCount(); ++row)
                shown << list->GetItemText(row, 0);
            return shown;
        };
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QStringList ascending = urls();
        QStringList sorted = ascending;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(ascending, sorted);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(urls(), ascending);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(urls(), descending);

        // A 404 wears the error mark, which a found page of the same type does not.
        const int missing =
            list->FindItemByText(0, QString::fromStdString(server->Url("/missing.htm")));
        const int home =
            list->FindItemByText(0, QString::fromStdString(server->Url("/index.html")));
        QVERIFY(missing >= 0 && home >= 0);
        QVERIFY(list->topLevelItem(missing)->icon(0).cacheKey() !=
                list->topLevelItem(home)->icon(0).cacheKey());
    }

    void exportsTheResultsInTheOrderShown() {
        SetSearch(2, 0, "t", false);
        Answers answers;
        Search(answers);
        const QString path = folder->path() + "/exported.txt";
        QString title;
        QString start;
        SetFileHook([&](FileChoice, const QString& asked, const QString& suggested) {
            title = asked;
            start = suggested;
            return path;
        });
        Tabs()->ExportTabAs(CSiteStatusTabs::kFindResults);
        SetFileHook(nullptr);
        QCOMPARE(title, QString("Export Search Results"));
        QCOMPARE(start,
                 QString::fromUtf8(spider->project->projectdir.GetString()) + "/SearchResults.txt");
        QVERIFY(answers.asked.contains("Export Complete"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QStringList shown;
        for (int row = 0; row < Results()->GetItemCount(); ++row)
            shown << Results()->GetItemText(row, 0);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(lines, shown);
    }

    // A page found by its content opens through the internal server with the text marked.
    void opensAFoundPageWithTheMatchesHighlighted() {
        SetSearch(0, 2, "beta", false);
        Answers answers;
        Search(answers);
        ORVListView* list = Results();
        const int home =
            list->FindItemByText(0, QString::fromStdString(server->Url("/index.html")));
        QVERIFY(home >= 0);
        ShownLog().clear();
        emit list->rowDoubleClicked(home, 0);
        QCOMPARE(ShownLog().size(), 1);
        const QString address = ShownLog().first();
        QVERIFY2(address.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(spider->serverport)),
                 qPrintable(address));
        QVERIFY2(address.endsWith("?LINKMOORFIND=beta&CS=0"), qPrintable(address));

        InetFile client;
        client.GetBinaryFile(address.toUtf8().constData(), true, 0, 0);
        QVERIFY2(client.status == 200, qPrintable(address));
        const QByteArray body(client.data, client.length);
        QVERIFY2(body.contains("<span style='background-color: #FFFF00'>Beta</span> twice: "
                               "<span style='background-color: #FFFF00'>beta</span>"),
                 body.constData());
    }

    void cancelReportsTheRowsFoundSoFar() {
        QTemporaryDir where;
        std::unique_ptr<Project> endless(EndlessProject(where.path(), 5));
        SetSearch(0, 2, "GAMMA", false);
        Answers answers;
        WhileSearching(Tabs(), 1, [](CSearchingDlg* searching) {
            searching->findChild<QPushButton*>("cancel")->click();
        });
        ClickFindWhenShown();
        RunFindInProject(frame, endless.get(), spider->settings, Tabs());
        QCOMPARE(answers.asked, QStringList({"Search Aborted.\nFound 5 Matches."}));
        QCOMPARE(answers.icons.value(0), QMessageBox::Warning);
        QCOMPARE(Results()->GetItemCount(), 5);
        QCOMPARE(CFindThread::LiveCount(), 0);
    }

    // Opening another project during a search stops and joins it before the old one goes.
    void openingAProjectDuringASearchEndsIt() {
        QTemporaryDir where;
        spider->SetProject(EndlessProject(where.path(), 3));
        frame->RefreshAll(SiteId::None);
        SetSearch(0, 2, "gamma", false);
        Answers answers;
        bool opened = false;
        WhileSearching(Tabs(), 1, [&](CSearchingDlg*) {
            opened = frame->ProjectFile().OpenProjectFile(projectpath);
        });
        ClickFindWhenShown();
        RunFindInProject(frame, spider->project, spider->settings, Tabs());
        QVERIFY(opened);
        QCOMPARE(CFindThread::LiveCount(), 0);
        QVERIFY(answers.asked.filter("Search").isEmpty());
        QCOMPARE(Results()->GetItemCount(), 0);
        QCOMPARE(Tabs()->Caption(CSiteStatusTabs::kFindResults), QString("Find Results (0)"));
    }
};

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication application(argc, argv);
    FindTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "FindTests.moc"
