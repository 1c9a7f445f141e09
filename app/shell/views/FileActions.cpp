// FileActions: what every list of files offers on its selected files, alike from every list.
#include "FileActions.h"

#include "dialogs/FilePropertiesDlg.h"
#include "dialogs/WebSiteSettingsDlg.h"

#include "AppState.h"
#include "ChildView.h"
#include "DesktopOpen.h"
#include "ShellMessage.h"
#include "ViewHost.h"
#include "app/engine/run/CrossThread.h"
#include "app/engine/model/Project.h"
#include "app/engine/access/SiteEdits.h"
#include "app/engine/model/WebSite.h"
#include "inet/InetFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressDialog>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

constexpr auto kWait = std::chrono::milliseconds(FileActions::kLockMilliseconds);

QString Text(const std::string& text) {
    return QString::fromUtf8(text.c_str());
}

QString Stripped(const std::string& url) {
    String out;
    InetFile::StripServiceType(url.c_str(), out);
    return QString::fromUtf8(out.GetString() ? out.GetString() : "");
}

QString InternalAddress(int port, const QString& path) {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path);
}

// ".pdf" from a local path; empty without one.
QString LocalExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : '.' + suffix.toLower();
}

} // namespace

FileActions::FileActions(ViewHost& viewHost) : host(viewHost), app(viewHost.App()) {}

QWidget* FileActions::Parent() const {
    return host.Window();
}

bool FileActions::Facts(const NodeRef& file, FileFacts& facts) const {
    if (!app.project || !file.IsFile()) return false;
    return SiteBrowse::ReadFileFacts(*app.project, file, kWait, facts) == SiteAccess::Done;
}

QString FileActions::BrowserAddressOf(const FileFacts& facts, bool useInternalServer, int port) {
    if (!facts.row.downloaded) return Text(facts.row.url);
    if (facts.localizefiles && !useInternalServer) return Text(facts.localpath);
    // The server answers below the local root, where a copy lies under its local name, which
    // is not its URL: a port, for one, is part of the server's folder name.
    QString relative = Text(facts.localpath);
    const QString root = Text(facts.localroot);
    if (root.isEmpty() || !relative.startsWith(root))
        return InternalAddress(port, Stripped(facts.row.url));
    relative = relative.mid(root.size());
    while (relative.startsWith('/'))
        relative.remove(0, 1);
    return InternalAddress(port, relative);
}

QString FileActions::InternalAddressOfUrl(int port, const std::string& url, bool folder) {
    unsigned long service = 0;
    String server, object;
    unsigned short urlPort = 0;
    if (!InetFile::ParseURL(url.c_str(), service, server, object, urlPort))
        return InternalAddress(port, Stripped(url));
    QString path = Text(WebSite::ServerFolderOf(url.c_str())) +
                   QString::fromUtf8(object.GetString() ? object.GetString() : "");
    if (folder) {
        while (path.endsWith('/'))
            path.chop(1);
        path += '/';
    }
    return InternalAddress(port, path);
}

QString FileActions::BrowserAddress(const NodeRef& file) {
    FileFacts facts;
    if (!Facts(file, facts)) return {};
    return BrowserAddressOf(facts, app.settings.UseInternalServer, app.serverport);
}

bool FileActions::ShowIn(int kind, const QString& address, const NodeRef& file) {
    CChildView* view = host.OpenView(kind, address, false);
    if (!view) return false;
    // The view may show where the file lies.
    view->ShowNode(NodeRef{file.site, file.dir, {}});
    return true;
}

bool FileActions::Open(const NodeRef& file, const QString& findText, bool caseSensitive) {
    FileFacts facts;
    if (!Facts(file, facts)) return false;
    if (!facts.hastype) {
        ShellMessageBox(Parent(),
                        QStringLiteral("Don't Know How To Open:\n%1").arg(Text(facts.row.url)),
                        QMessageBox::Warning);
        return false;
    }
    switch (facts.openwith) {
    case 0: {
        QString address = BrowserAddressOf(facts, app.settings.UseInternalServer, app.serverport);
        if (facts.row.downloaded && !facts.localizefiles && !findText.isEmpty())
            address +=
                QStringLiteral("?LINKMOORFIND=%1&CS=%2")
                    .arg(findText, caseSensitive ? QStringLiteral("-1") : QStringLiteral("0"));
        ShowIn(kViewBrowser, address, file);
        return false;
    }
    case 1:
        return OpenLocal(kViewText, file);
    case 2:
        return OpenLocal(kViewBinary, file);
    default:
        return OpenWithProgram(file);
    }
}

