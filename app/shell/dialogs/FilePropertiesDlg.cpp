// CFilePropertiesDlg: the rows follow the record; headers come last, and only when kept.
#include "FilePropertiesDlg.h"

#include "ImageList.h"
#include "app/engine/model/FileType.h"
#include "inet/InetFile.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

std::vector<std::pair<QString, QString>> CFilePropertiesDlg::Rows(const FileFacts& facts) {
    const FileRow& row = facts.row;
    QString type = Text(facts.ostypename);
    String extension;
    if (type.isEmpty() && InetFile::GetFilenameExt(row.url.c_str(), extension))
        type = QString::fromStdString(FileType::DefaultTypeName(extension.GetString()));
    QString seconds;
    if (facts.seconds != 0)
        seconds = QString::number(facts.seconds);
    else if (row.downloaded)
        seconds = QStringLiteral("< 1 sec");
    QString status = QStringLiteral("N/A");
    if (row.httpstatus != 0) {
        String text;
        InetFile::GetHTTPStatusString(row.httpstatus, text);
        status = QStringLiteral("%1 (%2)")
                     .arg(row.httpstatus)
                     .arg(QString::fromUtf8(text.GetString() ? text.GetString() : ""));
    }
    std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("Content Type"), Text(row.contenttype)},
        {QStringLiteral("File Type"), type},
        {QStringLiteral("Date Processed"), Text(row.dateprocessed)},
        {QStringLiteral("Date Modified"), Text(facts.datemodified)},
        {QStringLiteral("Shell Command"), Text(facts.opencommand)},
        {QStringLiteral("Downloaded"),
         row.downloaded ? QStringLiteral("Yes") : QStringLiteral("No")},
        {QStringLiteral("Download Seconds"), seconds},
        {QStringLiteral("URL"), Text(row.url)},
        {QStringLiteral("Local File Path"), row.downloaded ? Text(facts.localpath) : QString()},
        {QStringLiteral("File Size"),
         QString::asprintf("%ld Bytes (%.1f KB)", row.size, row.size / 1024.0)},
        {QStringLiteral("HTTP Status"), status},
        {QStringLiteral("Title"), Text(row.title)},
    };
    for (const auto& [name, value] : facts.metatags)
        rows.emplace_back(QStringLiteral("[Meta] ") + Text(name), Text(value));
    rows.emplace_back(QStringLiteral("Links"),
                      facts.detailedlinks
                          ? QString::number(row.pagelinks)
                          : QStringLiteral("Detailed Link Information Not Enabled"));
    for (const auto& [name, value] : facts.responseheaders)
        rows.emplace_back(QStringLiteral("[Header] ") + Text(name), Text(value));
    return rows;
}

CFilePropertiesDlg::CFilePropertiesDlg(const FileFacts& facts, const FileTypeList* types,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("filePropertiesDialog"));
    setWindowTitle(tr("File Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(
        FileTypeImage(types, URLIconIndex(facts.row.url.c_str(), types)).pixmap(32, 32));
    top->addWidget(icon);
    top->addWidget(
        new QLabel(Text(facts.row.filename.empty() ? facts.row.name : facts.row.filename), this),
        1);
    layout->addLayout(top);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("properties"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({tr("Property"), tr("Value")});
    list->setColumnWidth(0, 128);
    list->setColumnWidth(1, 320);
    for (const auto& [name, value] : Rows(facts)) {
        auto* item = new QTreeWidgetItem(list, {name, value});
        item->setToolTip(1, value);
    }
    // Header names run longer than the usual properties: the column widens to show them whole.
    list->resizeColumnToContents(0);
    list->setColumnWidth(0, std::max(128, list->columnWidth(0)));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 440);
}
