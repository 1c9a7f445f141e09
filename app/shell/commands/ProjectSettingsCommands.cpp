// ProjectSettingsCommands: the project's dialogs; whatever they changed or dropped, the views show
// the project again afterwards.
#include "ProjectSettingsCommands.h"

#include "AppState.h"
#include "CommandIds.h"
#include "CommandState.h"
#include "MainFrame.h"
#include "ProjectFileCommands.h"
#include "SiteCommands.h"
#include "app/engine/model/Project.h"
#include "dialogs/DialogContext.h"
#include "dialogs/NewProjectDlg.h"
#include "dialogs/ProjectSummaryDlg.h"
#include "dialogs/WebSitesDlg.h"
#include "views/DesktopOpen.h"

#include <QAction>

namespace {

QString tr(const char* text) {
    return QObject::tr(text);
}

} // namespace

ProjectSettingsCommands::ProjectSettingsCommands(CMainFrame& window) : frame(window) {}

void ProjectSettingsCommands::CreateActions() {
    CommandTable& table = frame.Commands();
    table
        .Make(Cmd::ProjectSettings, tr("&Settings..."), tr("Edit Project Settings"),
              [this] { OnProjectSettings(); })
        ->setIcon(table.Icon(QStyle::SP_FileDialogDetailedView, "document-properties"));
    table
        .Make(Cmd::WebSites, tr("&Web Sites..."), tr("Display Select Web Site Dialog"),
              [this] { OnWebSites(); })
        ->setIcon(table.Icon(QStyle::SP_DriveNetIcon, "applications-internet"));
    table.Make(Cmd::FileTypes, tr("File &Types..."), tr("Edit Global File Type Filters"),
               [this] { frame.Sites().EditFileTypes(SiteId::None); });
    table.Make(Cmd::Summary, tr("S&ummary..."), tr("Displays Project Summary"),
               [this] { ShowSummary(); });
    table.Make(Cmd::ProjectDirectory, tr("Project Directory"),
               tr("Open the Project Directory in the file manager"), [this] { OpenFolder(false); });
    table.Make(Cmd::DownloadDirectory, tr("Download Directory"),
               tr("Open the Download Directory in the file manager"), [this] { OpenFolder(true); });
}

void ProjectSettingsCommands::Update(const CommandState& state) const {
    const CommandTable& table = frame.Commands();
    const bool open = state.project != nullptr;
    table.Enable(Cmd::ProjectSettings, open && !state.running);
    table.Enable(Cmd::WebSites, open && !state.running);
    table.Enable(Cmd::ProjectDirectory, open);
    table.Enable(Cmd::DownloadDirectory, open);
    table.Enable(Cmd::Summary, state.anyLoaded);
    table.Enable(Cmd::FileTypes, !state.running);
}

void ProjectSettingsCommands::ShowSummary() {
    AppState& app = frame.App();
    if (!app.project) return;
    CProjectSummaryDlg summary(*app.project, &app.globaltypes, &frame);
    summary.exec();
}

void ProjectSettingsCommands::OpenFolder(bool downloads) {
    const Project* project = frame.App().project;
    if (!project) return;
    const String& folder = downloads ? project->localpath : project->projectdir;
    DesktopOpen::OpenFolder(QString::fromUtf8(folder.GetString()));
}

void ProjectSettingsCommands::OnProjectSettings() {
    AppState& app = frame.App();
    Project* project = app.project;
    if (!project) return;
    CNewProjectDlg dialog(frame.Context(), project, &frame);
    if (dialog.exec() != QDialog::Accepted) {
        // Sites may have been removed or edited before Cancel; nothing may
        // keep showing one that is gone.
        frame.ClearViews();
        frame.RefreshAll(SiteId::None);
        return;
    }
    ProjectFileCommands& file = frame.ProjectFile();
    file.projectpath = QString::fromUtf8(project->projectdir.GetString()) + "/" +
                       QString::fromUtf8(project->projectname.GetString()) + ".lmp";
    file.ConfirmOutsidePaths(project);
    app.AddToRecentProjects(file.projectpath);
    frame.RefreshTitle();
    app.modified = true;
    frame.RefreshAll(SiteId::None);
}

void ProjectSettingsCommands::OnWebSites() {
    AppState& app = frame.App();
    if (!app.project) return;
    CWebSitesDlg dialog(frame.Context(), app.project, &frame);
    bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted) {
        frame.ClearViews();
        frame.RefreshAll(SiteId::None);
        return;
    }
    frame.RefreshAll(SiteId::None);
    app.modified = true;
}
