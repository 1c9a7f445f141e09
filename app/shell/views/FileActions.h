// FileActions: what every list of files offers on its selected files, alike from every list.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QString>

#include <functional>
#include <vector>

class AppState;
class QMenu;
class QWidget;
class ViewHost;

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
    // How long an action waits for a site the crawl keeps busy.
    static constexpr int kLockMilliseconds = 1000;

    explicit FileActions(ViewHost& host);

    // ---- One file each; true when the file's row should be redrawn ----
    bool Open(const NodeRef& file, const QString& findText = {}, bool caseSensitive = false);
    bool OpenInBrowser(const NodeRef& file);
    bool OpenOnline(const NodeRef& file);
    bool OpenInText(const NodeRef& file);
    bool OpenInBinary(const NodeRef& file);
    // True when this action downloaded the file.
    bool OpenWithProgram(const NodeRef& file, const QString& command = {});
    bool OpenWithDefaultBrowser(const NodeRef& file, const QString& command = {});
    bool OpenWithNotepad(const NodeRef& file);
    // Fetches the file now, off the window's thread; the window stays live meanwhile. True when
    // it was downloaded.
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
    // The same from what was read of the file: the live URL until it is downloaded, then the
    // internal server's address of the copy, or the copy itself without the server.
    static QString BrowserAddressOf(const FileFacts& facts, bool useInternalServer, int port);
    // The internal server's address of a URL's place below the local root: the server's folder
    // name carries its port as saved ("127.0.0.1.8080/"), never the URL's "host:port".
    static QString InternalAddressOfUrl(int port, const std::string& url, bool folder);

    // Runs a command on each file in selection order; the files whose rows changed.
    // ExportList is the list's own business and runs nothing here.
    std::vector<NodeRef> Run(FileCommand command, const std::vector<NodeRef>& files);

    // The file pop-up: "&Open File", "Open File &With" and the rest; run is called with the
    // command chosen.
    static void FillFileMenu(QMenu* menu, const std::function<void(FileCommand)>& run,
                             bool exportEnabled);

private:
    enum class Check { Declined, Downloaded, Kept };
    bool Facts(const NodeRef& file, FileFacts& facts) const;
    // Asks to download a file not downloaded yet; Declined ends the action.
    Check DownloadCheck(const NodeRef& file, const FileFacts& facts);
    bool ShowIn(int kind, const QString& address, const NodeRef& file);
    bool OpenLocal(int kind, const NodeRef& file);
    bool AddRule(const NodeRef& node, bool include);
    bool ChooseSiteFile(SiteId site, bool script);
    QWidget* Parent() const;

    ViewHost& host;
    AppState& app;
    bool downloading = false; // one download at a time: the window waits for it
};
