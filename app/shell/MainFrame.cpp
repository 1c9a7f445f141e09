// CMainFrame: builds the window, routes workers' reports and runs the project and mapping commands.
#include "MainFrame.h"

#include "CommandIds.h"
#include "FindThread.h"
#include "PasswordDlg.h"
#include "RestartDlg.h"
#include "ScriptConsent.h"
#include "ShellMessage.h"
#include "SpiderApp.h"
#include "WaitDialog.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/SiteObserver.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/run/CrossThread.h"
#include "app/engine/run/ProjectRunner.h"
#include "app/persist/FileTypesFile.h"
#include "app/persist/ProjectFile.h"
#include "dialogs/DefaultFilesDlg.h"
#include "dialogs/DialogContext.h"
#include "dialogs/FileTypesDlg.h"
#include "dialogs/HttpToolDlg.h"
#include "dialogs/LogFileSettingsDlg.h"
#include "dialogs/NewProjectDlg.h"
#include "dialogs/ProjectSummaryDlg.h"
#include "dialogs/QuickProjectDlg.h"
#include "dialogs/SearchingDlg.h"
#include "dialogs/SiteScope.h"
#include "dialogs/StatusCodesDlg.h"
#include "dialogs/WebSiteDlg.h"
#include "dialogs/WebSiteSettingsDlg.h"
#include "dialogs/WebSitesDlg.h"
#include "inet/InetFile.h"
#include "status/SiteStatusTabs.h"
#include "status/SpiderStatusBar.h"
#include "views/FileActions.h"
#include "views/ProjectBar.h"
#include "views/ReportActions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace {

// The commands that act on the active view's document or display, as far as it offers them.
constexpr int kViewCommands[] = {Cmd::Undo,      Cmd::Cut,    Cmd::Copy,       Cmd::Paste,
                                 Cmd::SelectAll, Cmd::SaveAs, Cmd::LargeIcons, Cmd::SmallIcons,
                                 Cmd::ListIcons, Cmd::Details};

// The show/hide commands of the bars and docks, in menu order.
constexpr int kBarCommands[] = {Cmd::ToolBar,    Cmd::WebSiteBar,  Cmd::AddressBar,
                                Cmd::BrowserBar, Cmd::ProjectTabs, Cmd::WebSiteTabs,
                                Cmd::StatusBar};

QMap<int, CMainFrame::ViewFactory>& Factories() {
    static QMap<int, CMainFrame::ViewFactory> factories;
    return factories;
}

// The engine's password prompt: the dialog lives on the window's thread and
// the asking worker waits for the answer there.
bool PromptForPassword(void* context, const char* url, const char* realm, String& user,
                       String& password) {
    auto* frame = static_cast<CMainFrame*>(context);
    bool given = false;
    QString name = QString::fromUtf8(user.GetString() ? user.GetString() : "");
    QString secret;
    auto ask = [&] {
        given = AskForPassword(frame, QString::fromUtf8(url), QString::fromUtf8(realm ? realm : ""),
                               name, secret);
    };
    RunOnThreadAndWait(frame, ask);
    if (!given) return false;
    user = name.toUtf8().constData();
    password = secret.toUtf8().constData();
    return true;
}

} // namespace

// Workers report through here. State changes and new sites wait until the
// window has handled them, in the order sent; files done and log lines are
// posted and folded, so that a worker never waits for the window between
// files. The window never waits for a worker while it handles a report. A
// report names its site by identity and the worker has published the site's
// snapshot before it: the window reads that, never the site, which may be
// gone by the time a report is handled.
class FrameObserver : public SiteObserver {
public:
    explicit FrameObserver(CMainFrame* owner) : frame(owner) {}

    void SiteStateChanged(WebSite* site) override {
        Deliver(CMainFrame::SiteEvent::StateChanged, site->id);
    }
    void WebSiteCreated(WebSite* created) override {
        Deliver(CMainFrame::SiteEvent::WebSiteCreated, created->id);
    }
    void FileProcessed(WebSite* site, SiteFile*) override {
        if (QThread::currentThread() == frame->thread()) {
            frame->OnSiteEvent(CMainFrame::SiteEvent::FileProcessed, site->id);
            return;
        }
        {
            std::lock_guard guard(filesLock);
            const bool first = filesDone.empty();
            filesDone.insert(site->id);
            if (!first) return;
        }
        QMetaObject::invokeMethod(
            frame,
            [this] {
                std::set<SiteId> sites;
                {
                    std::lock_guard guard(filesLock);
                    sites.swap(filesDone);
                }
                for (SiteId id : sites)
                    frame->OnSiteEvent(CMainFrame::SiteEvent::FileProcessed, id);
            },
            Qt::QueuedConnection);
    }
    // A worker may write its log while holding a lock the window takes for
    // the status line, so this one is posted, and folded while one waits.
    void LogLineWritten(WebSite*) override {
        if (statusQueued.exchange(true)) return;
        QMetaObject::invokeMethod(
            frame,
            [this] {
                statusQueued = false;
                frame->OnSiteEvent(CMainFrame::SiteEvent::LogLineWritten, SiteId::None);
            },
            Qt::QueuedConnection);
    }

private:
    void Deliver(CMainFrame::SiteEvent event, SiteId site) {
        RunOnThreadAndWait(frame, [this, event, site] { frame->OnSiteEvent(event, site); });
    }

    CMainFrame* frame;
    std::atomic<bool> statusQueued{false};
    std::mutex filesLock;
    std::set<SiteId> filesDone; // sites with files done since the window last looked
};

CChildView::CChildView(int viewKind, QWidget* parent) : QWidget(parent), kind(viewKind) {}

void CMainFrame::RegisterView(int kind, ViewFactory factory) {
    Factories()[kind] = std::move(factory);
}

bool CMainFrame::HasView(int kind) {
    return Factories().contains(kind);
}

CMainFrame::CMainFrame(CSpiderApp* application) : app(application) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/linkmoor/linkmoor.svg")));
    setWindowTitle(QStringLiteral("Linkmoor Spider"));
    setDockOptions(AnimatedDocks | AllowTabbedDocks);
    resize(1200, 800);

    mdi = new QMdiArea(this);
    mdi->setObjectName(QStringLiteral("Views"));
    mdi->setViewMode(QMdiArea::TabbedView);
    mdi->setTabsClosable(true);
    mdi->setTabsMovable(true);
    mdi->setDocumentMode(true);
    setCentralWidget(mdi);
    connect(mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::ActiveViewChanged);

    observer = std::make_unique<FrameObserver>(this);
    fileactions = std::make_unique<FileActions>(this, app);
    reportactions = std::make_unique<ReportActions>(this, app);
    InetFile::SetPasswordPrompt(&PromptForPassword, this);

    CreateActions();
    CreateBars();
    CreateDocks();
    statusbar = new CSpiderStatusBar(this);
    setStatusBar(statusbar);
    BuildMenus();

    QSettings settings = UserSettings();
    restoreState(settings.value(QStringLiteral("Settings/State")).toByteArray());
    viewtimer = startTimer(2000);
    auto* refresher = new QTimer(this);
    connect(refresher, &QTimer::timeout, this, &CMainFrame::UpdateCommands);
    refresher->start(500);
    UpdateStatus();
    UpdateCommands();
}

CMainFrame::~CMainFrame() {
    // Closing the views while the window goes would rebuild menus of a window half taken down.
    disconnect(mdi, nullptr, this, nullptr);
    if (viewtimer) killTimer(viewtimer);
    InetFile::SetPasswordPrompt(nullptr, nullptr);
}

QAction* CMainFrame::MakeAction(int id, const QString& text, const QString& prompt,
                                std::function<void()> handler) {
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setData(id);
    action->setStatusTip(prompt);
    action->setToolTip(QString(text).remove('&').remove(QStringLiteral("...")));
    if (handler) connect(action, &QAction::triggered, this, [handler] { handler(); });
    actions.insert(id, action);
    return action;
}

