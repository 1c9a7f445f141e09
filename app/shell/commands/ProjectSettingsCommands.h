// ProjectSettingsCommands: the Project menu's commands on the project as a whole: its settings,
// its web sites, the global file types, the summary and the project's folders.
#pragma once

class CMainFrame;
struct CommandState;

class ProjectSettingsCommands {
public:
    explicit ProjectSettingsCommands(CMainFrame& frame);

    void CreateActions();
    void Update(const CommandState& state) const;

    void OnProjectSettings();
    void OnWebSites();

private:
    void ShowSummary();
    // The project's folder (or its download folder) in the desktop's file manager.
    void OpenFolder(bool downloads);

    CMainFrame& frame;
};
