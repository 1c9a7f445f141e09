// CSiteMainPage: loads the site's primary settings locked, and on OK gives a changed site its new
// URL under its new name.
#include "SiteMainPage.h"

#include "LeaveWatcher.h"
#include "ShellMessage.h"
#include "SiteScopeGroup.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

CSiteMainPage::CSiteMainPage(const DialogContext& dialogContext, WebSite* webSite, QWidget* parent)
    : CSiteSettingsPage(dialogContext, webSite, parent) {
    setObjectName(QStringLiteral("mainPage"));
    auto* layout = new QVBoxLayout(this);
    scopegroup = new CSiteScopeGroup(context.globaltypes, QStringLiteral("Web Site URL:"), this);
    scopegroup->SetCheckExternalLinksShown(false);
    scopegroup->SetExternalsExclusive(true);
    layout->addWidget(scopegroup);

    auto* bottom = new QHBoxLayout;
    auto* limits = new QGroupBox(QStringLiteral("Limits"), this);
    auto* form = new QFormLayout(limits);
    maxfiles = new QSpinBox(limits);
    maxfiles->setObjectName(QStringLiteral("maxFiles"));
    maxfiles->setRange(0, INT_MAX);
    form->addRow(QStringLiteral("Max Files:"), maxfiles);
    maxminutes = new QSpinBox(limits);
    maxminutes->setObjectName(QStringLiteral("maxMinutes"));
    maxminutes->setRange(0, 999999);
    maxminutes->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Max Minutes:"), maxminutes);
    bottom->addWidget(limits);
    bottom->addStretch(1);
    unlockbutton = new QPushButton(QStringLiteral("Unlock"), this);
    unlockbutton->setObjectName(QStringLiteral("unlock"));
    unlockbutton->setAutoDefault(false);
    bottom->addWidget(unlockbutton, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    layout->addStretch(1);

    minuteswatcher = new CLeaveWatcher(maxminutes, [this] { OnMaxMinutesLeft(); });
    connect(unlockbutton, &QPushButton::clicked, this, &CSiteMainPage::OnUnlock);
    connect(scopegroup, &CSiteScopeGroup::choiceChanged, this, [this] { primarychanged = true; });
    connect(scopegroup, &CSiteScopeGroup::urlValidated, this, [this](bool valid) {
        if (valid) primarychanged = true;
    });

    const WebSiteSettings& settings = site->settings;
    maxfiles->setValue(static_cast<int>(std::min<long>(settings.maxfiles, INT_MAX)));
    maxminutes->setValue(static_cast<int>(std::min<long>(settings.maxminutes, 999999)));
    scopegroup->SetURLBoxEnabled(false);
    scopegroup->SetChoicesEnabled(false);
    const QString url = QString::fromUtf8(site->url.GetString() ? site->url.GetString() : "");
    scopegroup->SetURLItem(url);
    scopegroup->SetMode(SpideringModeOf(settings.downloadfiles, settings.localizefiles));
    scopegroup->SetExternals(settings.downloadexternalimages, settings.autowebsites, false);
    if (site->IsTemplate()) {
        // A template has no URL of its own: only its limits are edited here.
        unlockbutton->setEnabled(false);
        ShowScope();
        return;
    }
    SiteURLParts parts;
    if (!CheckSiteURL(url, parts)) {
        ShellMessageBox(parent, QStringLiteral("Invalid Web Site URL!"), QMessageBox::Critical);
        failed = true;
        return;
    }
    scopegroup->ShowRoots(parts);
    scopegroup->urlvalid = true;
    ShowScope();
}

void CSiteMainPage::ShowScope() {
    long levels = 1;
    const int scope = ScopeChoiceOf(site->serverasroot, site->settings.maxlinklevel, levels);
    scopegroup->SetScope(scope, levels);
}

CSiteMainPage::~CSiteMainPage() {
    delete minuteswatcher;
}

void CSiteMainPage::OnUnlock() {
    if (ShellMessageBox(this,
                        QStringLiteral("Changing a web sites' primary settings will reset the web "
                                       "site.\nDo you want to unlock the settings so they can be "
                                       "modified?"),
                        QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    scopegroup->SetURLBoxEnabled(true);
    scopegroup->SetChoicesEnabled(true);
    unlockbutton->setEnabled(false);
    scopegroup->FocusURLBox();
}

void CSiteMainPage::OnMaxMinutesLeft() {
    maxminutes->interpretText();
    if (maxminutes->value() <= kMaxMinutes) return;
    ShellMessageBox(this, QStringLiteral("Maximum Minutes must be <= 1440 (1 day)."),
                    QMessageBox::NoIcon);
    maxminutes->setValue(kMaxMinutes);
}

bool CSiteMainPage::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate || failed) return true;
    maxfiles->interpretText();
    maxminutes->interpretText();
    if (!scopegroup->FinishEdits()) return false;
    if (!primarychanged || !site->project) return true;
    // Two sites of one name would be one site to every lookup by name.
    bool serverasroot = site->serverasroot;
    long maxlinklevel = -1;
    ScopeSettings(scopegroup->Scope(), scopegroup->Levels(), serverasroot, maxlinklevel);
    String url;
    String root;
    if (!WebSite::NormalizeSiteURL(scopegroup->url.toUtf8().constData(), serverasroot, url, root)) {
        ShellMessageBox(this, QStringLiteral("Invalid Starting URL"), QMessageBox::Warning);
        return false;
    }
    const WebSite* other = site->project->FindWebSite(root.GetString(), true);
    if (other && other != site) {
        ShellMessageBox(this,
                        WithValue("Web Site %s Already Exists In Project.",
                                  QString::fromUtf8(root.GetString())),
                        QMessageBox::Warning);
        return false;
    }
    return true;
}

void CSiteMainPage::Apply() {
    if (failed) return;
    WebSiteSettings& settings = site->settings;
    settings.maxfiles = maxfiles->value();
    settings.maxminutes = std::min<long>(maxminutes->value(), kMaxMinutes);
    if (!primarychanged) return;
    SpideringModeFlags(scopegroup->Mode(), settings.downloadfiles, settings.localizefiles);
    bool serverasroot = site->serverasroot;
    ScopeSettings(scopegroup->Scope(), scopegroup->Levels(), serverasroot, settings.maxlinklevel);
    settings.autowebsites = scopegroup->ExternalSites();
    settings.downloadexternalimages = scopegroup->ExternalImages();
    // The reset below destroys the files and links the views may be showing.
    if (context.clearviews) context.clearviews();
    Project* project = site->project;
    WebSite* unlinked = project ? project->UnlinkWebSite(site->id) : nullptr;
    site->serverasroot = serverasroot;
    site->SetURL(scopegroup->url.toUtf8().constData());
    if (unlinked) project->AddWebSite(unlinked);
}
