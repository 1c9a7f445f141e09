// CHelpPage: the Help page: the program's help contents from the internal server.
#include "HelpPage.h"

#include "AppState.h"
#include "WebViewSetup.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

CHelpPage::CHelpPage(const AppState& application, QWidget* parent)
    : QWidget(parent), app(application) {
    setObjectName(QStringLiteral("HelpPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QString CHelpPage::ContentsUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/linkmoordefault/doc/Contents.htm")
        .arg(app.serverport);
}

QWebEngineView* CHelpPage::Browser() {
    if (browser) return browser;
    browser = new QWebEngineView(this);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    SetUpWebView(browser);
    layout()->addWidget(browser);
    browser->load(QUrl(ContentsUrl()));
    return browser;
}

void CHelpPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Browser();
}
