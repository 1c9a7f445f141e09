// ReportActions: the report and export commands of the window: choose, write, then show.
#pragma once

#include "app/reports/ReportKind.h"

#include <QString>

#include <optional>

class AppState;
class ViewHost;

class ReportActions {
public:
    explicit ReportActions(ViewHost& host);

    // The command of each report, in menu order from the first report command.
    static int CommandOf(ReportKind kind);
    static std::optional<ReportKind> KindOf(int command);
    static QString MenuText(ReportKind kind);

    // Writes the report into the project folder and shows it in a Browser view; false when
    // nothing was written (cancelled, no web sites, the file could not be made).
    bool RunReport(ReportKind kind);
    // Ask for the file, then for the options its extension allows, then write it.
    bool ExportPages();
    bool ExportLinks();

private:
    enum class Export { Pages, Links };
    bool RunExport(Export what);

    ViewHost& host;
    AppState& app;
};
