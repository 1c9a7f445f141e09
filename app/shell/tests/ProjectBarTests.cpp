// The project bar driven as a user would: the tree of hand-made and crawled sites, what a click
// opens in each kind of view, the pop-ups, the tasks and bookmarks pages.
#include "../../../tests/server/TestServer.h"
#include "CommandIds.h"
#include "ConfigSettings.h"
#include "MainFrame.h"
#include "ShellTestSupport.h"
#include "SpiderApp.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/persist/ProjectFile.h"
#include "commands/MappingCommands.h"
#include "commands/ProjectFileCommands.h"
#include "uictl/ORVTabCtrl.h"
#include "views/BookmarksPage.h"
#include "views/ProjectBar.h"
#include "views/ProjectTree.h"
#include "views/ProjectTreeModel.h"
#include "views/TasksPage.h"
#include "views/ViewKinds.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Kind = ProjectTreeModel::ItemKind;

// What the stand-in views were asked to show.
struct Opened {
    // Taken from the view itself, so a test can tell which registered kind answered a click.
    int kind = 0;
    QString address;
    // Stays an empty NodeRef unless ShowNode follows the Navigate that made the record, as for the
    // home page, which belongs to no site.
    NodeRef shown;
};
std::vector<Opened> opened;

// Registered by initTestCase for five view kinds, so that opening a view loads no page and only
// leaves a record in opened.
class StandInView : public CChildView {
public:
    explicit StandInView(int kind) : CChildView(kind) {}
    void Navigate(const QString& where) override {
        address = where;
        // An empty address changes the view but leaves no record, which lets a test take an empty
        // list to mean that nothing was opened. Kind() is the view's own method here, as class
        // scope is searched before the alias of that name above.
        if (!where.isEmpty()) opened.push_back({Kind(), where, {}});
    }
    QString Address() const override { return address; }
    void ShowNode(const NodeRef& node) override {
        // The node is attached to the newest record, so it lands in the right place only when
        // Navigate comes before ShowNode. With no record yet the node is dropped.
        if (!opened.empty()) opened.back().shown = node;
    }

private:
    QString address;
};

// Status and download state are set independently: 0 with false is a page not fetched yet, 404
// with false is one that failed.
struct FileSpec {
    const char* url;
    long status;
    bool downloaded;
};

// A site whose tree is made by hand, as a crawl would have filed it.
WebSite* AddSite(Project& project, const char* root, std::initializer_list<FileSpec> files) {
    auto* site = new WebSite(&project, root, true);
    project.AddWebSite(site);
    site->Reset(true);
    site->settings.downloadfiles = false;
    site->settings.localizefiles = false;
    for (const FileSpec& spec : files) {
        FileNode* file = site->AddFileNode(spec.url);
        if (!file) continue;
        file->httpstatus = spec.status;
        file->downloaded = spec.downloaded;
    }
    // The count is that of the specs given, nine for zeta, with pages, variants and files in
    // subdirectories all counted alike.
    site->files = static_cast<long>(files.size());
    // Published last, so that the snapshot holds the nodes, statuses and count set above.
    site->PublishSnapshot();
    return site;
}

// Reads the direct children only, in row order, so comparing the result checks order as well as
// content. An item whose children have not been copied in yet gives an empty list.
QStringList Texts(const QAbstractItemModel* model, const QModelIndex& parent) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 0, parent).data().toString();
    return texts;
}

} // namespace

