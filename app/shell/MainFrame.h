// CMainFrame: the one top-level window: views, bars, the project's life cycle and the crawl's
// control.
#pragma once

#include "ConfigSettings.h"
#include "app/engine/access/SiteBrowse.h"
#include "app/engine/model/SiteSnapshot.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CProjectBar;
class CSiteStatusTabs;
class FileActions;
class ReportActions;
class CSpiderApp;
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

// What a child window of the frame shows; each view kind supplies one.
class CChildView : public QWidget {
    Q_OBJECT
public:
    explicit CChildView(int kind, QWidget* parent = nullptr);
    int Kind() const { return kind; }
    // The address the view shows; its meaning is the view kind's own.
    virtual void Navigate(const QString& address) = 0;
    virtual QString Address() const = 0;
    virtual bool IsModified() const { return false; }
    // Offers unsaved changes for saving: false when the user cancels or the save fails.
    virtual bool SaveModified() { return true; }
    // The frame's notices: 1 forget everything, 2 show (site or whole project), 3 site changed.
    virtual void ViewNotice(int, SiteId) {}
    // Show where a node lies (notice 2 with a directory or a file's directory).
    virtual void ShowNode(const NodeRef&) {}
    // The frame's commands that act on the active view (Back, Stop, Save...): handled, or
    // false when the command is not the view's.
    virtual bool HandleCommand(int) { return false; }
    // Whether the view offers the command now; nothing when it is not the view's.
    virtual std::optional<bool> CommandEnabled(int) const { return std::nullopt; }

private:
    int kind;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    using ViewFactory = std::function<CChildView*(CMainFrame*)>;
    // View kinds register themselves; a kind without a factory opens nothing.
    static void RegisterView(int kind, ViewFactory factory);
    static bool HasView(int kind);

    explicit CMainFrame(CSpiderApp* app);
    ~CMainFrame() override;

    // ---- State ----
    QString projectpath;
    bool loaded = false;
    bool loading = false;
    // Nothing runs, or the user paused: Start is offered, Pause is not.
    bool IsPaused() const;
    int activeview = kViewNone;

    // ---- Operations the rest of the program uses ----
    CChildView* OpenView(int kind, const QString& address, bool newWindow);
    void ClearViews();
    void RefreshAll(SiteId site);
    void SiteUpdate(SiteId site);
    bool SaveQuery();
    // Offers every document with unsaved changes for saving: false when the user cancels.
    bool SaveModifiedViews();
    bool OpenProjectFile(const QString& path);
    bool SaveProjectNow();
    WebSite* AddSiteToProject(const QString& url, bool serverasroot);
    void UpdateStatus();
    void UpdateCommands();
    // The site of the web site bar; None when the project no longer has it.
    SiteId SelectedWebSite() const;
    void SelectWebSite(SiteId site);
    void SetMessage(const QString& text);
    // The File Types dialog on a site's own list, or on the global list for None.
    void EditFileTypes(SiteId site);

    QAction* Action(int id) const { return actions.value(id); }
    CChildView* ActiveView() const;
    FileActions& Files() { return *fileactions; }
    ReportActions& Reports() { return *reportactions; }
    CProjectBar* ProjectBar() const { return projectbar; }
    QMdiArea* MdiArea() const { return mdi; }
    CSiteStatusTabs* StatusTabs() const { return statustabs; }
    CSpiderStatusBar* SpiderStatusBar() const { return statusbar; }
    QComboBox* AddressBox() const { return address; }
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

    CSpiderApp* app;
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