bool FileActions::OpenInBrowser(const NodeRef& file) {
    FileFacts facts;
    if (!Facts(file, facts)) return false;
    ShowIn(kViewBrowser, BrowserAddressOf(facts, app.settings.UseInternalServer, app.serverport),
           file);
    return false;
}

bool FileActions::OpenOnline(const NodeRef& file) {
    FileFacts facts;
    if (!Facts(file, facts)) return false;
    ShowIn(kViewBrowser, Text(facts.row.url), file);
    return false;
}

FileActions::Check FileActions::DownloadCheck(const NodeRef& file, const FileFacts& facts) {
    if (facts.row.downloaded) return Check::Kept;
    const QString question =
        QStringLiteral("%1 is not downloaded.\nWould you like to download it now?")
            .arg(Text(facts.row.url));
    if (ShellMessageBox(Parent(), question, QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return Check::Declined;
    return Download(file) ? Check::Downloaded : Check::Kept;
}

bool FileActions::OpenLocal(int kind, const NodeRef& file) {
    FileFacts facts;
    if (!Facts(file, facts)) return false;
    const Check check = DownloadCheck(file, facts);
    if (check == Check::Declined) return false;
    ShowIn(kind, Text(facts.localpath), file);
    return check == Check::Downloaded;
}

bool FileActions::OpenInText(const NodeRef& file) {
    return OpenLocal(kViewText, file);
}

bool FileActions::OpenInBinary(const NodeRef& file) {
    return OpenLocal(kViewBinary, file);
}

bool FileActions::OpenWithProgram(const NodeRef& file, const QString& command) {
    FileFacts facts;
    if (!Facts(file, facts)) return false;
    bool downloaded = false;
    if (!facts.row.downloaded) {
        // Nothing is opened but a copy on this machine.
        if (DownloadCheck(file, facts) != Check::Downloaded) return false;
        downloaded = true;
    }
    const QString path = Text(facts.localpath);
    const QString extension = LocalExtension(path);
    if (path.isEmpty() || extension.isEmpty()) {
        ShellMessageBox(Parent(), QStringLiteral("Can't View File"), QMessageBox::Warning);
        return downloaded;
    }
    bool safe = false;
    QString typeName;
    {
        std::lock_guard guard(app.globaltypes.lock);
        if (const FileType* type = app.globaltypes.FindExtension(extension.toUtf8().constData())) {
            safe = type->safe;
            typeName =
                QString::fromUtf8(type->ostypename.GetString() ? type->ostypename.GetString() : "");
        }
    }
    if (!safe) {
        const QString question =
            QStringLiteral("Some files can harm your computer. If the\nfile information below "
                           "looks suspicious, or\nyou do not fully trust the source, do not\nopen "
                           "this file.\n\nFile Name: %1\nFile Type: %2\n\nWould you like to open "
                           "this file?")
                .arg(QFileInfo(path).fileName(), typeName);
        if (ShellMessageBox(Parent(), question, QMessageBox::Warning,
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return downloaded;
    }
    QString program = command;
    // Whatever the type or the template says, code that came from the web is only ever read.
    if (DesktopOpen::IsRunnable(path))
        program = DesktopOpen::TextEditorCommand();
    else if (program.isEmpty())
        program = DesktopOpen::AssociatedCommand(extension).remove('"');
    if (program.isEmpty()) {
        ShellMessageBox(Parent(),
                        QStringLiteral("Could not find a suitable execuatble to run ") + extension,
                        QMessageBox::Warning);
        return downloaded;
    }
    DesktopOpen::Start(DesktopOpen::Expand(program, path));
    return downloaded;
}

bool FileActions::OpenWithDefaultBrowser(const NodeRef& file, const QString& command) {
    FileFacts facts;
    if (!Facts(file, facts)) return false;
    String extension;
    if (!InetFile::GetFilenameExt(facts.row.url.c_str(), extension) || extension.IsEmpty()) {
        ShellMessageBox(Parent(), QStringLiteral("Can't View File"), QMessageBox::Warning);
        return false;
    }
    const QString target =
        facts.row.downloaded
            ? BrowserAddressOf(facts, app.settings.UseInternalServer, app.serverport)
            : Text(facts.row.url);
    Launch launch;
    if (QFileInfo(target).isAbsolute() && DesktopOpen::IsRunnable(target))
        launch = DesktopOpen::Expand(DesktopOpen::TextEditorCommand(), target);
    else if (!command.isEmpty())
        launch = DesktopOpen::Expand(command, target);
    else
        launch.desktopTarget = target;
    if (launch.program.isEmpty() && launch.desktopTarget.isEmpty()) return false;
    DesktopOpen::Start(launch);
    return false;
}

bool FileActions::OpenWithNotepad(const NodeRef& file) {
    const QString editor = DesktopOpen::TextEditorCommand();
    if (editor.isEmpty()) {
        ShellMessageBox(Parent(),
                        QStringLiteral("Could not find a suitable execuatble to run ") +
                            QStringLiteral(".txt"),
                        QMessageBox::Warning);
        return false;
    }
    return OpenWithProgram(file, editor);
}

bool FileActions::Download(const NodeRef& file) {
    FileFacts facts;
    if (downloading || !Facts(file, facts)) return false;
    struct Waiting {
        std::mutex lock;
        SiteEdits::DownloadOutcome outcome;
        bool finished = false;
    };
    auto waiting = std::make_shared<Waiting>();
    QEventLoop loop;
    QObject* receiver = &loop;
    const bool started = SiteEdits::StartDownload(
        *app.project, file.site, facts.row.url,
        [waiting, receiver](const SiteEdits::DownloadOutcome& outcome) {
            {
                std::lock_guard guard(waiting->lock);
                waiting->outcome = outcome;
                waiting->finished = true;
            }
            PostToThread(receiver, [receiver] { static_cast<QEventLoop*>(receiver)->quit(); });
        });
    if (!started) return false;
    downloading = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QProgressDialog progress(QStringLiteral("Downloading %1").arg(Text(facts.row.url)), QString(),
                             0, 0, Parent());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setCancelButton(nullptr);
    progress.show();
    for (;;) {
        {
            std::lock_guard guard(waiting->lock);
            if (waiting->finished) break;
        }
        loop.exec();
    }
    progress.hide();
    QGuiApplication::restoreOverrideCursor();
    downloading = false;
    const bool downloaded = waiting->outcome.downloaded;
    if (downloaded) app.modified = true;
    if (waiting->outcome.recorded) host.SiteUpdate(file.site);
    return downloaded;
}

bool FileActions::AddRule(const NodeRef& node, bool include) {
    if (!app.project) return false;
    std::string rule;
    if (node.IsFile()) {
        rule = node.file;
    } else {
        SiteBrowseInfo site;
        if (SiteBrowse::ReadSite(*app.project, node.site, kWait, site) != SiteAccess::Done)
            return false;
        rule = node.dir;
        if (QString::fromStdString(rule).startsWith(Text(site.rooturl), Qt::CaseInsensitive))
            rule.erase(0, site.rooturl.size());
        while (!rule.empty() && rule.front() == '/')
            rule.erase(0, 1);
        if (rule.empty() || rule.back() != '/') rule += '/';
    }
    bool added = false;
    const SiteAccess access =
        include ? SiteEdits::AddInclude(*app.project, node.site, rule, kWait, added)
                : SiteEdits::AddExclude(*app.project, node.site, rule, kWait, added);
    if (access == SiteAccess::Done) app.modified = true;
    return added;
}

bool FileActions::Include(const NodeRef& file) {
    return file.IsFile() && AddRule(file, true);
}

bool FileActions::Exclude(const NodeRef& file) {
    return file.IsFile() && AddRule(file, false);
}

void FileActions::Properties(const NodeRef& file) {
    FileFacts facts;
    if (!Facts(file, facts)) return;
    CFilePropertiesDlg dialog(facts, &app.globaltypes, Parent());
    dialog.exec();
}

bool FileActions::IncludeDirectory(const NodeRef& directory) {
    return AddRule(NodeRef{directory.site, directory.dir, {}}, true);
}

bool FileActions::ExcludeDirectory(const NodeRef& directory) {
    return AddRule(NodeRef{directory.site, directory.dir, {}}, false);
}

bool FileActions::ChooseSiteFile(SiteId site, bool script) {
    Project* project = app.project;
    if (!project) return false;
    QString current;
    if (project->UseWebSite(site, kWait, [&](WebSite& web) {
            const String& name = script ? web.scriptfilename : web.todofilename;
            current = QString::fromStdString(
                project->ResolvePath(name.GetString() ? name.GetString() : ""));
        }) != SiteAccess::Done)
        return false;
    DialogContext context;
    context.projectdir = &app.projectdir;
    context.installpath = app.installpath;
    const QString path = ChooseSiteTextFile(Parent(), context, script, current);
    if (path.isEmpty()) return false;
    const QByteArray chosen = path.toUtf8();
    if (project->UseWebSite(site, kWait, [&](WebSite& web) {
            (script ? web.scriptfilename : web.todofilename) = chosen.constData();
        }) != SiteAccess::Done)
        return false;
    app.modified = true;
    return true;
}

bool FileActions::ChooseToDoFile(SiteId site) {
    return ChooseSiteFile(site, false);
}

bool FileActions::ChooseScriptFile(SiteId site) {
    return ChooseSiteFile(site, true);
}

std::vector<NodeRef> FileActions::Run(FileCommand command, const std::vector<NodeRef>& files) {
    std::vector<NodeRef> changed;
    for (const NodeRef& file : files) {
        if (!file.IsFile()) continue;
        bool redraw = false;
        switch (command) {
        case FileCommand::Open:
            redraw = Open(file);
            break;
        case FileCommand::OpenInBrowser:
            OpenInBrowser(file);
            break;
        case FileCommand::OpenInText:
            redraw = OpenInText(file);
            break;
        case FileCommand::OpenInBinary:
            redraw = OpenInBinary(file);
            break;
        case FileCommand::OpenWithProgram:
            redraw = OpenWithProgram(file);
            break;
        case FileCommand::OpenWithDefaultBrowser:
            OpenWithDefaultBrowser(file);
            break;
        case FileCommand::OpenWithNotepad:
            redraw = OpenWithNotepad(file);
            break;
        case FileCommand::OpenOnline:
            OpenOnline(file);
            break;
        case FileCommand::Download:
            redraw = Download(file);
            break;
        case FileCommand::Include:
            Include(file);
            break;
        case FileCommand::Exclude:
            Exclude(file);
            break;
        case FileCommand::Properties:
            Properties(file);
            return changed;
        case FileCommand::ExportList:
            return changed;
        }
        if (redraw) changed.push_back(file);
    }
    return changed;
}

void FileActions::FillFileMenu(QMenu* menu, const std::function<void(FileCommand)>& run,
                               bool exportEnabled) {
    auto add = [&](QMenu* into, const QString& text, FileCommand command) {
        QAction* action = into->addAction(text);
        action->setData(static_cast<int>(command));
        QObject::connect(action, &QAction::triggered, menu, [run, command] { run(command); });
        return action;
    };
    add(menu, QStringLiteral("&Open File"), FileCommand::Open);
    QMenu* with = menu->addMenu(QStringLiteral("Open File &With"));
    add(with, QStringLiteral("Browser View"), FileCommand::OpenInBrowser);
    add(with, QStringLiteral("Text View"), FileCommand::OpenInText);
    add(with, QStringLiteral("Binary View"), FileCommand::OpenInBinary);
    add(with, QStringLiteral("Shell"), FileCommand::OpenWithProgram);
    add(with, QStringLiteral("Default Browser"), FileCommand::OpenWithDefaultBrowser);
    add(with, QStringLiteral("Notepad"), FileCommand::OpenWithNotepad);
    menu->addSeparator();
    add(menu, QStringLiteral("Open File Online"), FileCommand::OpenOnline);
    add(menu, QStringLiteral("&Download File"), FileCommand::Download);
    add(menu, QStringLiteral("&Include File"), FileCommand::Include);
    add(menu, QStringLiteral("E&xclude File"), FileCommand::Exclude);
    menu->addSeparator();
    add(menu, QStringLiteral("&Export List..."), FileCommand::ExportList)
        ->setEnabled(exportEnabled);
    add(menu, QStringLiteral("File &Properties..."), FileCommand::Properties);
}
