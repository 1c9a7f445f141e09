// CStatusCodesDlg: the status table read row by row into a two-column list.
#include "StatusCodesDlg.h"

#include "core/String.h"
#include "inet/InetFile.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The constructor does all the work: it asks InetFile for one table row after another, starting at
// 0, and adds a list line for each until the code -1 marks the end. The lines keep the table's
// order, since sorting is not switched on. Close is the only button and accepts the dialog.
CStatusCodesDlg::CStatusCodesDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("statusCodesDialog"));
    setWindowTitle(tr("HTTP Status Codes"));
    auto* layout = new QVBoxLayout(this);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("codes"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({tr("Status Code"), tr("Description")});
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 320);
    list->setMinimumSize(420, 360);
    String text;
    for (long row = 0;; ++row) {
        // The same string is filled again for each row, so its text is turned into a QString
        // before the next call.
        const long code = InetFile::GetHTTPStatusString(text, row);
        if (code == -1) break;
        const char* description = text.GetString();
        list->addTopLevelItem(new QTreeWidgetItem(
            {QString::number(code), QString::fromLocal8Bit(description ? description : "")}));
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("close"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
