// CWaitDialog: closes once the threads have started or stopped, or have all settled.
#include "WaitDialog.h"

#include "app/engine/model/Project.h"

#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

CWaitDialog::CWaitDialog(Mode waitMode, std::function<Project*()> project, QWidget* parent)
    : QDialog(parent), mode(waitMode), current(std::move(project)) {
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(mode == Starting ? tr("Starting...") : tr("Pausing..."));
    setModal(true);
    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    bar->setMinimumWidth(240);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
}

bool CWaitDialog::Finished(Mode mode, const Project* project) {
    if (!project) return true;
    if (mode == Starting && project->IsRunning()) return true;
    if (mode == Pausing && project->IsIdle()) return true;
    return project->AllInState(true, kStateMaskSettled);
}

void CWaitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!timer) timer = startTimer(250);
}

void CWaitDialog::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer) {
        QDialog::timerEvent(event);
        return;
    }
    if (Finished(mode, current())) {
        killTimer(timer);
        timer = 0;
        accept();
        return;
    }
    bar->setValue(bar->value() >= 100 ? 0 : bar->value() + 10);
}
