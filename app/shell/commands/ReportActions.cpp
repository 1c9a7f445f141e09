// ReportActions: reports and exports read the whole project, so they are built off the window's
// thread while a modal progress box keeps the window painting and the project unchanged.
#include "ReportActions.h"

#include "AppState.h"
#include "CommandIds.h"
#include "ShellMessage.h"
#include "dialogs/ExportOptionsDlg.h"
#include "dialogs/SiteChoiceDlg.h"
#include "views/ChildView.h"
#include "views/ViewHost.h"

#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"
#include "app/reports/Reports.h"
#include "app/reports/TextExport.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>

#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr const char* kMenuTexts[kReportKindCount] = {
    "Project Summary",   "Web Site Summary...", "Files...",
    "Page Errors...",    "Keyword Matches...",  "Links...",
    "Broken Links...",   "Discarded Links...",  "Email Addresses...",
    "External Links...",
};

// Runs work on a thread of its own. The window keeps painting but takes no input meanwhile, so
// nothing the user does can change the project while work reads it; the box shows only when the
// work takes a while.
void RunBusy(QWidget* parent, const QString& label, const std::function<void()>& work) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QProgressDialog progress(label, QString(), 0, 0, parent);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    progress.setCancelButton(nullptr);
    std::atomic<bool> done = false;
    QEventLoop loop;
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    progress.hide();
    QGuiApplication::restoreOverrideCursor();
}

// The web sites a report or an export may cover, templates left out.
std::vector<SiteSnapshot> ChoosableSites(const Project& project) {
    std::vector<SiteSnapshot> sites;
    for (SiteSnapshot& site : project.Snapshots())
        if (!site.IsTemplate()) sites.push_back(std::move(site));
    return sites;
}

} // namespace

ReportActions::ReportActions(ViewHost& viewHost) : host(viewHost), app(viewHost.App()) {}

// The report commands share their range with "Keywords...", whose id they step over.
int ReportActions::CommandOf(ReportKind kind) {
    const int command = Cmd::ReportFirst + static_cast<int>(kind);
    return command >= Cmd::Keywords ? command + 1 : command;
}

std::optional<ReportKind> ReportActions::KindOf(int command) {
    if (command == Cmd::Keywords) return std::nullopt;
    const int index = command - Cmd::ReportFirst - (command > Cmd::Keywords ? 1 : 0);
    if (index < 0 || index >= kReportKindCount) return std::nullopt;
    return ReportKinds()[index].kind;
}

QString ReportActions::MenuText(ReportKind kind) {
    return QString::fromLatin1(kMenuTexts[static_cast<int>(kind)]);
}

bool ReportActions::RunReport(ReportKind kind) {
    Project* project = app.project;
    if (!project || project->IsRunning()) return false;
    ReportOptions options;
    options.serverport = app.serverport;
    options.version = app.version.toStdString();
    if (kind != ReportKind::kProjectSummary) {
        const std::vector<SiteSnapshot> sites = ChoosableSites(*project);
        if (sites.empty()) {
            ShellMessageBox(host.Window(), QStringLiteral("No Web Sites"), QMessageBox::Warning);
            return false;
        }
        SiteId chosen = sites.front().id;
        if (sites.size() > 1) {
            const std::optional<SiteId> answer = CSiteChoiceDlg::Ask(sites, host.Window());
            if (!answer) return false;
            chosen = *answer;
        }
        if (chosen != SiteId::None) {
            options.site = project->FindWebSite(chosen);
            if (!options.site) return false;
        }
    }
    ReportResult result;
    RunBusy(host.Window(), QStringLiteral("Writing %1").arg(MenuText(kind).remove("...")),
            [&] { result = WriteReport(*project, kind, options); });
    if (result.status != ReportStatus::kWritten) {
        ShellMessageBox(host.Window(), QString::fromStdString(result.message),
                        result.status == ReportStatus::kNoWebSites ? QMessageBox::Warning
                                                                   : QMessageBox::Critical);
        return false;
    }
    host.OpenView(kViewBrowser, QString::fromStdString(result.path), false);
    return true;
}

bool ReportActions::ExportPages() {
    return RunExport(Export::Pages);
}
bool ReportActions::ExportLinks() {
    return RunExport(Export::Links);
}

bool ReportActions::RunExport(Export what) {
    Project* project = app.project;
    if (!project || project->IsRunning()) return false;
    const bool pages = what == Export::Pages;
    const QString title = pages ? QStringLiteral("Export Pages") : QStringLiteral("Export Links");
    const QString folder = QString::fromUtf8(project->projectdir.GetString());
    const QString path = ShellChooseFile(
        host.Window(), FileChoice::Save, title, folder + (pages ? "/Pages.txt" : "/Links.txt"),
        QStringLiteral("Text Files (*.txt;*.csv;*.tab;*.asc)"), QStringLiteral("txt"));
    if (path.isEmpty()) return false;
    CExportOptionsDlg options(pages ? CExportOptionsDlg::What::Pages
                                    : CExportOptionsDlg::What::Links,
                              ChoosableSites(*project), path, host.Window());
    if (options.exec() != QDialog::Accepted) return false;
    const WebSite* site = nullptr;
    if (options.site != SiteId::None && !(site = project->FindWebSite(options.site))) return false;
    options.pages.site = site;
    options.links.site = site;
    std::string message;
    bool written = false;
    RunBusy(host.Window(), title, [&] {
        const std::string text =
            pages ? ::ExportPages(*project, options.pages) : ::ExportLinks(*project, options.links);
        written = WriteExportFile(path.toStdString(), text, message);
    });
    if (!written) {
        ShellMessageBox(host.Window(), QString::fromStdString(message), QMessageBox::Critical);
        return false;
    }
    ShellMessageBox(host.Window(), QStringLiteral("Export Complete"), QMessageBox::Information);
    return true;
}
