// MappingCommands: Start, Pause, Restart and Reprocess of the Project menu, and what the end of a
// run asks of the window.
#pragma once

class CMainFrame;
struct CommandState;
struct RunEnd;

class MappingCommands {
public:
    explicit MappingCommands(CMainFrame& frame);

    void CreateActions();
    void Update(const CommandState& state) const;

    // Nothing runs, or the user paused: Start is offered, Pause is not.
    bool IsPaused() const;

    void OnStart();
    void OnPause();
    void OnRestart();
    void OnReprocess();

    // Start from the beginning; paused again at once when nothing started.
    void StartFromBeginning();
    void PauseProject(bool showWait);
    // What the end of a run asks of the window, once the runner has saved.
    void RunFinished(const RunEnd& end);

private:
    enum class Wait { Starting, Pausing };
    void WaitFor(Wait mode);

    CMainFrame& frame;
};
