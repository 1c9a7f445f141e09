// WebViewSetup: how every embedded browser of the window is set up.
#include "WebViewSetup.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

void SetUpWebView(QWebEngineView* view) {
    QWebEngineSettings* settings = view->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}
