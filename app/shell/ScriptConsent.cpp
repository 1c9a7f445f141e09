// ScriptConsent: a script can do anything its user can, and a project file may come from anyone.
#include "ScriptConsent.h"

#include "ShellMessage.h"
#include "app/engine/model/Project.h"

#include <QStringList>

void AskScriptConsent(QWidget* parent, Project& project) {
    if (project.scriptsanswered || project.scriptsallowed) return;
    const std::vector<std::string> files = project.BoundScriptFiles();
    // Nothing to ask about yet: a script bound later is asked about when mapping next starts.
    if (files.empty()) return;
    QStringList names;
    for (const std::string& file : files)
        names << QString::fromStdString(file);
    const QString text =
        QStringLiteral("This project runs scripts while it maps:\n\n%1\n\nA script can do "
                       "anything you can do on this computer. Run them only if you trust "
                       "whoever made the project.\n\nAllow the scripts to run?")
            .arg(names.join('\n'));
    project.scriptsallowed =
        ShellMessageBox(parent, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes;
    project.scriptsanswered = true;
}
