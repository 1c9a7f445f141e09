// FileActions: what every list of files offers on its selected files, alike from every list.
#include "FileActions.h"

#include <QMenu>

FileActions::FileActions(CMainFrame* mainframe, CSpiderApp* application)
    : frame(mainframe), app(application) {}

bool FileActions::Open(const NodeRef&, const QString&, bool) {
    return false;
}
bool FileActions::OpenInBrowser(const NodeRef&) {
    return false;
}
bool FileActions::OpenOnline(const NodeRef&) {
    return false;
}
bool FileActions::OpenInText(const NodeRef&) {
    return false;
}
bool FileActions::OpenInBinary(const NodeRef&) {
    return false;
}
bool FileActions::OpenWithProgram(const NodeRef&, const QString&) {
    return false;
}
bool FileActions::OpenWithDefaultBrowser(const NodeRef&, const QString&) {
    return false;
}
bool FileActions::OpenWithNotepad(const NodeRef&) {
    return false;
}
bool FileActions::Download(const NodeRef&) {
    return false;
}
bool FileActions::Include(const NodeRef&) {
    return false;
}
bool FileActions::Exclude(const NodeRef&) {
    return false;
}
void FileActions::Properties(const NodeRef&) {}
bool FileActions::IncludeDirectory(const NodeRef&) {
    return false;
}
bool FileActions::ExcludeDirectory(const NodeRef&) {
    return false;
}
bool FileActions::ChooseToDoFile(SiteId) {
    return false;
}
bool FileActions::ChooseScriptFile(SiteId) {
    return false;
}
QString FileActions::BrowserAddress(const NodeRef&) {
    return {};
}

std::vector<NodeRef> FileActions::Run(FileCommand, const std::vector<NodeRef>&) {
    return {};
}

void FileActions::FillFileMenu(QMenu*, const std::function<void(FileCommand)>&, bool) {}
