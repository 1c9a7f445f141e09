// MappingCommands: the runner starts and pauses the sites; the window waits in a modal box until
// they have, and asks before scripts run.
#include "MappingCommands.h"

#include "AppState.h"
#include "CommandIds.h"
#include "CommandState.h"
#include "MainFrame.h"
#include "ProjectFileCommands.h"
#include "RestartDlg.h"
#include "ScriptConsent.h"
#include "ShellMessage.h"
#include "WaitDialog.h"
#include "app/engine/model/Project.h"
#include "app/engine/run/ProjectRunner.h"

#include <QTimer>

namespace {

QString tr(const char* text) {
    return QObject::tr(text);
}

} // namespace

MappingCommands::MappingCommands(CMainFrame& window) : frame(window) {}

void MappingCommands::CreateActions() {
    CommandTable& table = frame.Commands();
    table
        .Make(Cmd::Start, tr("&Start / Continue"), tr("Start/Continue site mapping"),
              [this] { OnStart(); })
        ->setIcon(table.Icon(QStyle::SP_MediaPlay, "media-playback-start"));
    table
        .Make(Cmd::Pause, tr("&Pause / Stop"), tr("Pause/Stop site mapping"), [this] { OnPause(); })
        ->setIcon(table.Icon(QStyle::SP_MediaPause, "media-playback-pause"));
    table
        .Make(Cmd::Restart, tr("&Restart..."), tr("Restart mapping a web site"),
              [this] { OnRestart(); })
        ->setIcon(table.Icon(QStyle::SP_BrowserReload, "view-refresh"));
    table.Make(Cmd::Reprocess, tr("Reprocess &Error Pages"), tr("Reprocess pages with errors"),
               [this] { OnReprocess(); });
}

void MappingCommands::Update(const CommandState& state) const {
    const CommandTable& table = frame.Commands();
    const bool startable = state.project && state.project->HasStartable();
    table.Enable(Cmd::Start, state.project && state.paused && startable);
    table.Enable(Cmd::Pause, !state.paused);
    table.Enable(Cmd::Restart, state.project && state.paused);
    table.Enable(Cmd::Reprocess, state.project && !state.running && state.anyLoaded);
}

bool MappingCommands::IsPaused() const {
    const AppState& app = frame.App();
    return !app.runner || app.runner->IsPaused();
}

void MappingCommands::StartFromBeginning() {
    AppState& app = frame.App();
    AskScriptConsent(&frame, *app.project);
    app.runner->Start();
}

void MappingCommands::WaitFor(Wait mode) {
    CWaitDialog wait(
        mode == Wait::Starting ? CWaitDialog::Starting : CWaitDialog::Pausing,
        [this] { return frame.App().project; }, &frame);
    wait.exec();
}

void MappingCommands::OnStart() {
    AppState& app = frame.App();
    Project* project = app.project;
    if (!project || project->SiteCount() == 0) return;
    app.modified = true;
    AskScriptConsent(&frame, *project);
    if (app.runner->Continue()) {
        WaitFor(Wait::Starting);
        frame.RefreshAll(SiteId::None);
    }
    frame.UpdateCommands();
}

void MappingCommands::PauseProject(bool showWait) {
    AppState& app = frame.App();
    Project* project = app.project;
    if (!project || project->SiteCount() == 0) return;
    app.runner->Pause();
    if (showWait) WaitFor(Wait::Pausing);
    frame.RefreshAll(SiteId::None);
}

void MappingCommands::OnPause() {
    PauseProject(true);
    frame.UpdateCommands();
}

void MappingCommands::OnRestart() {
    AppState& app = frame.App();
    Project* project = app.project;
    if (!project) return;
    CRestartDlg dialog(&frame);
    if (dialog.exec() != QDialog::Accepted || !frame.ProjectFile().SaveQuery()) return;
    frame.ClearViews();
    project->ResetAll(dialog.resetall);
    StartFromBeginning();
    if (!IsPaused()) WaitFor(Wait::Starting);
    frame.RefreshAll(SiteId::None);
    app.modified = true;
    frame.UpdateCommands();
}

void MappingCommands::OnReprocess() {
    Project* project = frame.App().project;
    if (!project) return;
    project->ReprocessErrors();
    OnStart();
}

void MappingCommands::RunFinished(const RunEnd& end) {
    if (end.outcome != RunOutcome::Done) return;
    // Shown once the worker that reported has been answered, so it is not held while the user
    // reads.
    if (end.quit) {
        QTimer::singleShot(0, &frame, [this] { frame.close(); });
    } else {
        QTimer::singleShot(
            0, &frame, [this] { ShellMessageBox(&frame, tr("Done!"), QMessageBox::Information); });
    }
}
