// ScriptConsent: a project's scripts run only once the user has allowed them.
#pragma once

class Project;
class QWidget;

// Before mapping starts: when the project has scripts bound to enabled events and nobody was
// asked yet, names the script files and asks. Yes lets them run; No maps without them, and each
// site's log says why. The answer holds until the project is closed and is never saved.
void AskScriptConsent(QWidget* parent, Project& project);
