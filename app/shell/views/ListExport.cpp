// ListExport: one-URL-per-line exports of the list views through the reports library's writer.
#include "ListExport.h"

#include "ShellMessage.h"
#include "app/engine/model/Project.h"
#include "app/reports/TextExport.h"

bool ExportListTo(QWidget* parent, const QString& path, const std::string& text) {
    std::string message;
    if (!WriteExportFile(path.toStdString(), text, message)) {
        ShellMessageBox(parent, QString::fromStdString(message), QMessageBox::Critical);
        return false;
    }
    ShellMessageBox(parent, QStringLiteral("Export Complete"), QMessageBox::Information);
    return true;
}

void ChooseAndExportList(QWidget* parent, const Project* project, const QString& title,
                         const QString& fileName, const std::function<std::string()>& text) {
    const QString folder = project ? QString::fromUtf8(project->projectdir.GetString()) : QString();
    const QString path =
        ShellChooseFile(parent, FileChoice::Save, title, folder + "/" + fileName,
                        QStringLiteral("Text Files (*.txt)"), QStringLiteral("txt"));
    if (!path.isEmpty()) ExportListTo(parent, path, text());
}
