// CWebSiteDlg: opens on a site's values (or the defaults) and checks the URL again on OK.
#include "WebSiteDlg.h"

#include "HelpTipDlg.h"
#include "ShellMessage.h"
#include "SiteScopeGroup.h"
#include "app/engine/model/WebSite.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog keeps its choices in public fields: the constructor loads them from the site, or
// keeps the defaults, and passes them to the scope group. accept() reads the group back into the
// fields once the URL has passed its check. A starting URL that cannot be parsed sets openfailed,
// which makes exec() return without showing anything.
CWebSiteDlg::CWebSiteDlg(const DialogContext& context, WebSite* webSite, QWidget* parent,
                         const QString& startUrl)
    : QDialog(parent), site(webSite) {
    setObjectName(QStringLiteral("webSiteDialog"));
    setWindowTitle(site ? QStringLiteral("Edit Web Site") : QStringLiteral("Add Web Site"));
    if (site) {
        url = site->IsTemplate() ? QStringLiteral("http://")
                                 : QString::fromUtf8(site->url.GetString());
        download = site->settings.downloadfiles;
        localize = site->settings.localizefiles;
        serverasroot = site->serverasroot;
        maxlinklevel = site->settings.maxlinklevel;
        downloadexternalimages = site->settings.downloadexternalimages;
        autowebsites = site->settings.autowebsites;
        checkexternallinks = site->settings.checkexternallinks;
    } else if (!startUrl.isEmpty()) {
        url = startUrl;
    }

    auto* layout = new QVBoxLayout(this);
    scopegroup = new CSiteScopeGroup(context.globaltypes, QStringLiteral("Web Site URL:"), this);
    layout->addWidget(scopegroup);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWebSiteDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CWebSiteDlg::reject);

    CHelpTipDlg::Attach(this);
    scopegroup->SetURLItem(url);
    scopegroup->SetMode(SpideringModeOf(download, localize));
    scopegroup->SetExternals(downloadexternalimages, autowebsites, checkexternallinks);
    // The switch is hidden here but was still given its value, because accept() reads it back from
    // the group.
    scopegroup->SetCheckExternalLinksShown(false);

    SiteURLParts parts;
    if (!DescribeSiteURL(url, parts)) {
        openfailed = true;
        // The message belongs to the parent window, as this dialog is not on screen yet. The
        // return leaves the scope controls unfilled, which is why exec() must not show the dialog.
        ShellMessageBox(parent, QStringLiteral("Invalid Web Site URL!"), QMessageBox::Critical);
        return;
    }
    scopegroup->ShowRoots(parts);
    directoryisserver = parts.directoryisserver;
    // The stored root flag and level limit become a scope choice and a level count for the
    // controls; ScopeSettings() in accept() goes the other way.
    scope = ScopeChoiceOf(serverasroot, maxlinklevel, levels);
    scopegroup->SetScope(scope, levels);
}

CWebSiteDlg::~CWebSiteDlg() = default;

void CWebSiteDlg::ApplyTo(WebSite* target) const {
    ApplySiteChoices(target, *this);
}

int CWebSiteDlg::exec() {
    if (openfailed) {
        // The result is set as well, so result() agrees with the value returned.
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

// Every check comes before the first field is written, so a refused OK leaves the dialog open and
// the earlier choices in the public fields.
void CWebSiteDlg::accept() {
    if (!scopegroup->FinishEdits()) return;
    const QString text = scopegroup->url;
    SiteURLParts parts;
    if (text == QLatin1String(WebSite::kTemplateName) || text == QLatin1String("http://") ||
        !CheckSiteURL(text, parts)) {
        ShellMessageBox(this, QStringLiteral("Invalid Web Site URL!"), QMessageBox::Warning);
        return;
    }
    // The URL is taken from the checked parts, not from the text as typed.
    url = parts.url;
    SpideringModeFlags(scopegroup->Mode(), download, localize);
    scope = scopegroup->Scope();
    levels = scopegroup->Levels();
    ScopeSettings(scope, levels, serverasroot, maxlinklevel);
    downloadexternalimages = scopegroup->ExternalImages();
    autowebsites = scopegroup->ExternalSites();
    checkexternallinks = scopegroup->CheckExternalLinks();
    directoryisserver = scopegroup->directoryisserver;
    QDialog::accept();
}
