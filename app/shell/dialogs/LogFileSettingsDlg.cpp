// CLogFileSettingsDlg: the site log's path, its two switches and a way to read it.
#include "LogFileSettingsDlg.h"

#include "HelpTipDlg.h"
#include "WebSiteSettingsDlg.h"
#include "app/engine/model/WebSite.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CLogFileSettingsDlg::CLogFileSettingsDlg(const DialogContext& dialogContext, WebSite* webSite,
                                         QWidget* parent)
    : CDialogExt(0, parent), context(dialogContext), site(webSite) {
    setObjectName(QStringLiteral("logFileDialog"));
    setWindowTitle(QStringLiteral("Log File Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    filename = new QLineEdit(this);
    filename->setObjectName(QStringLiteral("logFilename"));
    filename->setReadOnly(true);
    filename->setMinimumWidth(360);
    openbutton = new QPushButton(QStringLiteral("Open"), this);
    openbutton->setObjectName(QStringLiteral("openLog"));
    openbutton->setAutoDefault(false);
    auto* form = new QFormLayout;
    row->addWidget(filename, 1);
    row->addWidget(openbutton);
    form->addRow(QStringLiteral("Filename:"), row);
    layout->addLayout(form);
    enable = new QCheckBox(QStringLiteral("Enable"), this);
    enable->setObjectName(QStringLiteral("logEnable"));
    overwrite = new QCheckBox(QStringLiteral("Overwrite"), this);
    overwrite->setObjectName(QStringLiteral("logOverwrite"));
    layout->addWidget(enable);
    layout->addWidget(overwrite);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLogFileSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLogFileSettingsDlg::reject);
    connect(openbutton, &QPushButton::clicked, this, &CLogFileSettingsDlg::OnOpen);
    connect(enable, &QCheckBox::toggled, this, &CLogFileSettingsDlg::UpdateEnabling);

    filename->setText(QString::fromUtf8(site->GetLogPath().GetString()));
    enable->setChecked(site->settings.writelog);
    overwrite->setChecked(!site->settings.appendlog);
    UpdateEnabling();
    CHelpTipDlg::Attach(this);
}

void CLogFileSettingsDlg::UpdateEnabling() {
    overwrite->setEnabled(enable->isChecked());
    openbutton->setEnabled(enable->isChecked());
}

void CLogFileSettingsDlg::OnOpen() {
    OpenTextFile(this, filename->text());
}

void CLogFileSettingsDlg::accept() {
    site->settings.writelog = enable->isChecked();
    site->settings.appendlog = !overwrite->isChecked();
    if (context.setmodified) context.setmodified();
    CDialogExt::accept();
}
