// CHttpToolDlg: one of the four HTTP probes of a single URL (headers, server, head section,
// page text), fetched without holding up the window.
#pragma once

#include "app/engine/access/HttpProbe.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class CHttpToolDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHttpToolDlg(HttpProbeKind kind, QWidget* parent = nullptr);
    ~CHttpToolDlg() override;

    static QString Title(HttpProbeKind kind);

    // Takes the URL from the edit box and starts the probe; the result box shows its outcome
    // when it ends.
    void Get();
    // Gives up the probe under way: the result box stays empty and the fetch's outcome, whenever
    // it comes, is dropped.
    void Cancel();
    bool IsBusy() const { return job != nullptr; }
    // The last result as the probe made it, line ends and all.
    const QString& ResultText() const { return shown; }

public slots:
    void done(int result) override;

private:
    struct Job;
    void ShowBusy(bool busy);
    void ShowResult(const QString& text);

    HttpProbeKind kind;
    QLineEdit* url;
    QPushButton* get;
    QPlainTextEdit* result;
    QProgressBar* busy;
    QPushButton* cancel;
    QString shown;
    // Shared with the worker, so that neither outlives what it reads.
    std::shared_ptr<Job> job;
};
