// FileActions: what every list of files offers on its selected files, alike from every list.
#pragma once

#include "app/engine/SiteBrowse.h"

#include <QString>

#include <functional>
#include <vector>

class CMainFrame;
class CSpiderApp;
class QMenu;
class QWidget;

// The commands of a file's pop-up menu, in the order the menu shows them.
enum class FileCommand {
    Open,
    OpenInBrowser,
    OpenInText,
    OpenInBinary,
    OpenWithProgram,
    OpenWithDefaultBrowser,
    OpenWithNotepad,
    OpenOnline,
    Download,
    Include,
    Exclude,
    ExportList,
    Properties,
};

class FileActions {
public:
    FileActions(CMainFrame* frame, CSpiderApp* app);

    // ---- One file each; true when the file's row should be redrawn ----
    bool Open(const NodeRef& file, const QString& findText = {}, bool caseSensitive = false);
    bool OpenInBrowser(const NodeRef& file);
    bool OpenOnline(const NodeRef& file);
    bool OpenInText(const NodeRef& file);
    bool OpenInBinary(const NodeRef& file);
    bool OpenWithProgram(const NodeRef& file, const QString& command = {});
    bool OpenWithDefaultBrowser(const NodeRef& file, const QString& command = {});
    bool OpenWithNotepad(const NodeRef& file);
    bool Download(const NodeRef& file);
    bool Include(const NodeRef& file);
    bool Exclude(const NodeRef& file);
    void Properties(const NodeRef& file);
    // A directory's rule: its path below the site's root, followed by "/".
    bool IncludeDirectory(const NodeRef& directory);
    bool ExcludeDirectory(const NodeRef& directory);

    bool ChooseToDoFile(SiteId site);
    bool ChooseScriptFile(SiteId site);

    // The address a file is shown at in the Browser view.
    QString BrowserAddress(const NodeRef& file);

    // Runs a command on each file in selection order; the files whose rows changed.
    // ExportList is the list's own business and runs nothing here.
    std::vector<NodeRef> Run(FileCommand command, const std::vector<NodeRef>& files);

    // The file pop-up: "&Open File", "Open File &With" and the rest; run is called with the
    // command chosen.
    static void FillFileMenu(QMenu* menu, const std::function<void(FileCommand)>& run,
                             bool exportEnabled);

private:
    CMainFrame* frame;
    CSpiderApp* app;
};
