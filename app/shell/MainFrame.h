// CMainFrame: the one top-level window: views, bars, the project's life cycle and the crawl's
// control.
#pragma once

#include "app/engine/SiteBrowse.h"
#include "app/engine/SiteSnapshot.h"
#include "views/ChildView.h"
#include "views/ViewHost.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class CProjectBar;
class CSiteStatusTabs;
class FileActions;
class ReportActions;
class CSpiderStatusBar;
class Project;
struct RunEnd;
class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class QTimer;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class WebSite;
struct DialogContext;

class CMainFrame : public QMainWindow, public ViewHost {
    Q_OBJECT
public:
    explicit CMainFrame(AppState* app);
    ~CMainFrame() override;

    // ---- State ----
    QString projectpath;
    bool loaded = false;
    bool loading = false;
    // Nothing runs, or the user paused: Start is offered, Pause is not.
    bool IsPaused() const;
    int activeview = kViewNone;

    // ---- What views ask (ViewHost) ----
    AppState& App() override { return *app; }
    QWidget* Window() override { return this; }
    CChildView* OpenView(int kind, const QString& address, bool newWindow) override;
    int ActiveViewKind() const override { return activeview; }
    FileActions& Files() override { return *fileactions; }
    QAction* Action(int id) const override { return actions.value(id); }
    void UpdateCommands() override;
    void SetMessage(const QString& text) override;
    QComboBox* AddressBox() const override { return address; }
    void SelectWebSite(SiteId site) override;
    NodeRef ProjectSelection() const override;
    void ShowInProject(const NodeRef& directory) override;
    void SiteUpdate(SiteId site) override;

    // ---- Operations the rest of the program uses ----
    void ClearViews();
    void RefreshAll(SiteId site);
    bool SaveQuery();
    // Offers every document with unsaved changes for saving: false when the user cancels.
    bool SaveModifiedViews();
    bool OpenProjectFile(const QString& path);
    bool SaveProjectNow();
    WebSite* AddSiteToProject(const QString& url, bool serverasroot);
    void UpdateStatus();
    // The site of the web site bar; None when the project no longer has it.
    SiteId SelectedWebSite() const;
    // The File Types dialog on a site's own list, or on the global list for None.
    void EditFileTypes(SiteId site);

    CChildView* ActiveView() const;
    ReportActions& Reports() { return *reportactions; }
    CProjectBar* ProjectBar() const { return projectbar; }
    QMdiArea* MdiArea() const { return mdi; }
    CSiteStatusTabs* StatusTabs() const { return statustabs; }
    CSpiderStatusBar* SpiderStatusBar() const { return statusbar; }
    QComboBox* WebSiteBox() const { return websitebox; }
    DialogContext Context();

    // What a worker reported, as the window handles it on its own thread: the site by its
    // identity, which names nothing once the site is gone.
    enum class SiteEvent { WebSiteCreated, StateChanged, FileProcessed, LogLineWritten };
    void OnSiteEvent(SiteEvent event, SiteId site);

public slots:
    void OnQuickProject();
    void OnNewProject();
    void OnNewWebSite();
    void OnOpenProject();
    void OnOpenTemplate();
    void OnOpenRecent(int index);
    void OnSaveProject();
    void OnSaveProjectAs();
    void OnSaveTemplate();
    void OnSaveAll();
    void OnProjectSettings();
    void OnWebSites();
    void OnStart();
    void OnPause();
    void OnRestart();
    void OnReprocess();
    void OnGo();
    void OnAddWebSiteFromAddress();
    void OnAddBookmark();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Wait { Starting, Pausing };
    void CreateActions();
    // What the end of a run asks of the window, once the runner has saved.
    void RunFinished(const RunEnd& end);
    void CreateBars();
    void CreateDocks();
    void BuildMenus();
    void RefillWebSiteBar();
    void RefreshTitle();
    void WaitFor(Wait mode);
    // Makes project the application's, reporting to this window.
    Project* Adopt(Project* project);
    // A project file from anywhere may name files and folders elsewhere on this machine: the
    // user says whether the project may use them before anything reads or writes there.
    void ConfirmOutsidePaths(Project* project);
    // Start from the beginning; paused again at once when nothing started.
    void StartFromBeginning();
    // What New and Quick Project do once their dialog has made the project.
    void BeginNewProject(bool start, SiteId shown);
    void PauseProject(bool showWait);
    void AfterStateChange(SiteId site);
    void ShowProjectPage();
    // Script File, ToDo File and Log File of the selected site: chosen or made when it has
    // none, then opened as text.
    void OpenSiteFile(int command);
    // The web site settings dialog on a site, opened on one of its pages; false unless confirmed.
    bool EditSiteSettings(SiteId site, int page);
    // The Log File Settings (logFile) or Default Files dialog of the selected site.
    void EditSiteFiles(bool logFile);
    void ActiveViewChanged(QMdiSubWindow* window);
    void DispatchViewNotice(int code, SiteId site, bool explorerAndLinksOnly);
    QAction* MakeAction(int id, const QString& text, const QString& prompt,
                        std::function<void()> handler = {});
    // The bar or dock a show/hide command stands for; whether it is shown is
    // its own visibility, which a restored layout may have changed.
    QWidget* BarOf(int id) const;
    QToolButton* DropButton(QAction* action, QMenu* menu, bool wholeMenu);

    AppState* app;
    QMap<int, QAction*> actions;
    QMdiArea* mdi = nullptr;
    QToolBar* mainbar = nullptr;
    QToolBar* sitebar = nullptr;
    QToolBar* addressbar = nullptr;
    QToolBar* browserbar = nullptr;
    QComboBox* websitebox = nullptr;
    QComboBox* address = nullptr;
    QDockWidget* projectdock = nullptr;
    QDockWidget* statusdock = nullptr;
    CProjectBar* projectbar = nullptr;
    std::unique_ptr<FileActions> fileactions;
    std::unique_ptr<ReportActions> reportactions;
    CSiteStatusTabs* statustabs = nullptr;
    CSpiderStatusBar* statusbar = nullptr;
    QMenu* recentmenu = nullptr;
    QMenu* sitemenu = nullptr;
    QMenu* reportsmenu = nullptr; // in the View menu and the Export drop-down
    int menukind = -1;
    int viewtimer = 0;
    bool closing = false;
    std::unique_ptr<class FrameObserver> observer;

    void timerEvent(QTimerEvent* event) override;
};
