// CProjectSummaryDlg: two pages of counts; a site the crawl keeps busy leaves the last counts up.
#include "ProjectSummaryDlg.h"

#include "ImageList.h"
#include "SiteChoiceDlg.h"
#include "app/engine/model/FileType.h"
#include "app/engine/model/Project.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr std::chrono::milliseconds kSiteWait(1000);

QTreeWidget* MakeList(const QStringList& headers, const std::vector<int>& widths, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    for (size_t column = 0; column < widths.size(); ++column)
        list->setColumnWidth(static_cast<int>(column), widths[column]);
    return list;
}

QString Number(std::int64_t value) {
    return QString::number(value);
}

} // namespace

CProjectSummaryDlg::CProjectSummaryDlg(const Project& project, const FileTypeList* types,
                                       QWidget* parent)
    : QDialog(parent), project(project), types(types) {
    setObjectName(QStringLiteral("projectSummaryDialog"));
    setWindowTitle(tr("Project Summary"));
    auto* layout = new QVBoxLayout(this);
    sitelist = CSiteChoiceDlg::MakeSiteList(project.Snapshots(), ids, this);
    layout->addWidget(sitelist);
    pages = new QTabWidget(this);
    fileslist = MakeList(
        {tr("File Type"), tr("Processed"), tr("Total"), tr("Bytes"), tr("KB"), tr("Description")},
        {108, 64, 64, 64, 64, 320}, pages);
    fileslist->setObjectName(QStringLiteral("files"));
    linkslist = MakeList({tr("Link Type"), tr("Unique"), tr("Total"), tr("Description")},
                         {96, 64, 64, 400}, pages);
    linkslist->setObjectName(QStringLiteral("links"));
    pages->addTab(fileslist, tr("Files"));
    pages->addTab(linkslist, tr("Links"));
    layout->addWidget(pages);
    busy = new QLabel(this);
    busy->setObjectName(QStringLiteral("busy"));
    layout->addWidget(busy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 360);
    connect(sitelist, &QComboBox::currentIndexChanged, this, [this] { Recount(); });
    Recount();
}

bool CProjectSummaryDlg::Recount() {
    const SiteId chosen = CSiteChoiceDlg::ChosenIn(sitelist, ids);
    SiteSummary summary;
    const SiteAccess access = SiteSummary::CountLocked(project, chosen, kSiteWait, summary);
    if (access != SiteAccess::Done) {
        busy->setText(access == SiteAccess::Busy
                          ? tr("The web site is busy mapping; choose it again to count it.")
                          : tr("The web site is no longer in the project."));
        return false;
    }
    busy->clear();
    FillFiles(summary, chosen != SiteId::None);
    FillLinks(summary);
    return true;
}

void CProjectSummaryDlg::FillFiles(const SiteSummary& summary, bool oneSite) {
    static const struct {
        const char* name;
        const char* sample;
        const char* description;
    } rows[SiteSummary::kFileRows] = {
        {"Text", ".htm", "Text Files in %1 (.htm, .txt, etc.)"},
        {"Graphics", ".jpg", "Graphics Files in %1 (.jpg, .gif, etc.)"},
        {"Sound", ".wav", "Sound Files in %1 (.mp3, .wav, etc.)"},
        {"Video", ".avi", "Video Files in %1 (.avi, .mpg, etc.)"},
        {"Application", ".doc", "Application Files in %1 (.doc, .pdf, etc.)"},
        {"Unknown", ".???", "Unknown Files in %1"},
        {"Total", ".???", "Total Files in %1"},
    };
    const QString where = oneSite ? tr("Web Site") : tr("Project");
    fileslist->clear();
    for (int row = 0; row < SiteSummary::kFileRows; ++row) {
        const SiteSummary::FileCounts& counts = summary.files[row];
        auto* item = new QTreeWidgetItem(fileslist);
        item->setText(0, tr(rows[row].name));
        const std::string sample = std::string("x") + rows[row].sample;
        item->setIcon(0, FileTypeImage(types, URLIconIndex(sample.c_str(), types)));
        item->setText(1, Number(counts.processed));
        item->setText(2, Number(counts.total));
        item->setText(3, Number(counts.bytes));
        item->setText(4, QString::asprintf("%.1f", counts.bytes / 1024.0));
        item->setText(5, tr(rows[row].description).arg(where));
        for (int column = 1; column <= 4; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void CProjectSummaryDlg::FillLinks(const SiteSummary& summary) {
    linkslist->clear();
    auto add = [this](const QString& name, std::int64_t unique, std::int64_t total,
                      const QString& description) {
        auto* item = new QTreeWidgetItem(linkslist);
        item->setText(0, name);
        item->setText(1, Number(unique));
        item->setText(2, Number(total));
        item->setText(3, description);
        for (int column = 1; column <= 2; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    };
    // Kinds of links are known only where every counted site kept its links list.
    if (summary.sites == 0 || summary.sitesSavingLinks != summary.sites) {
        add(tr("Total"), 0, summary.linkCount, tr("Total Hyper-Links"));
        return;
    }
    const SiteSummary::LinkCounts* links = summary.links;
    add(tr("Internal"), links[SiteSummary::kInternal].unique, links[SiteSummary::kInternal].total,
        tr("Hyper-Links That Point Within Web Site"));
    add(tr("External"), links[SiteSummary::kExternal].unique, links[SiteSummary::kExternal].total,
        tr("Hyper-Links That Point Outside Web Site"));
    add(tr("E-Mail Addresses"), links[SiteSummary::kEmails].unique,
        links[SiteSummary::kEmails].total, tr("E-mail Addresses in Web Site"));
    add(tr("Total"), links[SiteSummary::kLinkTotal].unique, links[SiteSummary::kLinkTotal].total,
        tr("Total Hyper-Links in Web Site"));
}
