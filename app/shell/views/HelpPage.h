// CHelpPage: the Help page: the program's help contents from the internal server.
#pragma once

#include <QWidget>

class AppState;
class QWebEngineView;

// The embedded browser is made the first time the page is shown, so a window whose help is
// never looked at starts no browser engine.
class CHelpPage : public QWidget {
    Q_OBJECT
public:
    explicit CHelpPage(const AppState& app, QWidget* parent = nullptr);

    // The contents' address on the internal server.
    QString ContentsUrl() const;
    // The browser, made and pointed at the contents on first use.
    QWebEngineView* Browser();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const AppState& app;
    QWebEngineView* browser = nullptr;
};