void CMainFrame::CreateActions() {
    auto icon = [this](QStyle::StandardPixmap pixmap, const char* themeName) {
        return QIcon::fromTheme(QString::fromLatin1(themeName), style()->standardIcon(pixmap));
    };
    MakeAction(Cmd::QuickProject, tr("Quick Project..."), tr("Create a new Project Quickly"),
               [this] { OnQuickProject(); })
        ->setIcon(icon(QStyle::SP_FileDialogNewFolder, "document-new"));
    MakeAction(Cmd::NewProject, tr("Project..."), tr("Create a new Project"), [this] {
        OnNewProject();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    MakeAction(Cmd::NewWebSite, tr("Web Site..."), tr("Add a new Web Site to the current Project"),
               [this] { OnNewWebSite(); });
    MakeAction(Cmd::OpenProject, tr("Project..."), tr("Open an existin Project"), [this] {
        OnOpenProject();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actions[Cmd::OpenProject]->setIcon(icon(QStyle::SP_DialogOpenButton, "document-open"));
    MakeAction(Cmd::OpenTemplate, tr("Template..."), tr("Open an existing Project Template"),
               [this] { OnOpenTemplate(); });
    for (int i = 0; i < CSpiderApp::kRecentCount; ++i)
        MakeAction(Cmd::Recent1 + i, QString(), tr("Open this project"),
                   [this, i] { OnOpenRecent(i); });
    MakeAction(Cmd::SaveProject, tr("&Save Project"), tr("Save the current project"),
               [this] { OnSaveProject(); });
    // Ctrl+S saves the active document; views without documents of their own save the project.
    MakeAction(Cmd::Save, tr("&Save"), tr("Save the active document"), [this] {
        CChildView* view = ActiveView();
        if (view && view->CommandEnabled(Cmd::Save).has_value())
            view->HandleCommand(Cmd::Save);
        else if (actions[Cmd::SaveProject]->isEnabled())
            OnSaveProject();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actions[Cmd::SaveProject]->setIcon(icon(QStyle::SP_DialogSaveButton, "document-save"));
    MakeAction(Cmd::SaveProjectAs, tr("Save Project &As..."),
               tr("Save the current project with a new name"), [this] { OnSaveProjectAs(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MakeAction(Cmd::SaveTemplate, tr("Save Template..."), tr("Save current Project as Template"),
               [this] { OnSaveTemplate(); });
    MakeAction(Cmd::SaveAll, tr("Save All"), tr("Save all modified documents"), [this] {
        OnSaveAll();
    })->setIcon(icon(QStyle::SP_DriveFDIcon, "document-save-all"));
    MakeAction(Cmd::ProjectSettings, tr("&Settings..."), tr("Edit Project Settings"), [this] {
        OnProjectSettings();
    })->setIcon(icon(QStyle::SP_FileDialogDetailedView, "document-properties"));
    MakeAction(Cmd::WebSites, tr("&Web Sites..."), tr("Display Select Web Site Dialog"), [this] {
        OnWebSites();
    })->setIcon(icon(QStyle::SP_DriveNetIcon, "applications-internet"));
    MakeAction(Cmd::FileTypes, tr("File &Types..."), tr("Edit Global File Type Filters"),
               [this] { EditFileTypes(SiteId::None); });
    MakeAction(Cmd::Summary, tr("S&ummary..."), tr("Displays Project Summary"), [this] {
        if (!app->project) return;
        CProjectSummaryDlg summary(*app->project, &app->globaltypes, this);
        summary.exec();
    });
    MakeAction(Cmd::ProjectDirectory, tr("Project Directory"),
               tr("Open the Project Directory in the file manager"), [this] {
                   if (app->project)
                       CSpiderApp::OpenFolder(
                           QString::fromUtf8(app->project->projectdir.GetString()));
               });
    MakeAction(Cmd::DownloadDirectory, tr("Download Directory"),
               tr("Open the Download Directory in the file manager"), [this] {
                   if (app->project)
                       CSpiderApp::OpenFolder(
                           QString::fromUtf8(app->project->localpath.GetString()));
               });
    MakeAction(Cmd::Exit, tr("E&xit"), tr("Quit; prompts to save current Project"), [this] {
        close();
    })->setShortcut(QKeySequence::Quit);

    MakeAction(Cmd::Start, tr("&Start / Continue"), tr("Start/Continue site mapping"), [this] {
        OnStart();
    })->setIcon(icon(QStyle::SP_MediaPlay, "media-playback-start"));
    MakeAction(Cmd::Pause, tr("&Pause / Stop"), tr("Pause/Stop site mapping"), [this] {
        OnPause();
    })->setIcon(icon(QStyle::SP_MediaPause, "media-playback-pause"));
    MakeAction(Cmd::Restart, tr("&Restart..."), tr("Restart mapping a web site"), [this] {
        OnRestart();
    })->setIcon(icon(QStyle::SP_BrowserReload, "view-refresh"));
    MakeAction(Cmd::Reprocess, tr("Reprocess &Error Pages"), tr("Reprocess pages with errors"),
               [this] { OnReprocess(); });

    const struct {
        int id;
        int kind;
        const char* text;
        const char* prompt;
    } views[] = {
        {Cmd::BrowserView, kViewBrowser, "&Browser View", "Activate the Browser window"},
        {Cmd::ExplorerView, kViewExplorer, "&Explorer View", "Activate the Explorer window"},
        {Cmd::LinksView, kViewLinks, "&Links View", "Activate the Links window"},
        {Cmd::TextView, kViewText, "&Text View", "Activate the Text window"},
        {Cmd::BinaryView, kViewBinary, "&Binary View", "Activate the Binary window"},
    };
    for (const auto& view : views) {
        int kind = view.kind;
        MakeAction(view.id, tr(view.text), tr(view.prompt), [this, kind] {
            OpenView(kind, QString(), false);
        })->setCheckable(true);
    }

    const struct {
        int id;
        const char* text;
    } bars[] = {
        {Cmd::ToolBar, "&Toolbar"},          {Cmd::WebSiteBar, "&Web Site Bar"},
        {Cmd::AddressBar, "&Address Bar"},   {Cmd::BrowserBar, "B&rowser Bar"},
        {Cmd::ProjectTabs, "&Project Tabs"}, {Cmd::WebSiteTabs, "&Web Site Tabs"},
        {Cmd::StatusBar, "&Status Bar"},
    };
    for (const auto& bar : bars) {
        int id = bar.id;
        MakeAction(id, tr(bar.text), tr("Show or hide the bar"), [this, id] {
            QWidget* widget = BarOf(id);
            widget->setVisible(widget->isHidden());
        })->setCheckable(true);
    }

    // What the active view does with them is its own business.
    auto toView = [this](int id) {
        return [this, id] {
            if (CChildView* view = ActiveView()) view->HandleCommand(id);
        };
    };
    MakeAction(Cmd::Back, tr("Back"), tr("Go back"), toView(Cmd::Back))
        ->setIcon(icon(QStyle::SP_ArrowBack, "go-previous"));
    MakeAction(Cmd::Forward, tr("Forward"), tr("Go forward"), toView(Cmd::Forward))
        ->setIcon(icon(QStyle::SP_ArrowForward, "go-next"));
    MakeAction(Cmd::Stop, tr("Stop"), tr("Stop loading"), toView(Cmd::Stop))
        ->setIcon(icon(QStyle::SP_BrowserStop, "process-stop"));
    MakeAction(Cmd::Refresh, tr("Refresh"), tr("Load the page again"), toView(Cmd::Refresh))
        ->setIcon(icon(QStyle::SP_BrowserReload, "view-refresh"));

    MakeAction(Cmd::Go, tr("Go"), tr("Open the address"), [this] {
        OnGo();
    })->setIcon(icon(QStyle::SP_ArrowRight, "go-jump"));
    MakeAction(Cmd::AddWebSite, tr("Add Web Site..."), tr("Add the address as a web site"),
               [this] { OnAddWebSiteFromAddress(); });
    MakeAction(Cmd::AddBookmark, tr("Add Bookmark"), tr("Bookmark the address in the project"),
               [this] { OnAddBookmark(); });
    MakeAction(Cmd::AddToFavorites, tr("Add To Favorites..."), tr("Add the address to Favorites"));
    MakeAction(Cmd::OrganizeFavorites, tr("Organize Favorites..."), tr("Organize Favorites"));

    const struct {
        int id;
        const char* text;
    } sitecommands[] = {
        {Cmd::WebSiteSettings, "Web Site Settings..."},
        {Cmd::Includes, "Includes..."},
        {Cmd::Excludes, "Excludes..."},
        {Cmd::Keywords, "Keywords..."},
        {Cmd::ScriptSettings, "Script Settings..."},
        {Cmd::LogFileSettings, "Log File Settings..."},
        {Cmd::DefaultFilesSettings, "Default Files Settings..."},
        {Cmd::SiteFileTypes, "File Types..."},
        {Cmd::ScriptFile, "Script File"},
        {Cmd::ToDoFile, "ToDo File"},
        {Cmd::LogFile, "Log File"},
    };
    for (const auto& command : sitecommands)
        MakeAction(command.id, tr(command.text), tr(command.text).remove(QStringLiteral("...")));
    connect(actions[Cmd::SiteFileTypes], &QAction::triggered, this,
            [this] { EditFileTypes(SelectedWebSite()); });
    connect(actions[Cmd::ScriptFile], &QAction::triggered, this,
            [this] { OpenSiteFile(Cmd::ScriptFile); });
    connect(actions[Cmd::ToDoFile], &QAction::triggered, this,
            [this] { OpenSiteFile(Cmd::ToDoFile); });
    connect(actions[Cmd::LogFile], &QAction::triggered, this,
            [this] { OpenSiteFile(Cmd::LogFile); });
    const std::pair<int, int> settingsPages[] = {
        {Cmd::WebSiteSettings, CWebSiteSettingsDlg::kMainPage},
        {Cmd::Includes, CWebSiteSettingsDlg::kIncludesPage},
        {Cmd::Excludes, CWebSiteSettingsDlg::kExcludesPage},
        {Cmd::Keywords, CWebSiteSettingsDlg::kKeywordsPage},
        {Cmd::ScriptSettings, CWebSiteSettingsDlg::kScriptsPage}};
    for (const auto& [id, page] : settingsPages)
        connect(actions[id], &QAction::triggered, this,
                [this, page = page] { EditSiteSettings(SelectedWebSite(), page); });
    connect(actions[Cmd::LogFileSettings], &QAction::triggered, this,
            [this] { EditSiteFiles(true); });
    connect(actions[Cmd::DefaultFilesSettings], &QAction::triggered, this,
            [this] { EditSiteFiles(false); });

    const struct {
        HttpProbeKind kind;
        const char* text;
        const char* prompt;
    } probes[] = {
        {HttpProbeKind::ResponseHeaders, "Get &Response Headers...",
         "Show a URL's response headers"},
        {HttpProbeKind::ServerInfo, "Get &Server Info...",
         "Show a web server's address and software"},
        {HttpProbeKind::MetaTags, "Get &META Tags...", "Show the head section of a page"},
        {HttpProbeKind::PageText, "Get &Text...", "Show the text of a page"},
    };
    for (int i = 0; i < 4; ++i)
        MakeAction(Cmd::HttpTool1 + i, tr(probes[i].text), tr(probes[i].prompt),
                   [this, kind = probes[i].kind] { CHttpToolDlg(kind, this).exec(); });
    MakeAction(Cmd::StatusCodes, tr("HTTP Status Codes..."), tr("List the HTTP status codes"),
               [this] { CStatusCodesDlg(this).exec(); });
    MakeAction(Cmd::FindInProject, tr("Find In Project..."), tr("Search the project"), [this] {
        RunFindInProject(this, app->project, app->settings, statustabs);
    })->setIcon(icon(QStyle::SP_FileDialogContentsView, "edit-find"));
    MakeAction(Cmd::FindInFile, tr("Find In File..."), tr("Search the file shown"));
    MakeAction(Cmd::ExportPages, tr("Export Pages..."), tr("Export the pages of the project"),
               [this] { reportactions->ExportPages(); });
    MakeAction(Cmd::ExportLinks, tr("Export Links..."), tr("Export the links of the project"),
               [this] { reportactions->ExportLinks(); });
    MakeAction(Cmd::UseInternalServer, tr("Use Internal Server"),
               tr("Show localized files through the internal server"),
               [this] { app->settings.UseInternalServer = !app->settings.UseInternalServer; })
        ->setCheckable(true);
    MakeAction(Cmd::Help, tr("&Help Topics"), tr("Show the program's help"), [this] {
        projectbar->SelectTab(CProjectBar::HelpPage);
        OpenView(kViewBrowser, app->HomePageUrl(), false);
    })->setShortcut(QKeySequence::HelpContents);
    actions[Cmd::Help]->setIcon(icon(QStyle::SP_DialogHelpButton, "help-contents"));
    MakeAction(Cmd::MakerWebSite, tr("Linkmoor on the &Web"), tr("Visit the maker's web site"), [] {
        CSpiderApp::OpenInDefaultBrowser(
            QStringLiteral("https://www.orrovan-software.example/linkmoor/"));
    });
    MakeAction(Cmd::About, tr("&About Linkmoor Spider..."), tr("Show the program's version"),
               [this] {
                   QMessageBox::about(this, tr("About Linkmoor Spider"),
                                      tr("Linkmoor Spider\nVersion %1").arg(app->version));
               });
    MakeAction(Cmd::NextWindow, tr("Ne&xt Window"), tr("Activate the next window"), [this] {
        mdi->activateNextSubWindow();
    })->setShortcut(QKeySequence(Qt::Key_F6));
    MakeAction(Cmd::PreviousWindow, tr("Pre&vious Window"), tr("Activate the previous window"),
               [this] { mdi->activatePreviousSubWindow(); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    MakeAction(Cmd::CloseAll, tr("Close &All"), tr("Close all windows"), [this] {
        if (SaveQuery()) mdi->closeAllSubWindows();
    });
    MakeAction(Cmd::Close, tr("&Close"), tr("Close the active window"),
               [this] { mdi->closeActiveSubWindow(); });
    MakeAction(Cmd::NewWindow, tr("&New Window"), tr("Open another window for the active view"),
               [this] {
                   if (activeview) OpenView(activeview, QString(), true);
               });
    MakeAction(Cmd::Cascade, tr("&Cascade"), tr("Arrange windows so they overlap"), [this] {
        mdi->setViewMode(QMdiArea::SubWindowView);
        mdi->cascadeSubWindows();
    });
    MakeAction(Cmd::TileHorizontally, tr("Tile &Horizontally"), tr("Arrange windows side by side"),
               [this] {
                   mdi->setViewMode(QMdiArea::SubWindowView);
                   mdi->tileSubWindows();
               });
    MakeAction(Cmd::TileVertically, tr("Tile &Vertically"), tr("Arrange windows one above another"),
               [this] {
                   mdi->setViewMode(QMdiArea::SubWindowView);
                   mdi->tileSubWindows();
               });
    MakeAction(Cmd::Print, tr("&Print..."), tr("Print the active document"))
        ->setShortcut(QKeySequence::Print);
    actions[Cmd::Print]->setIcon(icon(QStyle::SP_FileIcon, "document-print"));
    MakeAction(Cmd::PrintSetup, tr("P&rint Setup..."), tr("Change the printer and its options"));
    MakeAction(Cmd::Undo, tr("&Undo"), tr("Undo the last action"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    MakeAction(Cmd::Cut, tr("Cu&t"), tr("Cut the selection and put it on the Clipboard"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    actions[Cmd::Cut]->setIcon(icon(QStyle::SP_DialogDiscardButton, "edit-cut"));
    MakeAction(Cmd::Copy, tr("&Copy"), tr("Copy the selection and put it on the Clipboard"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    actions[Cmd::Copy]->setIcon(icon(QStyle::SP_FileLinkIcon, "edit-copy"));
    MakeAction(Cmd::Paste, tr("&Paste"), tr("Insert Clipboard contents"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    actions[Cmd::Paste]->setIcon(icon(QStyle::SP_DialogApplyButton, "edit-paste"));
    MakeAction(Cmd::SelectAll, tr("Select &All"), tr("Select the whole document"));
    MakeAction(Cmd::SaveAs, tr("Save &As..."), tr("Save the page shown with a new name"));
    MakeAction(Cmd::InternetOptions, tr("Internet &Options..."),
               tr("Change the browser's options"));
    MakeAction(Cmd::LargeIcons, tr("Lar&ge Icons"), tr("Display items by using large icons"));
    MakeAction(Cmd::SmallIcons, tr("S&mall Icons"), tr("Display items by using small icons"));
    MakeAction(Cmd::ListIcons, tr("&List"), tr("Displays items in a list"));
    MakeAction(Cmd::Details, tr("&Details"), tr("Displays detailed information about each item"));
    for (int id : kViewCommands)
        connect(actions[id], &QAction::triggered, this, toView(id));
    reportsmenu = new QMenu(tr("&Reports"), this);
    for (int k = 0; k < kReportKindCount; ++k) {
        const ReportKind kind = ReportKinds()[k].kind;
        reportsmenu->addAction(MakeAction(ReportActions::CommandOf(kind),
                                          ReportActions::MenuText(kind),
                                          tr("Write a report of the project and show it"),
                                          [this, kind] { reportactions->RunReport(kind); }));
    }

    for (QAction* action : std::as_const(actions))
        addAction(action);
}

QWidget* CMainFrame::BarOf(int id) const {
    switch (id) {
    case Cmd::ToolBar:
        return mainbar;
    case Cmd::WebSiteBar:
        return sitebar;
    case Cmd::AddressBar:
        return addressbar;
    case Cmd::BrowserBar:
        return browserbar;
    case Cmd::ProjectTabs:
        return projectdock;
    case Cmd::WebSiteTabs:
        return statusdock;
    default:
        return statusBar();
    }
}

QToolButton* CMainFrame::DropButton(QAction* action, QMenu* menu, bool wholeMenu) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setMenu(menu);
    button->setPopupMode(wholeMenu ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    button->setAutoRaise(true);
    return button;
}

// The four bands are tool bars of their own, each with its grip, so the
// user moves and hides them and their places are kept with the window state.
void CMainFrame::CreateBars() {
    mainbar = new QToolBar(tr("Main Tool Bar"), this);
    mainbar->setObjectName(QStringLiteral("MainToolBar"));
    addToolBar(Qt::TopToolBarArea, mainbar);

    auto* quickmenu = new QMenu(this);
    quickmenu->addAction(actions[Cmd::QuickProject]);
    quickmenu->addAction(actions[Cmd::NewProject]);
    quickmenu->addAction(actions[Cmd::NewWebSite]);
    mainbar->addWidget(DropButton(actions[Cmd::QuickProject], quickmenu, false));
    auto* openmenu = new QMenu(this);
    openmenu->addAction(actions[Cmd::OpenProject]);
    openmenu->addAction(actions[Cmd::OpenTemplate]);
    mainbar->addWidget(DropButton(actions[Cmd::OpenProject], openmenu, false));
    mainbar->addAction(actions[Cmd::SaveProject]);
    mainbar->addAction(actions[Cmd::SaveAll]);
    mainbar->addSeparator();
    mainbar->addAction(actions[Cmd::Print]);
    mainbar->addSeparator();
    mainbar->addAction(actions[Cmd::Cut]);
    mainbar->addAction(actions[Cmd::Copy]);
    mainbar->addAction(actions[Cmd::Paste]);
    mainbar->addSeparator();
    const int viewIds[] = {Cmd::BrowserView, Cmd::ExplorerView, Cmd::LinksView, Cmd::TextView,
                           Cmd::BinaryView};
    const QStyle::StandardPixmap viewIcons[] = {QStyle::SP_ComputerIcon, QStyle::SP_DirIcon,
                                                QStyle::SP_FileLinkIcon, QStyle::SP_FileIcon,
                                                QStyle::SP_DriveHDIcon};
    for (int i = 0; i < 5; ++i) {
        actions[viewIds[i]]->setIcon(style()->standardIcon(viewIcons[i]));
        mainbar->addAction(actions[viewIds[i]]);
    }
    auto* viewmenu = new QMenu(tr("View"), this);
    for (int id : {Cmd::LargeIcons, Cmd::SmallIcons, Cmd::ListIcons, Cmd::Details})
        viewmenu->addAction(actions[id]);
    auto* viewbutton = new QToolButton(this);
    viewbutton->setText(tr("View"));
    viewbutton->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    viewbutton->setMenu(viewmenu);
    viewbutton->setPopupMode(QToolButton::InstantPopup);
    viewbutton->setAutoRaise(true);
    mainbar->addWidget(viewbutton);
    mainbar->addSeparator();
    auto* findmenu = new QMenu(this);
    findmenu->addAction(actions[Cmd::FindInFile]);
    findmenu->addAction(actions[Cmd::FindInProject]);
    mainbar->addWidget(DropButton(actions[Cmd::FindInProject], findmenu, false));
    auto* exportmenu = new QMenu(tr("Export"), this);
    exportmenu->addAction(actions[Cmd::ExportPages]);
    exportmenu->addAction(actions[Cmd::ExportLinks]);
    exportmenu->addSeparator();
    exportmenu->addMenu(reportsmenu);
    auto* exportbutton = new QToolButton(this);
    exportbutton->setText(tr("Export"));
    exportbutton->setIcon(QIcon::fromTheme(QStringLiteral("document-export"),
                                           style()->standardIcon(QStyle::SP_ArrowUp)));
    exportbutton->setMenu(exportmenu);
    exportbutton->setPopupMode(QToolButton::InstantPopup);
    exportbutton->setAutoRaise(true);
    mainbar->addWidget(exportbutton);
    mainbar->addSeparator();
    mainbar->addAction(actions[Cmd::ProjectSettings]);
    actions[Cmd::Summary]->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    mainbar->addAction(actions[Cmd::Summary]);
    mainbar->addAction(actions[Cmd::WebSites]);
    actions[Cmd::FileTypes]->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    mainbar->addAction(actions[Cmd::FileTypes]);
    mainbar->addSeparator();
    mainbar->addAction(actions[Cmd::Restart]);
    mainbar->addAction(actions[Cmd::Start]);
    mainbar->addAction(actions[Cmd::Pause]);
    mainbar->addSeparator();
    mainbar->addAction(actions[Cmd::Help]);

    sitebar = new QToolBar(tr("Web Site Bar"), this);
    sitebar->setObjectName(QStringLiteral("WebSiteBar"));
    websitebox = new QComboBox(sitebar);
    websitebox->setObjectName(QStringLiteral("WebSiteBox"));
    websitebox->setMinimumContentsLength(28);
    websitebox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    websitebox->setToolTip(tr("The selected web site"));
    sitebar->addWidget(new QLabel(tr(" Web Site: "), sitebar));
    sitebar->addWidget(websitebox);
    connect(websitebox, &QComboBox::currentIndexChanged, this, [this] {
        if (statustabs) statustabs->SetSelectedSite(SelectedWebSite());
        UpdateCommands();
    });
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, sitebar);

    addressbar = new QToolBar(tr("Address Bar"), this);
    addressbar->setObjectName(QStringLiteral("AddressBar"));
    address = new QComboBox(addressbar);
    address->setObjectName(QStringLiteral("AddressBox"));
    address->setEditable(true);
    address->setInsertPolicy(QComboBox::NoInsert);
    address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    address->setMinimumContentsLength(48);
    address->lineEdit()->setPlaceholderText(tr("Address"));
    connect(address->lineEdit(), &QLineEdit::returnPressed, this, &CMainFrame::OnGo);
    addressbar->addWidget(new QLabel(tr(" Address: "), addressbar));
    addressbar->addWidget(address);
    auto* gomenu = new QMenu(this);
    gomenu->addAction(actions[Cmd::AddWebSite]);
    gomenu->addAction(actions[Cmd::AddBookmark]);
    gomenu->addAction(actions[Cmd::AddToFavorites]);
    gomenu->addAction(actions[Cmd::OrganizeFavorites]);
    auto* gobutton = DropButton(actions[Cmd::Go], gomenu, false);
    gobutton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addressbar->addWidget(gobutton);
    addToolBar(Qt::TopToolBarArea, addressbar);

    browserbar = new QToolBar(tr("Browser Bar"), this);
    browserbar->setObjectName(QStringLiteral("BrowserBar"));
    for (int id : {Cmd::Back, Cmd::Forward, Cmd::Stop, Cmd::Refresh})
        browserbar->addAction(actions[id]);
    addToolBar(Qt::TopToolBarArea, browserbar);
}

void CMainFrame::CreateDocks() {
    projectdock = new QDockWidget(tr("Project"), this);
    projectdock->setObjectName(QStringLiteral("ProjectBar"));
    projectbar = new CProjectBar(this, app, projectdock);
    projectdock->setWidget(projectbar);
    addDockWidget(Qt::LeftDockWidgetArea, projectdock);

    statusdock = new QDockWidget(tr("Web Site Status"), this);
    statusdock->setObjectName(QStringLiteral("WebSiteTabs"));
    statustabs = new CSiteStatusTabs(statusdock);
    statusdock->setWidget(statustabs);
    addDockWidget(Qt::BottomDockWidgetArea, statusdock);
    // Sizes for a first run; a saved layout replaces them.
    projectdock->setMinimumWidth(120);
    statusdock->setMinimumHeight(120);
    resizeDocks({projectdock}, {240}, Qt::Horizontal);
    resizeDocks({statusdock}, {230}, Qt::Vertical);
    connect(statustabs, &CSiteStatusTabs::siteSelected, this, &CMainFrame::SelectWebSite);
    connect(statustabs, &CSiteStatusTabs::fileOpenRequested, this,
            [this](const NodeRef& file, const QString& findText, bool caseSensitive) {
                fileactions->Open(file, findText, caseSensitive);
            });
    connect(statustabs, &CSiteStatusTabs::fileMenuRequested, this,
            [this](const NodeRef& file, const QPoint& where, int tab) {
                QMenu menu(this);
                FileActions::FillFileMenu(
                    &menu,
                    [this, file, tab](FileCommand command) {
                        if (command == FileCommand::ExportList)
                            statustabs->ExportTabAs(tab);
                        else if (command == FileCommand::Open &&
                                 tab == CSiteStatusTabs::kFindResults)
                            fileactions->Open(file, statustabs->FindText(),
                                              statustabs->FindCaseSensitive());
                        else
                            fileactions->Run(command, {file});
                    },
                    true);
                menu.exec(where);
            });
    connect(statustabs, &CSiteStatusTabs::siteSettingsRequested, this, [this](SiteId site) {
        if (app->project && app->project->IsRunning()) {
            ShellMessageBox(this, tr("Can't Change Web Site Settings While Mapping."),
                            QMessageBox::Warning);
            return;
        }
        EditSiteSettings(site, CWebSiteSettingsDlg::kMainPage);
    });
}

// Every version of the menu bar carries the same core menus; a view adds
// what acts on its document.
void CMainFrame::BuildMenus() {
    if (menukind == activeview) return;
    menukind = activeview;
    bool withView = activeview != kViewNone;
    bool browser = activeview == kViewBrowser;
    QMenuBar* bar = menuBar();
    bar->clear();

    QMenu* file = bar->addMenu(tr("&File"));
    file->addAction(actions[Cmd::QuickProject]);
    QMenu* newmenu = file->addMenu(tr("&New"));
    newmenu->addAction(actions[Cmd::NewProject]);
    newmenu->addAction(actions[Cmd::NewWebSite]);
    QMenu* openmenu = file->addMenu(tr("&Open"));
    openmenu->addAction(actions[Cmd::OpenProject]);
    openmenu->addAction(actions[Cmd::OpenTemplate]);
    if (withView) file->addAction(actions[Cmd::Close]);
    file->addSeparator();
    file->addAction(actions[Cmd::SaveProject]);
    file->addAction(actions[Cmd::SaveProjectAs]);
    file->addAction(actions[Cmd::SaveTemplate]);
    file->addAction(actions[Cmd::SaveAll]);
    if (activeview == kViewText || activeview == kViewBinary) file->addAction(actions[Cmd::Save]);
    if (browser || activeview == kViewText) file->addAction(actions[Cmd::SaveAs]);
    if (withView) {
        file->addSeparator();
        file->addAction(actions[Cmd::Print]);
        file->addAction(actions[Cmd::PrintSetup]);
    }
    file->addSeparator();
    recentmenu = file->addMenu(tr("Recent &Projects"));
    for (int i = 0; i < CSpiderApp::kRecentCount; ++i)
        recentmenu->addAction(actions[Cmd::Recent1 + i]);
    file->addSeparator();
    file->addAction(actions[Cmd::Exit]);

    QMenu* edit = bar->addMenu(tr("&Edit"));
    if (withView) edit->addAction(actions[Cmd::Undo]);
    edit->addAction(actions[Cmd::Cut]);
    edit->addAction(actions[Cmd::Copy]);
    edit->addAction(actions[Cmd::Paste]);
    if (browser) edit->addAction(actions[Cmd::SelectAll]);

    QMenu* view = bar->addMenu(tr("&View"));
    for (int id : kBarCommands)
        view->addAction(actions[id]);
    view->addSeparator();
    for (int id :
         {Cmd::BrowserView, Cmd::ExplorerView, Cmd::LinksView, Cmd::TextView, Cmd::BinaryView})
        view->addAction(actions[id]);
    view->addSeparator();
    for (int id : {Cmd::Back, Cmd::Forward, Cmd::Stop, Cmd::Refresh})
        view->addAction(actions[id]);
    view->addSeparator();
    view->addMenu(reportsmenu);

    QMenu* project = bar->addMenu(tr("&Project"));
    project->addAction(actions[Cmd::ProjectSettings]);
    project->addAction(actions[Cmd::WebSites]);
    project->addAction(actions[Cmd::FileTypes]);
    project->addAction(actions[Cmd::Summary]);
    project->addSeparator();
    project->addAction(actions[Cmd::Start]);
    project->addAction(actions[Cmd::Pause]);
    project->addAction(actions[Cmd::Restart]);
    project->addAction(actions[Cmd::Reprocess]);
    project->addSeparator();
    sitemenu = project->addMenu(tr("Web &Site"));
    for (int id :
         {Cmd::WebSiteSettings, Cmd::Includes, Cmd::Excludes, Cmd::Keywords, Cmd::ScriptSettings,
          Cmd::LogFileSettings, Cmd::DefaultFilesSettings, Cmd::SiteFileTypes}) {
        sitemenu->addAction(actions[id]);
    }
    sitemenu->addSeparator();
    for (int id : {Cmd::ScriptFile, Cmd::ToDoFile, Cmd::LogFile})
        sitemenu->addAction(actions[id]);
    if (statustabs) statustabs->SetSiteMenu(sitemenu);
    project->addAction(actions[Cmd::AddBookmark]);
    project->addSeparator();
    project->addAction(actions[Cmd::ProjectDirectory]);
    project->addAction(actions[Cmd::DownloadDirectory]);

    QMenu* tools = bar->addMenu(tr("&Tools"));
    for (int i = 0; i < 4; ++i)
        tools->addAction(actions[Cmd::HttpTool1 + i]);
    tools->addSeparator();
    tools->addAction(actions[Cmd::FindInProject]);
    tools->addAction(actions[Cmd::ExportPages]);
    tools->addAction(actions[Cmd::ExportLinks]);
    if (browser) {
        tools->addSeparator();
        tools->addAction(actions[Cmd::UseInternalServer]);
        tools->addAction(actions[Cmd::InternetOptions]);
    }

    if (withView) {
        QMenu* window = bar->addMenu(tr("&Window"));
        for (int id :
             {Cmd::NewWindow, Cmd::Close, Cmd::CloseAll, Cmd::NextWindow, Cmd::PreviousWindow,
              Cmd::Cascade, Cmd::TileHorizontally, Cmd::TileVertically})
            window->addAction(actions[id]);
    }

    QMenu* help = bar->addMenu(tr("&Help"));
    help->addAction(actions[Cmd::Help]);
    help->addAction(actions[Cmd::MakerWebSite]);
    help->addAction(actions[Cmd::StatusCodes]);
    QAction* whatsThis = QWhatsThis::createAction(help);
    whatsThis->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    help->addAction(whatsThis);
    help->addSeparator();
    help->addAction(actions[Cmd::About]);
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands, Qt::UniqueConnection);
}

void CMainFrame::UpdateCommands() {
    Project* project = app->project;
    bool running = project && project->IsRunning();
    bool anyLoaded = project && project->AnyLoaded();
    bool startable = project && project->HasStartable();
    const long siteCount = project ? project->SiteCount() : 0;
    bool textModified = false;
    for (QMdiSubWindow* window : mdi->subWindowList()) {
        auto* view = qobject_cast<CChildView*>(window->widget());
        if (view && view->Kind() == kViewText && view->IsModified()) textModified = true;
    }
    auto set = [this](int id, bool enabled) {
        if (QAction* action = actions.value(id)) action->setEnabled(enabled);
    };
    auto check = [this](int id, bool checked) {
        if (QAction* action = actions.value(id)) action->setChecked(checked);
    };

    set(Cmd::QuickProject, !running);
    set(Cmd::NewProject, !running);
    set(Cmd::NewWebSite, project && !running);
    set(Cmd::OpenProject, !running);
    set(Cmd::OpenTemplate, !running);
    for (int i = 0; i < CSpiderApp::kRecentCount; ++i) {
        QAction* recent = actions[Cmd::Recent1 + i];
        QString path = app->RecentProject(i);
        recent->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        recent->setVisible(!path.isEmpty());
        recent->setEnabled(true);
    }
    set(Cmd::SaveProject, project && !running && app->modified);
    set(Cmd::SaveProjectAs, project && !running);
    set(Cmd::SaveTemplate, project && !running && siteCount == 1);
    set(Cmd::SaveAll, project && !running && (app->modified || textModified));
    set(Cmd::ProjectSettings, project && !running);
    set(Cmd::WebSites, project && !running);
    set(Cmd::ProjectDirectory, project != nullptr);
    set(Cmd::DownloadDirectory, project != nullptr);
    set(Cmd::Exit, true);

    const bool paused = IsPaused();
    set(Cmd::Start, project && paused && startable);
    set(Cmd::Pause, !paused);
    set(Cmd::Restart, project && paused);
    set(Cmd::Reprocess, project && !running && anyLoaded);
    set(Cmd::Summary, anyLoaded);
    set(Cmd::FileTypes, !running);
    set(Cmd::SiteFileTypes, SelectedWebSite() != SiteId::None && !running);
    set(Cmd::FindInProject, project && anyLoaded);

    const int viewIds[] = {Cmd::BrowserView, Cmd::ExplorerView, Cmd::LinksView, Cmd::TextView,
                           Cmd::BinaryView};
    for (int kind = kViewBrowser; kind <= kViewBinary; ++kind) {
        set(viewIds[kind - 1], project && HasView(kind));
        check(viewIds[kind - 1], activeview == kind);
    }

    for (int id : kBarCommands)
        check(id, !BarOf(id)->isHidden());

    CChildView* active = ActiveView();
    for (int id : {Cmd::Back, Cmd::Forward, Cmd::Refresh, Cmd::Stop}) {
        const std::optional<bool> offered = active ? active->CommandEnabled(id) : std::nullopt;
        set(id, activeview == kViewBrowser && offered.value_or(false));
    }
    const std::optional<bool> saveOffered =
        active ? active->CommandEnabled(Cmd::Save) : std::nullopt;
    set(Cmd::Save, saveOffered ? *saveOffered : actions[Cmd::SaveProject]->isEnabled());

    set(Cmd::Go, !address->currentText().trimmed().isEmpty());
    set(Cmd::AddWebSite, project && !running);
    set(Cmd::AddBookmark, project != nullptr);
    // Favorites belong to a desktop browser this program does not manage.
    set(Cmd::AddToFavorites, false);
    set(Cmd::OrganizeFavorites, false);

    // The dialogs and views these open are not part of the program yet; a
    // command stays off rather than open something half made.
    for (int id : {Cmd::FindInFile, Cmd::Print, Cmd::PrintSetup, Cmd::InternetOptions})
        set(id, false);
    // Reports and exports read the sites without their locks: never while a crawl runs.
    for (int id = Cmd::ReportFirst; id <= Cmd::ReportLast; ++id)
        if (ReportActions::KindOf(id)) set(id, project && !running);
    set(Cmd::ExportPages, project && !running);
    set(Cmd::ExportLinks, project && !running);
    // The editing and display commands act on the active view, as far as it offers them.
    for (int id : kViewCommands)
        set(id, active && active->CommandEnabled(id).value_or(false));
    // A site's own files, opened as text.
    const SiteId selected = SelectedWebSite();
    const bool siteFiles = selected != SiteId::None && !running;
    set(Cmd::ScriptFile, siteFiles);
    set(Cmd::ToDoFile, siteFiles);
    for (int id : {Cmd::WebSiteSettings, Cmd::Includes, Cmd::Excludes, Cmd::Keywords,
                   Cmd::ScriptSettings, Cmd::LogFileSettings, Cmd::DefaultFilesSettings})
        set(id, siteFiles);
    bool writesLog = false;
    if (siteFiles) {
        SiteBrowseInfo info;
        writesLog = SiteBrowse::ReadSite(*project, selected, std::chrono::milliseconds(0), info) ==
                        SiteAccess::Done &&
                    info.writelog;
    }
    set(Cmd::LogFile, writesLog);

    check(Cmd::UseInternalServer, app->settings.UseInternalServer);
    bool hasWindows = !mdi->subWindowList().isEmpty();
    set(Cmd::CloseAll, hasWindows);
    set(Cmd::Close, hasWindows);
    set(Cmd::NewWindow, hasWindows);
    set(Cmd::NextWindow, hasWindows);
    set(Cmd::PreviousWindow, hasWindows);
    set(Cmd::Cascade, hasWindows);
    set(Cmd::TileHorizontally, hasWindows);
    set(Cmd::TileVertically, hasWindows);
}

void CMainFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() != viewtimer) {
        QMainWindow::timerEvent(event);
        return;
    }
    ActiveViewChanged(mdi->activeSubWindow());
}

void CMainFrame::OpenSiteFile(int command) {
    const SiteId site = SelectedWebSite();
    Project* project = app->project;
    if (!project || site == SiteId::None) return;
    auto read = [&](std::string& name, std::string& path) {
        return project->UseWebSite(site, std::chrono::milliseconds(1000), [&](WebSite& web) {
            name = web.name.GetString();
            path = command == Cmd::ScriptFile ? web.scriptfilename.GetString()
                   : command == Cmd::ToDoFile ? web.todofilename.GetString()
                                              : web.GetLogPath().GetString();
        });
    };
    std::string name;
    std::string path;
    if (read(name, path) != SiteAccess::Done) return;
    if (path.empty() && command != Cmd::LogFile) {
        const QString question =
            command == Cmd::ScriptFile
                ? tr("%1 does not have a Script File.\nWould you like to add one?")
                : tr("%1 does not have a ToDo File.\nWould you like to add one?");
        if (ShellMessageBox(this, question.arg(QString::fromStdString(name)), QMessageBox::Warning,
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        const bool chosen = command == Cmd::ScriptFile ? fileactions->ChooseScriptFile(site)
                                                       : fileactions->ChooseToDoFile(site);
        if (!chosen || read(name, path) != SiteAccess::Done || path.empty()) return;
        app->modified = true;
    }
    // A relative name is the project folder's, as the crawl reads it.
    if (!path.empty())
        OpenView(kViewText, QString::fromStdString(project->ResolvePath(path)), false);
}

void CMainFrame::EditFileTypes(SiteId site) {
    // Opened from the site settings dialog too: it stays above that one.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    if (site == SiteId::None) {
        CFileTypesDlg dialog(app->globaltypes, app->globaltypes, tr("Global File Types"), parent);
        dialog.exec();
        // Kept whatever the dialog's end: Update already changed the list.
        SaveApplicationFileTypes(app->globaltypes, app->filetypespath.toUtf8().constData());
        return;
    }
    WebSite* web = app->project ? app->project->FindWebSite(site) : nullptr;
    if (!web || app->project->IsRunning()) return;
    CFileTypesDlg dialog(web->filetypes, app->globaltypes,
                         QString::fromUtf8(web->GetName()) + tr(" File Types"), parent);
    dialog.exec();
    app->modified = true;
}

CChildView* CMainFrame::ActiveView() const {
    QMdiSubWindow* window = mdi->activeSubWindow();
    return window ? qobject_cast<CChildView*>(window->widget()) : nullptr;
}

void CMainFrame::ActiveViewChanged(QMdiSubWindow* window) {
    auto* view = window ? qobject_cast<CChildView*>(window->widget()) : nullptr;
    activeview = view ? view->Kind() : kViewNone;
    BuildMenus();
    RefreshTitle();
}

void CMainFrame::RefreshTitle() {
    QMdiSubWindow* window = mdi->activeSubWindow();
    QString title = QStringLiteral("Linkmoor Spider");
    if (window && !window->windowTitle().isEmpty()) title += " - " + window->windowTitle();
    setWindowTitle(title);
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        RefreshAll(SiteId::None);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Views ----

CChildView* CMainFrame::OpenView(int kind, const QString& where, bool newWindow) {
    auto factory = Factories().find(kind);
    if (factory == Factories().end()) return nullptr;
    QMdiSubWindow* previous = mdi->activeSubWindow();
    if (!newWindow) {
        QMdiSubWindow* found = nullptr;
        QMdiSubWindow* unchanged = nullptr;
        for (QMdiSubWindow* window : mdi->subWindowList()) {
            auto* view = qobject_cast<CChildView*>(window->widget());
            if (!view || view->Kind() != kind) continue;
            if (!where.isEmpty() && view->Address().compare(where, Qt::CaseInsensitive) == 0) {
                found = window;
                break;
            }
            if (!unchanged && !view->IsModified()) unchanged = window;
        }
        if (!found) found = unchanged;
        if (found) {
            mdi->setActiveSubWindow(found);
            auto* view = static_cast<CChildView*>(found->widget());
            view->Navigate(where);
            return view;
        }
    }
    CChildView* view = factory.value()(this);
    if (!view) return nullptr;
    QMdiSubWindow* window = mdi->addSubWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose);
    view->Navigate(where);
    if (previous && previous->isMaximized())
        window->showMaximized();
    else
        window->show();
    mdi->setActiveSubWindow(window);
    return view;
}

void CMainFrame::DispatchViewNotice(int code, SiteId site, bool explorerAndLinksOnly) {
    for (QMdiSubWindow* window : mdi->subWindowList()) {
        auto* view = qobject_cast<CChildView*>(window->widget());
        if (!view) continue;
        if (explorerAndLinksOnly && view->Kind() != kViewExplorer && view->Kind() != kViewLinks)
            continue;
        view->ViewNotice(code, site);
    }
}

void CMainFrame::ClearViews() {
    // Find Results is emptied below: no search may add to it afterwards.
    CFindThread::StopAll();
    for (QMdiSubWindow* window : mdi->subWindowList()) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->close();
    }
    websitebox->blockSignals(true);
    websitebox->clear();
    websitebox->blockSignals(false);
    address->clear();
    statustabs->SetProject(app->project);
    statustabs->SetSelectedSite(SiteId::None);
    statustabs->ViewNotice(1, SiteId::None);
    projectbar->ViewNotice(1, SiteId::None);
    UpdateStatus();
    OpenView(app->settings.DefaultView, QString(), false);
}

namespace {

QVariant ItemOf(SiteId site) {
    return QVariant::fromValue(static_cast<qulonglong>(site));
}

} // namespace

void CMainFrame::RefillWebSiteBar() {
    const SiteId selected = SelectedWebSite();
    websitebox->blockSignals(true);
    websitebox->clear();
    if (Project* project = app->project) {
        for (const SiteSnapshot& site : project->Snapshots())
            websitebox->addItem(QString::fromStdString(site.name), ItemOf(site.id));
    }
    int index = selected != SiteId::None ? websitebox->findData(ItemOf(selected)) : -1;
    websitebox->setCurrentIndex(index >= 0 ? index : (websitebox->count() ? 0 : -1));
    websitebox->blockSignals(false);
}

SiteId CMainFrame::SelectedWebSite() const {
    if (!app->project || websitebox->currentIndex() < 0) return SiteId::None;
    const auto site = static_cast<SiteId>(websitebox->currentData().toULongLong());
    // The box may still name a site the project no longer has.
    return app->project->SnapshotOf(site) ? site : SiteId::None;
}

void CMainFrame::SelectWebSite(SiteId site) {
    int index = websitebox->findData(ItemOf(site));
    if (index >= 0) websitebox->setCurrentIndex(index);
}

void CMainFrame::RefreshAll(SiteId site) {
    RefillWebSiteBar();
    if (site != SiteId::None) SelectWebSite(site);
    statustabs->SetProject(app->project);
    statustabs->SetSelectedSite(SelectedWebSite());
    statustabs->ViewNotice(2, site);
    app->ServeOpenProject();
    DispatchViewNotice(2, site, false);
    projectbar->ViewNotice(2, site);
    UpdateStatus();
    UpdateCommands();
}

void CMainFrame::SiteUpdate(SiteId site) {
    DispatchViewNotice(3, site, true);
    statustabs->ViewNotice(3, site);
    projectbar->ViewNotice(3, site);
    UpdateStatus();
}

void CMainFrame::UpdateStatus() {
    statusbar->UpdateStatus(app->project, loading);
}

void CMainFrame::SetMessage(const QString& text) {
    statusbar->SetMessage(text);
}

void CMainFrame::ShowProjectPage() {
    projectbar->SelectTab(CProjectBar::ProjectPage);
}

// ---- Project life cycle ----

namespace {

const char* const kProjectFilter =
    "Linkmoor Spider Project Files (*.lmp);;Linkmoor Explorer Project Files (*.lme);;"
    "Linkmoor Links Project Files (*.lml);;Linkmoor Search Project Files (*.lms)";
const char* const kTemplateFilter = "Linkmoor Template Files (*.lmt)";

SiteId FirstWebSite(const Project* project) {
    const std::vector<SiteSnapshot> sites = project->Snapshots();
    return sites.empty() ? SiteId::None : sites.front().id;
}

// The extension from the last "." on, in lower case; empty without one.
QString LowerExtension(const QString& path) {
    QString name = QFileInfo(path).fileName();
    qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

} // namespace

DialogContext CMainFrame::Context() {
    DialogContext context;
    context.globaltypes = &app->globaltypes;
    context.projectdir = &app->projectdir;
    context.clearviews = [this] { ClearViews(); };
    context.refreshall = [this] { RefreshAll(SiteId::None); };
    context.setmodified = [this] { app->modified = true; };
    context.installpath = app->installpath;
    context.editsitesettings = [this](SiteId site) {
        return EditSiteSettings(site, CWebSiteSettingsDlg::kMainPage);
    };
    return context;
}

bool CMainFrame::EditSiteSettings(SiteId site, int page) {
    Project* project = app->project;
    if (!project || project->IsRunning()) return false;
    WebSite* web = project->FindWebSite(site);
    if (!web) return false;
    CWebSiteSettingsDlg dialog(Context(), web, page,
                               QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                 : this);
    dialog.SetFileTypesEditor([this, site] { EditFileTypes(site); });
    return dialog.exec() == QDialog::Accepted;
}

void CMainFrame::EditSiteFiles(bool logFile) {
    Project* project = app->project;
    WebSite* web =
        project && !project->IsRunning() ? project->FindWebSite(SelectedWebSite()) : nullptr;
    if (!web) return;
    if (logFile) {
        CLogFileSettingsDlg dialog(Context(), web, this);
        dialog.exec();
        return;
    }
    CDefaultFilesDlg dialog(web, this);
    if (dialog.exec() == QDialog::Accepted) app->modified = true;
}

bool CMainFrame::SaveQuery() {
    if (!app->modified) return SaveModifiedViews();
    auto answer = ShellMessageBox(
        this, tr("The current project has changed.\nWould you like to save the changes?"),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Yes) SaveProjectNow();
    return SaveModifiedViews();
}

bool CMainFrame::SaveModifiedViews() {
    for (QMdiSubWindow* window : mdi->subWindowList()) {
        auto* view = qobject_cast<CChildView*>(window->widget());
        if (view && !view->SaveModified()) return false;
    }
    return true;
}

bool CMainFrame::OpenProjectFile(const QString& path) {
    ClearViews();
    app->DeleteProject();
    Project* project = Adopt(new Project());
    projectpath = path;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    loading = true;
    UpdateStatus();
    bool ok = LoadProject(*project, path.toUtf8().constData());
    if (ok) {
        loading = false;
        loaded = true;
        app->AddToRecentProjects(path);
        RefreshTitle();
        RefreshAll(FirstWebSite(project));
        app->modified = false;
        QGuiApplication::restoreOverrideCursor();
        ConfirmOutsidePaths(project);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        if (project->autostart) OnStart();
        ShowProjectPage();
    } else {
        QGuiApplication::restoreOverrideCursor();
        ShellMessageBox(this, tr("Could Not Open Project %1").arg(path), QMessageBox::Critical,
                        QMessageBox::Ok, tr("Linkmoor Error"));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        app->DeleteProject();
        projectpath.clear();
        loading = false;
        RefreshAll(SiteId::None);
    }
    QGuiApplication::restoreOverrideCursor();
    UpdateCommands();
    return ok;
}

void CMainFrame::OnOpenProject() {
    if (!SaveQuery()) return;
    mdi->closeAllSubWindows();
    QString path = ShellChooseFile(this, FileChoice::Open, tr("Open Linkmoor Project"),
                                   projectpath.isEmpty() ? app->projectdir : projectpath,
                                   tr(kProjectFilter), QStringLiteral("lmp"));
    if (!path.isEmpty()) OpenProjectFile(path);
}

void CMainFrame::OnOpenRecent(int index) {
    if (app->project && app->project->IsRunning()) {
        ShellMessageBox(this, tr("Can't open file while mapping."), QMessageBox::Warning);
        return;
    }
    QString path = app->RecentProject(index);
    if (path.isEmpty() || !SaveQuery()) return;
    mdi->closeAllSubWindows();
    OpenProjectFile(path);
}

void CMainFrame::OnOpenTemplate() {
    if (!SaveQuery()) return;
    QString path =
        ShellChooseFile(this, FileChoice::Open, tr("Open Linkmoor Template"),
                        app->projectdir + "/Templates", tr(kTemplateFilter), QStringLiteral("lmt"));
    if (path.isEmpty()) return;
    app->DeleteProject();
    ClearViews();
    Project* project = Adopt(new Project());
    loading = true;
    UpdateStatus();
    bool ok = LoadProject(*project, path.toUtf8().constData());
    loading = false;
    if (!ok) {
        ShellMessageBox(this, tr("Could not open Project Template"), QMessageBox::Critical,
                        QMessageBox::Ok, tr("Linkmoor Error"));
        app->DeleteProject();
        RefreshAll(SiteId::None);
        return;
    }
    WebSite* templ = project->FindWebSite(WebSite::kTemplateName, true);
    if (!templ) {
        ShellMessageBox(this, tr("Invalid Web Site Template"), QMessageBox::Warning);
        app->DeleteProject();
        RefreshAll(SiteId::None);
        return;
    }
    QString name = QString::fromUtf8(project->projectname.GetString());
    QString folder = app->projectdir + "/" + name;
    project->projectdir = folder.toUtf8().constData();
    project->localpath = folder.toUtf8().constData();
    QDir().mkpath(folder);
    projectpath = folder + "/" + name + ".lmp";
    loaded = true;
    ConfirmOutsidePaths(project);

    CWebSiteDlg dialog(Context(), templ, this);
    if (dialog.exec() != QDialog::Accepted) {
        app->DeleteProject();
        projectpath.clear();
        RefreshAll(SiteId::None);
        return;
    }
    // Linked again below under its new name, in its new place.
    project->UnlinkWebSite(templ->id);
    templ->serverasroot = dialog.serverasroot;
    dialog.ApplyTo(templ);
    templ->SetURL(dialog.url.toUtf8().constData());
    project->AddWebSite(templ);
    RefreshAll(templ->id);
    ShowProjectPage();
    app->modified = true;
}

bool CMainFrame::SaveProjectNow() {
    if (!app->project) return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QDir().mkpath(QFileInfo(projectpath).absolutePath());
    bool ok =
        !projectpath.isEmpty() && SaveProject(*app->project, projectpath.toUtf8().constData());
    QGuiApplication::restoreOverrideCursor();
    // A failed save keeps the flag, so closing still asks and nothing is lost.
    if (ok) app->modified = false;
    SetMessage(ok ? tr("Save Complete!") : tr("Save Failed!"));
    UpdateCommands();
    return ok;
}

void CMainFrame::OnSaveProject() {
    SaveProjectNow();
}

void CMainFrame::OnSaveProjectAs() {
    if (!app->project) return;
    QString path = ShellChooseFile(this, FileChoice::Save, tr("Save Linkmoor Project"), projectpath,
                                   tr(kProjectFilter), QStringLiteral("lmp"));
    if (path.isEmpty()) return;
    if (LowerExtension(path) != QLatin1String(".lmp")) {
        ShellMessageBox(this, tr("Project filename must end in %1").arg(QStringLiteral(".lmp")),
                        QMessageBox::Warning);
        return;
    }
    projectpath = path;
    qsizetype slash = path.lastIndexOf('/');
    QString folder = slash < 0 ? QString() : path.left(slash);
    QString name = path.mid(slash + 1);
    name = name.left(name.indexOf(QLatin1String(".lmp"), 0, Qt::CaseInsensitive));
    app->project->projectdir = folder.toUtf8().constData();
    app->project->projectname = name.toUtf8().constData();
    app->AddToRecentProjects(path);
    RefreshTitle();
    SaveProjectNow();
    ClearViews();
    RefreshAll(SiteId::None);
}

void CMainFrame::OnSaveTemplate() {
    if (!app->project) return;
    QString templates = app->projectdir + "/Templates";
    QString relative = projectpath;
    if (relative.startsWith(app->projectdir + "/"))
        relative = relative.mid(app->projectdir.size() + 1);
    relative.replace(QLatin1String(".lmp"), QLatin1String(".lmt"), Qt::CaseInsensitive);
    QDir().mkpath(templates);
    QString path =
        ShellChooseFile(this, FileChoice::Save, tr("Save Linkmoor Template"),
                        templates + "/" + relative, tr(kTemplateFilter), QStringLiteral("lmt"));
    if (path.isEmpty()) return;
    if (LowerExtension(path) != QLatin1String(".lmt")) {
        ShellMessageBox(this, tr("Project filename must end in .lmt"), QMessageBox::Warning);
        return;
    }
    bool ok = SaveProject(*app->project, path.toUtf8().constData());
    ShellMessageBox(this, ok ? tr("Save Complete!") : tr("Save Failed!"),
                    ok ? QMessageBox::Warning : QMessageBox::Critical);
}

void CMainFrame::OnSaveAll() {
    for (QMdiSubWindow* window : mdi->subWindowList()) {
        auto* view = qobject_cast<CChildView*>(window->widget());
        if (view && view->IsModified()) view->HandleCommand(Cmd::Save);
    }
    if (app->modified) SaveProjectNow();
}

void CMainFrame::ConfirmOutsidePaths(Project* project) {
    if (project->outsidepathsallowed) return;
    const auto outside = project->PathsOutsideFolder();
    if (outside.empty()) return;
    QString list;
    for (const auto& [what, where] : outside)
        list += QStringLiteral("\n%1: %2")
                    .arg(QString::fromUtf8(what.c_str()), QString::fromUtf8(where.c_str()));
    const QString text =
        tr("This project names files or folders outside its own folder %1:\n%2\n\n"
           "Let the project read and write them? Choose No to keep the local copies in the "
           "project folder and leave the other files unread.")
            .arg(QString::fromUtf8(project->projectdir.GetString()), list);
    project->outsidepathsallowed =
        ShellMessageBox(this, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes;
    app->ServeOpenProject();
}

Project* CMainFrame::Adopt(Project* project) {
    project->observer = observer.get();
    app->project = project;
    app->runner = std::make_unique<ProjectRunner>(
        *project,
        [this](SaveReason reason) {
            bool ok = SaveProjectNow();
            // The crawl goes on changing the project after a save while it maps.
            if (ok && reason == SaveReason::Periodic) app->modified = true;
            return ok;
        },
        [this](const RunEnd& end) { RunFinished(end); });
    return project;
}

bool CMainFrame::IsPaused() const {
    return !app->runner || app->runner->IsPaused();
}

void CMainFrame::StartFromBeginning() {
    AskScriptConsent(this, *app->project);
    app->runner->Start();
}

void CMainFrame::BeginNewProject(bool start, SiteId shown) {
    Project* project = app->project;
    loaded = true;
    projectpath = QString::fromUtf8(project->projectdir.GetString()) + "/" +
                  QString::fromUtf8(project->projectname.GetString()) + ".lmp";
    app->AddToRecentProjects(projectpath);
    RefreshTitle();
    if (start) StartFromBeginning();
    RefreshAll(shown);
    app->modified = true;
    ShowProjectPage();
}

void CMainFrame::OnQuickProject() {
    if (!SaveQuery()) return;
    ClearViews();
    app->DeleteProject();
    projectpath.clear();

    CQuickProjectDlg dialog(Context(), this);
    if (dialog.exec() != QDialog::Accepted) {
        UpdateCommands();
        return;
    }
    Project* project = Adopt(new Project());
    project->outsidepathsallowed = true;
    QString folder = app->projectdir + "/" + dialog.name;
    project->projectdir = folder.toUtf8().constData();
    project->localpath = folder.toUtf8().constData();
    project->projectname = dialog.name.toUtf8().constData();
    QDir().mkpath(folder);

    auto* site = new WebSite(project, dialog.url.toUtf8().constData(), dialog.serverasroot);
    site->globalfiletypes = &app->globaltypes;
    ApplySiteChoices(site, dialog);
    project->AddWebSite(site);
    BeginNewProject(dialog.runnow, site->id);
}

void CMainFrame::OnNewProject() {
    if (!SaveQuery()) return;
    ClearViews();
    app->DeleteProject();
    projectpath.clear();

    CNewProjectDlg dialog(Context(), nullptr, this);
    if (dialog.exec() != QDialog::Accepted) {
        UpdateCommands();
        return;
    }
    Project* project = dialog.TakeProject();
    if (!project) return;
    // Every path of a new project is the user's own choice.
    project->outsidepathsallowed = true;
    Adopt(project);
    BeginNewProject(dialog.startimmediately, FirstWebSite(project));
}

void CMainFrame::OnProjectSettings() {
    Project* project = app->project;
    if (!project) return;
    CNewProjectDlg dialog(Context(), project, this);
    if (dialog.exec() != QDialog::Accepted) {
        // Sites may have been removed or edited before Cancel; nothing may
        // keep showing one that is gone.
        ClearViews();
        RefreshAll(SiteId::None);
        return;
    }
    projectpath = QString::fromUtf8(project->projectdir.GetString()) + "/" +
                  QString::fromUtf8(project->projectname.GetString()) + ".lmp";
    ConfirmOutsidePaths(project);
    app->AddToRecentProjects(projectpath);
    RefreshTitle();
    app->modified = true;
    RefreshAll(SiteId::None);
}

void CMainFrame::OnWebSites() {
    if (!app->project) return;
    CWebSitesDlg dialog(Context(), app->project, this);
    bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted) {
        ClearViews();
        RefreshAll(SiteId::None);
        return;
    }
    RefreshAll(SiteId::None);
    app->modified = true;
}

WebSite* CMainFrame::AddSiteToProject(const QString& url, bool serverasroot) {
    Project* project = app->project;
    if (!project) return nullptr;
    WebSite* site = nullptr;
    QString root;
    switch (AddNewSite(project, url, serverasroot, &app->globaltypes, &site, root)) {
    case NewSiteResult::InvalidUrl:
        ShellMessageBox(this, tr("Invalid Web Site URL %1.").arg(url), QMessageBox::Warning);
        return nullptr;
    case NewSiteResult::Duplicate:
        ShellMessageBox(this, tr("Web Site %1 Already Exists In Project.").arg(root),
                        QMessageBox::Warning);
        return nullptr;
    case NewSiteResult::Added:
        break;
    }
    RefreshAll(site->id);
    return site;
}

void CMainFrame::OnNewWebSite() {
    if (!app->project) return;
    CWebSiteDlg dialog(Context(), nullptr, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (WebSite* site = AddSiteToProject(dialog.url, dialog.serverasroot)) {
        dialog.ApplyTo(site);
        app->modified = true;
    }
    UpdateCommands();
}

void CMainFrame::OnAddWebSiteFromAddress() {
    if (!app->project) return;
    CWebSiteDlg dialog(Context(), nullptr, this, address->currentText().trimmed());
    if (dialog.exec() != QDialog::Accepted) return;
    if (WebSite* site = AddSiteToProject(dialog.url, dialog.serverasroot)) {
        dialog.ApplyTo(site);
        app->modified = true;
    }
    UpdateCommands();
}

void CMainFrame::OnAddBookmark() {
    Project* project = app->project;
    QString typed = address->currentText().trimmed();
    if (!project || typed.isEmpty()) return;
    QByteArray name = typed.toUtf8();
    if (project->bookmarks.FindNode(name.constData(), true, 0)) {
        ShellMessageBox(this, tr("%1 Bookmark Alraedy Exists.").arg(typed), QMessageBox::Warning);
        return;
    }
    project->bookmarks.AddTail(new Bookmark(name.constData()));
    app->modified = true;
    projectbar->ViewNotice(2, SiteId::None);
    UpdateCommands();
}

void CMainFrame::OnGo() {
    QString typed = address->currentText().trimmed();
    if (typed.isEmpty()) return;
    int kind = kViewBrowser;
    int index = address->findText(typed, Qt::MatchExactly);
    if (index >= 0 && address->itemData(index).isValid())
        kind = address->itemData(index).toInt();
    else
        address->insertItem(0, typed, kViewBrowser);
    OpenView(kind, typed, false);
}

// ---- Mapping ----

void CMainFrame::WaitFor(Wait mode) {
    CWaitDialog wait(
        mode == Wait::Starting ? CWaitDialog::Starting : CWaitDialog::Pausing,
        [this] { return app->project; }, this);
    wait.exec();
}

void CMainFrame::OnStart() {
    Project* project = app->project;
    if (!project || project->SiteCount() == 0) return;
    app->modified = true;
    AskScriptConsent(this, *project);
    if (app->runner->Continue()) {
        WaitFor(Wait::Starting);
        RefreshAll(SiteId::None);
    }
    UpdateCommands();
}

void CMainFrame::PauseProject(bool showWait) {
    Project* project = app->project;
    if (!project || project->SiteCount() == 0) return;
    app->runner->Pause();
    if (showWait) WaitFor(Wait::Pausing);
    RefreshAll(SiteId::None);
}

void CMainFrame::OnPause() {
    PauseProject(true);
    UpdateCommands();
}

void CMainFrame::OnRestart() {
    Project* project = app->project;
    if (!project) return;
    CRestartDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted || !SaveQuery()) return;
    ClearViews();
    project->ResetAll(dialog.resetall);
    StartFromBeginning();
    if (!IsPaused()) WaitFor(Wait::Starting);
    RefreshAll(SiteId::None);
    app->modified = true;
    UpdateCommands();
}

void CMainFrame::OnReprocess() {
    Project* project = app->project;
    if (!project) return;
    project->ReprocessErrors();
    OnStart();
}

void CMainFrame::OnSiteEvent(SiteEvent event, SiteId site) {
    if (!app->project) return;
    switch (event) {
    case SiteEvent::WebSiteCreated:
    case SiteEvent::StateChanged:
        AfterStateChange(site);
        break;
    case SiteEvent::FileProcessed:
        if (!app->project->quietmode) SiteUpdate(site);
        break;
    case SiteEvent::LogLineWritten:
        UpdateStatus();
        break;
    }
}

void CMainFrame::AfterStateChange(SiteId site) {
    app->runner->SiteReported(closing ? EndReaction::Skip : EndReaction::React);
    RefreshAll(site);
    const auto reported = app->project ? app->project->SnapshotOf(site) : std::nullopt;
    // A site that unloads when done reports its end once unloaded.
    if (reported && reported->state == kStateUnloaded && reported->unloadwhendone) {
        DispatchViewNotice(1, site, true);
        projectbar->RemoveSiteItems(site);
    }
}

void CMainFrame::RunFinished(const RunEnd& end) {
    if (end.outcome != RunOutcome::Done) return;
    // Shown once the worker that reported has been answered, so it is not held while the user
    // reads.
    if (end.quit) {
        QTimer::singleShot(0, this, [this] { close(); });
    } else {
        QTimer::singleShot(
            0, this, [this] { ShellMessageBox(this, tr("Done!"), QMessageBox::Information); });
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    Project* project = app->project;
    if (project && project->IsRunning()) {
        closing = true;
        PauseProject(false);
    }
    if (app->modified) {
        auto answer = ShellMessageBox(
            this, tr("The current project has changed.\nWould you like to save the changes?"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            closing = false;
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) SaveProjectNow();
    }
    if (!SaveModifiedViews()) {
        closing = false;
        event->ignore();
        return;
    }
    QSettings settings = UserSettings();
    settings.setValue(QStringLiteral("Settings/State"), saveState());
    settings.setValue(QStringLiteral("Settings/Geometry"), saveGeometry());
    event->accept();
    QCoreApplication::quit();
}