// One application and one main window serve all the tests, which Qt Test runs in the order they
// are declared. Each test therefore starts from the state cleanup restores: no project, cleared
// views, an empty record and the Project tab in front.
class ProjectBarTests : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase. The four pointers below are borrowed
    // from it or its window and must not be used after Shutdown.
    CSpiderApp* spider = nullptr;
    CMainFrame* frame = nullptr;
    CProjectBar* bar = nullptr;
    CProjectTree* tree = nullptr;
    ProjectTreeModel* model = nullptr;
    // Both ids are set by HandMadeProject and are not reset by cleanup, so they mean something
    // only in a test that has called it.
    SiteId zeta = SiteId::None;
    SiteId alpha = SiteId::None;

    // Two hand-made sites; zeta holds directories, pages with parameters and errors.
    Project* HandMadeProject() {
        // The project is handed to the application by SetProject and removed by DeleteProject in
        // cleanup, so a test may change it through the returned pointer but must not delete it.
        auto* project = new Project();
        project->projectname = "Hand Made";
        // Added before alpha on purpose of the ordering test: the tree has to list alpha first, so
        // the order of adding cannot pass for sorting. The mixed capitals in Beta.htm and
        // alpha.htm do the same for pages.
        zeta = AddSite(*project, "http://www.zeta.example/",
                       {
                           {"http://www.zeta.example/index.html", 200, true},
                           {"http://www.zeta.example/Beta.htm", 0, false},
                           {"http://www.zeta.example/alpha.htm", 200, true},
                           {"http://www.zeta.example/missing.htm", 404, false},
                           {"http://www.zeta.example/page.asp", 200, true},
                           {"http://www.zeta.example/page.asp?id=1", 200, true},
                           {"http://www.zeta.example/page.asp?id=2", 500, false},
                           {"http://www.zeta.example/sub/one.htm", 200, true},
                           {"http://www.zeta.example/Dir2/a/b/deep.htm", 200, true},
                       })
                   ->id;
        alpha = AddSite(*project, "http://www.alpha.example/",
                        {{"http://www.alpha.example/index.html", 200, true}})
                    ->id;
        spider->SetProject(project);
        frame->RefreshAll(SiteId::None);
        return project;
    }

    void Click(const QModelIndex& index, bool twice) { ClickItem(tree, index, twice); }

