// WebViewSetup: how every embedded browser of the window is set up.
#pragma once

class QWebEngineView;

// Pages from the internal server must not read local files, and local files must not reach the
// network; every embedded browser goes through this before it loads anything.
void SetUpWebView(QWebEngineView* view);
