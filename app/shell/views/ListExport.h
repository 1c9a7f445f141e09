// ListExport: the Export List command of the list views: a file chosen, the URLs written.
#pragma once

#include <QString>

#include <functional>
#include <string>

class Project;
class QWidget;

// Asks for the file (title, suggesting fileName in the folder of project, which may be null) and
// writes text (made once a file is chosen) there, confirming with "Export Complete"; nothing when
// the user cancels.
void ChooseAndExportList(QWidget* parent, const Project* project, const QString& title,
                         const QString& fileName, const std::function<std::string()>& text);
// Writes text to path: "Export Complete", or the writer's complaint. False when it failed.
bool ExportListTo(QWidget* parent, const QString& path, const std::string& text);