private slots:
    void initTestCase() {
        spider = new CSpiderApp;
        QVERIFY(spider->Startup({}, false));
        // The kind is captured by value because the factory runs later, when a test opens a view
        // and the loop variable is gone.
        for (int kind : {kViewBrowser, kViewExplorer, kViewLinks, kViewText, kViewBinary})
            RegisterView(kind, [kind](ViewHost&) { return new StandInView(kind); });
        frame = spider->Frame();
        // Later tests click at positions taken from item rectangles, which need a window that is
        // laid out.
        frame->show();
        bar = frame->ProjectBar();
        tree = bar->Tree();
        model = tree->Model();
        bar->SelectTab(CProjectBar::ProjectPage);
    }

    void cleanupTestCase() {
        // Cleared first, so that none of the steps below finds the project marked as changed.
        spider->modified = false;
        // A window still shown would tell its views apart while it is taken down.
        frame->hide();
        spider->Shutdown();
        delete spider;
    }

    // Qt Test calls this after each test, failed ones included. The record is emptied after the
    // views are cleared, so whatever they record while being cleared does not reach the next test
    // either.
    void cleanup() {
        spider->modified = false;
        spider->DeleteProject();
        frame->ClearViews();
        opened.clear();
        bar->SelectTab(CProjectBar::ProjectPage);
    }

    void pagesStandInTabOrderWithTheirImages() {
        ORVTabCtrl* tabs = bar->Tabs();
        QCOMPARE(tabs->GetTabCount(), 4);
        const char* labels[] = {"Tasks", "Project", "Bookmarks", "Help"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tabs->GetTabBar()->tabText(i), QString(labels[i]));
            QVERIFY(!tabs->GetTabBar()->tabIcon(i).isNull());
        }
        // With no project the tree is disabled and the model has no root row at all, not an empty
        // root.
        QVERIFY2(!tree->isEnabled(), "no project");
        QCOMPARE(model->rowCount(), 0);
    }

    void treeOrdersSitesDirectoriesAndPages() {
        HandMadeProject();
        const QModelIndex root = model->RootIndex();
        QCOMPARE(root.data().toString(), QString("Hand Made"));
        QVERIFY(tree->isExpanded(root));
        QCOMPARE(Texts(model, root),
                 QStringList({"http://www.alpha.example", "http://www.zeta.example"}));

        // OpenSite both expands the site's item and returns its index, which is how the other
        // tests reach a site's children.
        const QModelIndex site = bar->OpenSite(zeta);
        QVERIFY(tree->isExpanded(site));
        // Directories come first, then pages, and case is ignored: a plain byte order would put
        // Beta.htm before alpha.htm. The nine files make seven rows, because one.htm and deep.htm
        // lie inside the two directories and the two variants of page.asp belong under that page.
        QCOMPARE(Texts(model, site), QStringList({"Dir2", "sub", "alpha.htm", "Beta.htm",
                                                  "index.html", "missing.htm", "page.asp"}));
        // Overlays: error before not downloaded.
        auto overlay = [&](const char* text) {
            return ChildNamed(model, site, text).data(ProjectTreeModel::OverlayRole).toInt();
        };
        // This page is both failed and not downloaded, so it shows which overlay wins: 2 for the
        // error, over the 1 that Beta.htm gets for merely being unfetched.
        QCOMPARE(overlay("missing.htm"), 2);
        QCOMPARE(overlay("Beta.htm"), 1);
        QCOMPARE(overlay("index.html"), 0);

        const QModelIndex page = ChildNamed(model, site, "page.asp");
        // The model reports children before it holds any rows for them, so the view can offer to
        // expand the page although rowCount is still 0.
        QVERIFY(model->hasChildren(page));
        // Variants are copied only when the page opens.
        QCOMPARE(model->rowCount(page), 0);
        tree->expand(page);
        QCOMPARE(Texts(model, page), QStringList({"id=1", "id=2"}));
        // The row shows only the part after the question mark, while its reference keeps the whole
        // file name.
        QCOMPARE(model->RefOf(model->index(1, 0, page)).file, std::string("page.asp?id=2"));

        // Closing drops the children; opening copies them again.
        tree->collapse(site);
        QCOMPARE(model->rowCount(site), 0);
        tree->expand(site);
        QCOMPARE(model->rowCount(site), 7);
        // The page is looked up afresh, since its earlier row went when the site was collapsed. It
        // comes back closed, with its variants not copied, although it was open before.
        QCOMPARE(model->rowCount(ChildNamed(model, site, "page.asp")), 0);
    }

    void hiddenErrorsLeaveUnfetchedPagesShown() {
        Project* project = HandMadeProject();
        const QModelIndex site = bar->OpenSite(zeta);
        // Opened before the flag changes, so that the refresh has to update two open levels, the
        // site's pages and the variants under page.asp.
        tree->expand(ChildNamed(model, site, "page.asp"));
        project->hideerrors = true;
        frame->RefreshAll(SiteId::None);
        // Two items go: missing.htm with its 404 here, and the id=2 variant with its 500 below.
        // Beta.htm stays, since status 0 is no error. The same site index is read before and
        // after, so a refresh must keep the item and leave it open.
        QCOMPARE(Texts(model, site),
                 QStringList({"Dir2", "sub", "alpha.htm", "Beta.htm", "index.html", "page.asp"}));
        QCOMPARE(Texts(model, ChildNamed(model, site, "page.asp")), QStringList({"id=1"}));
        project->hideerrors = false;
        // The key pressed in the tree must bring the same refresh as RefreshAll, so both hidden
        // items return.
        QTest::keyClick(tree, Qt::Key_F5);
        QCOMPARE(model->rowCount(site), 7);
        QCOMPARE(Texts(model, ChildNamed(model, site, "page.asp")), QStringList({"id=1", "id=2"}));
    }

    // A click acts on sites and directories, a double click on every item, in the active kind.
    void selectingOpensTheActiveKindOfView() {
        HandMadeProject();
        const QString port = QString::number(spider->serverport);
        const NodeRef subRef{zeta, "http://www.zeta.example/sub", {}};
        const NodeRef rootRef{zeta, {}, {}};
        // A double click also opens or closes an item: each case finds its item afresh.
        auto item = [&](const QString& name) {
            const QModelIndex site = bar->OpenSite(zeta);
            if (name == "root") return model->RootIndex();
            if (name == "site") return site;
            return ChildNamed(model, site, name);
        };
        // Taken before any click, while the page's row is known to exist; the links case below
        // expects exactly this reference.
        const NodeRef pageRef = model->RefOf(item("alpha.htm"));

        // Each row gives the active kind, the item, single or double click, and what must be
        // recorded. With no active kind, only a double click on the root opens something: a
        // browser at the home page. The explorer shows a page's directory instead of the page, so
        // alpha.htm leads to the site's root. Text and binary views open nothing for a directory
        // or a site.
        const struct {
            int active;
            const char* item;
            bool twice;
            int kind; // 0: nothing opens
            QString address;
            NodeRef shown;
        } cases[] = {
            {kViewNone, "root", false, 0, {}, {}},
            {kViewNone, "root", true, kViewBrowser, spider->HomePageUrl(), {}},
            {kViewNone, "alpha.htm", false, 0, {}, {}},
            {kViewBrowser, "site", false, kViewBrowser, "http://www.zeta.example", rootRef},
            {kViewBrowser, "sub", false, kViewBrowser, "http://www.zeta.example/sub", subRef},
            {kViewExplorer, "root", true, 0, {}, {}},
            {kViewExplorer, "sub", false, kViewExplorer,
             "http://127.0.0.1:" + port + "/www.zeta.example/sub/", subRef},
            {kViewExplorer, "alpha.htm", true, kViewExplorer,
             "http://127.0.0.1:" + port + "/www.zeta.example/", rootRef},
            // A site's links at its address, a downloaded page's at the page's.
            {kViewLinks, "root", true, 0, {}, {}},
            {kViewLinks, "site", false, kViewLinks,
             "http://127.0.0.1:" + port + "/www.zeta.example/", rootRef},
            {kViewLinks, "sub", true, 0, {}, {}},
            {kViewLinks, "alpha.htm", true, kViewLinks,
             "http://127.0.0.1:" + port + "/www.zeta.example/alpha.htm", pageRef},
            {kViewText, "sub", true, 0, {}, {}},
            {kViewBinary, "site", true, 0, {}, {}},
        };
        for (const auto& c : cases) {
            const QModelIndex index = item(c.item);
            QVERIFY2(index.isValid(), c.item);
            // Emptied after the item is found, as item() expands the site on the way, and only the
            // click itself is to be judged.
            opened.clear();
            frame->activeview = c.active;
            Click(index, c.twice);
            if (!c.kind) {
                QVERIFY2(opened.empty(), c.item);
                continue;
            }
            QVERIFY2(!opened.empty(), c.item);
            // The number of openings is left free here, but every record has to carry the kind,
            // address and node of the case.
            for (const Opened& view : opened) {
                QCOMPARE(view.kind, c.kind);
                QCOMPARE(view.address, c.address);
                QVERIFY2(view.shown == c.shown, c.item);
            }
        }
        // Selecting a site selects it in the web site bar too.
        Click(ChildNamed(model, model->RootIndex(), "http://www.alpha.example"), false);
        QCOMPARE(frame->SelectedWebSite(), alpha);
    }

    void showNodeOpensTheWayAndSelects() {
        HandMadeProject();
        // Closed from the top, so that ShowNode has to open every level on the way down by itself.
        tree->collapse(model->RootIndex());
        const NodeRef deep{zeta, "http://www.zeta.example/Dir2/a/b/", {}};
        bar->ShowNode(deep);
        const QModelIndex current = tree->currentIndex();
        QCOMPARE(current.data().toString(), QString("b"));
        QCOMPARE(model->KindOf(current), Kind::Directory);
        // Starts at the parent, as b itself need not be open, and climbs through a, Dir2, the site
        // and the root until the parent is invalid.
        for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
            QVERIFY(tree->isExpanded(up));
        // The directory was asked for with a trailing slash and is reported without one, so the
        // two forms must be treated as the same directory.
        QVERIFY(bar->SelectedNode() == (NodeRef{zeta, "http://www.zeta.example/Dir2/a/b", {}}));

        // A page stands for its directory; a site for its root; the root for nothing.
        const QModelIndex site = model->SiteIndex(zeta);
        tree->setCurrentIndex(ChildNamed(model, site, "index.html"));
        QVERIFY(bar->SelectedNode() == (NodeRef{zeta, {}, {}}));
        tree->setCurrentIndex(model->RootIndex());
        QVERIFY(bar->SelectedNode() == NodeRef{});
    }

    void removedAndDeletedSitesLeaveTheTree() {
        Project* project = HandMadeProject();
        QModelIndex site = bar->OpenSite(zeta);
        QVERIFY(model->rowCount(site) > 0);
        // Drops the rows and closes the item, but the site stays in the project, which is why
        // OpenSite can fill the same item again below.
        bar->RemoveSiteItems(zeta);
        QCOMPARE(model->rowCount(site), 0);
        QVERIFY(!tree->isExpanded(site));

        site = bar->OpenSite(zeta);
        QVERIFY(model->rowCount(site) > 0);
        QVERIFY(project->DeleteWebSite(zeta));
        // Still shown until the next refresh: selecting it finds nothing and opens nothing.
        frame->activeview = kViewBrowser;
        Click(ChildNamed(model, site, "sub"), true);
        Click(site, true);
        QVERIFY(opened.empty());
        frame->RefreshAll(SiteId::None);
        QCOMPARE(Texts(model, model->RootIndex()), QStringList({"http://www.alpha.example"}));
    }

    void popupsOfferWhatTheItemTakes() {
        HandMadeProject();
        const QModelIndex site = bar->OpenSite(zeta);
        auto texts = [&](const QModelIndex& index) {
            // The caller owns the menu, and it is built but never shown. A null menu counts as one
            // with no entries.
            std::unique_ptr<QMenu> menu(tree->PopupFor(index));
            QStringList list;
            if (!menu) return list;
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) list << action->text();
            return list;
        };
        QCOMPARE(texts(model->RootIndex()),
                 QStringList({"Project Settings...", "Project Summary..."}));
        QCOMPARE(texts(ChildNamed(model, site, "sub")), QStringList({"Include", "Exclude"}));
        // The other site is selected first, so that finding zeta selected at the end proves that
        // asking for its menu made the change.
        frame->SelectWebSite(alpha);
        const QStringList siteCommands = texts(site);
        QVERIFY(siteCommands.contains("Web Site Settings..."));
        QVERIFY(siteCommands.contains("Log File"));
        // The site's commands act on its site.
        QCOMPARE(frame->SelectedWebSite(), zeta);
    }

    void tasksFollowTheProjectAndPostTheirCommands() {
        QTemporaryDir dir;
        const QString path = WriteProject(dir.path(), "http://127.0.0.1:9/");
        // The page offers the file as a recent project only after it is on the list and the
        // commands are updated, so both steps come before the page is read.
        spider->AddToRecentProjects(path);
        frame->UpdateCommands();
        bar->SelectTab(CProjectBar::TasksPage);
        CTasksPage* tasks = bar->Tasks();
        QStringList groups;
        for (int i = 0; i < tasks->topLevelItemCount(); ++i)
            groups << tasks->topLevelItem(i)->text(0);
        QCOMPARE(groups, QStringList({"New", "Open", "Recent Projects"}));
        QTreeWidgetItem* recent = tasks->topLevelItem(2)->child(0);
        QCOMPARE(recent->text(0), QString("Fixture"));
        // The row carries the command it posts; the first recent project answers to the first of
        // the recent commands.
        QCOMPARE(CTasksPage::CommandOf(recent), int(Cmd::Recent1));

        // A click posts the command: here it opens the recent project.
        tasks->scrollToItem(recent);
        QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {},
                          tasks->visualItemRect(recent).center());
        // The command is posted, not run inside the click, so the project appears only once the
        // event loop has turned. The macro keeps it turning until then or until it times out.
        QTRY_VERIFY(spider->project);
        QCOMPARE(QString::fromUtf8(spider->project->projectname.GetString()), QString("Fixture"));
        bar->SelectTab(CProjectBar::TasksPage);
        // The rows are collected again from the top-level items; the item pointer from before the
        // click is not used once the project has been opened.
        QStringList rows;
        for (int i = 0; i < tasks->topLevelItemCount(); ++i)
            for (int j = 0; j < tasks->topLevelItem(i)->childCount(); ++j)
                rows << tasks->topLevelItem(i)->child(j)->text(0);
        QCOMPARE(rows, QStringList({"Quick Project", "New Project", "New Web Site", "Open Project",
                                    "Open Template", "Fixture", "more...", "Save Project"}));
        QVERIFY(tasks->isEnabled());
    }

    void bookmarksOpenInABrowserView() {
        Project* project = HandMadeProject();
        // Both bookmarks are in the list before the tab is selected, and the page shows them in
        // the order they were added.
        project->bookmarks.AddTail(new Bookmark("http://www.zeta.example/index.html"));
        project->bookmarks.AddTail(new Bookmark("http://www.alpha.example/"));
        bar->SelectTab(CProjectBar::BookmarksPage);
        CBookmarksPage* bookmarks = bar->Bookmarks();
        QTreeWidgetItem* root = bookmarks->topLevelItem(0);
        QCOMPARE(root->text(0), QString("Bookmarks"));
        QCOMPARE(bookmarks->currentItem(), root);
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(1)->text(0), QString("http://www.alpha.example/"));

        opened.clear();
        // The root row is only a heading with no address of its own, so opening it must leave no
        // record.
        bookmarks->OpenItem(root);
        QVERIFY(opened.empty());
        bookmarks->scrollToItem(root->child(0));
        const QPoint at = bookmarks->visualItemRect(root->child(0)).center();
        // A single click must open nothing here, unlike in the tree, where it acts on sites and
        // directories.
        QTest::mouseClick(bookmarks->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(opened.empty());
        QTest::mouseDClick(bookmarks->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened[0].kind, int(kViewBrowser));
        QCOMPARE(opened[0].address, QString("http://www.zeta.example/index.html"));

        // Clearing the views empties the list but keeps its root row, although the project and its
        // bookmarks still exist.
        frame->ClearViews();
        QCOMPARE(bookmarks->topLevelItem(0)->childCount(), 0);
    }

    // The fixture site mapped in the window, browsed down to a page and opened in each kind.
    void mappedFixtureOpensAPageInEachKind() {
        TestServer server(LINKMOOR_TEST_SERVER, FixtureSiteArguments());
        QVERIFY(server.Ok());
        QTemporaryDir dir;
        // The crawl goes through the real window and leaves Fixture.lmp in the temporary
        // directory, which the end of this test opens again.
        QVERIFY(MapFixtureProject(spider, frame, dir.path(), server.Url("/index.html")));
        bar->SelectTab(CProjectBar::ProjectPage);
        // The id is given out by the program, not by this test, so it is read from the first
        // snapshot.
        const SiteId site = spider->project->Snapshots().front().id;
        const QModelIndex siteIndex = bar->OpenSite(site);
        const QStringList top = Texts(model, siteIndex);
        QVERIFY2(top.indexOf("sub") < top.indexOf("index.html"), qPrintable(top.join(',')));
        const QModelIndex sub = ChildNamed(model, siteIndex, "sub");
        tree->expand(sub);
        const QModelIndex page = ChildNamed(model, sub, "page.htm");
        QVERIFY2(page.isValid(), qPrintable(Texts(model, sub).join(',')));
        QCOMPARE(
            ChildNamed(model, siteIndex, "missing.htm").data(ProjectTreeModel::OverlayRole).toInt(),
            2);

        // The server's folder of a site on a port is named "host.port", as its copy is saved.
        const QString explorer = QString("http://127.0.0.1:%1/127.0.0.1.%2/sub/")
                                     .arg(spider->serverport)
                                     .arg(server.Port());
        for (int kind : {kViewBrowser, kViewExplorer, kViewText, kViewBinary}) {
            opened.clear();
            frame->activeview = kind;
            Click(page, true);
            for (const Opened& view : opened)
                QCOMPARE(view.kind, kind);
            // Only this kind turns a page into its directory, so its address and node are compared
            // in full; the other kinds are checked by kind alone.
            if (kind == kViewExplorer) {
                QCOMPARE(opened.size(), size_t(1));
                QCOMPARE(opened[0].address, explorer);
                QCOMPARE(opened[0].shown.dir, model->RefOf(sub).dir);
            }
        }

        // The project read back from its file shows the same tree.
        QVERIFY(frame->ProjectFile().OpenProjectFile(dir.path() + "/Fixture.lmp"));
        const SiteId reread = spider->project->Snapshots().front().id;
        QVERIFY(model->hasChildren(model->SiteIndex(reread)));
        const QStringList again = Texts(model, bar->OpenSite(reread));
        for (const char* text : {"img", "sub", "index.html", "list.asp", "missing.htm"})
            QVERIFY2(again.contains(text), qPrintable(again.join(',')));
    }

    // An open site's item gains the files of a crawl in progress without a refresh by hand.
    void openTreeFollowsACrawl() {
        // Three pages and the index that leads to them make the four files expected below.
        ServedPages pages(3);
        QVERIFY(pages.Ok());
        QTemporaryDir dir;
        QString path;
        {
            // This project exists only to write the file. It ends with the block, so the crawl
            // runs on the one the window reads back.
            Project project;
            project.projectdir = dir.path().toUtf8().constData();
            project.localpath = dir.path().toUtf8().constData();
            project.projectname = "Slow";
            auto* site = new WebSite(&project, pages.Url("/index.html").c_str(), true);
            site->settings.downloaddelay = 1; // one file a second
            project.AddWebSite(site);
            path = dir.path() + "/Slow.lmp";
            QVERIFY(SaveProject(project, path.toUtf8().constData()));
        }
        QVERIFY(frame->ProjectFile().OpenProjectFile(path));
        // Created before the crawl starts and kept to the end of the test, because the last check
        // looks in its list for the closing message.
        Answers answers;
        frame->Mapping().OnStart();
        const SiteId site = spider->project->Snapshots().front().id;
        // Waits for the first file, so that the site's item is opened while the crawl is running
        // and not before it has found anything.
        QTRY_VERIFY_WITH_TIMEOUT(spider->project->SnapshotOf(site)->files > 0, 20000);
        const QModelIndex siteIndex = bar->OpenSite(site);
        const int first = model->rowCount(siteIndex);
        // With all four rows present at once, the wait below would pass without the tree having
        // followed anything, so that case is reported as a failure.
        QVERIFY2(first < 4, "the crawl had ended before the site's item opened");
        // No refresh is called here: the rows have to arrive by themselves under the index taken
        // earlier, and the macro reads them again until all four stand in order.
        QTRY_COMPARE_WITH_TIMEOUT(
            Texts(model, siteIndex),
            QStringList({"index.html", "page0.htm", "page1.htm", "page2.htm"}), 30000);
        // The crawl must be idle and its message answered before the test returns, since the
        // answers, the directory and the served pages are all destroyed then.
        QTRY_VERIFY_WITH_TIMEOUT(spider->project->IsIdle() && answers.asked.contains("Done!"),
                                 30000);
    }
};

// Written out instead of using QTEST_MAIN, so that the user folders are set apart before the
// application object exists. The result is zero only when no test failed.
int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication application(argc, argv);
    ProjectBarTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ProjectBarTests.moc"
