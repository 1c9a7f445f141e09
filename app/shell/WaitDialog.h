// CWaitDialog: the small modal progress box shown while site threads start or pause.
#pragma once

#include <QDialog>

#include <functional>

class Project;
class QProgressBar;

// Polls the project every 250 ms on the window's thread; its own event loop
// keeps the workers' reports flowing meanwhile, so no worker waits on it.
class CWaitDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { Starting, Pausing };
    CWaitDialog(Mode mode, std::function<Project*()> project, QWidget* parent = nullptr);

    // True when the wait is over for this project as it is now.
    static bool Finished(Mode mode, const Project* project);

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override {}

private:
    Mode mode;
    std::function<Project*()> current;
    QProgressBar* bar;
    int timer = 0;
};
