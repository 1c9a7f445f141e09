// AskForPassword: the site login box a crawl shows when a server asks for credentials.
#pragma once

#include <QString>

class QWidget;

// Shows the box on the calling (window) thread; false when cancelled. The
// password field never echoes and nothing here logs or keeps the secret.
bool AskForPassword(QWidget* parent, const QString& url, const QString& realm, QString& user,
                    QString& password);
