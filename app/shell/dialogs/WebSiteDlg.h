// CWebSiteDlg: the starting URL, spidering mode, scope and external switches of one web site.
#pragma once

#include "DialogContext.h"
#include "SiteScope.h"

#include <QDialog>
#include <QString>

class CSiteScopeGroup;
class WebSite;

// "Add Web Site" without a site, "Edit Web Site" with one; a template site
// ("[template]") starts from the blank "http://". The dialog changes nothing
// itself: after OK the caller reads the public fields.
class CWebSiteDlg : public QDialog {
    Q_OBJECT
public:
    // startUrl, without a site, replaces the blank "http://" (the address bar's Add Web Site).
    CWebSiteDlg(const DialogContext& context, WebSite* site, QWidget* parent = nullptr,
                const QString& startUrl = QString());
    ~CWebSiteDlg() override;

    // Cancelled at once when the site's URL could not be shown.
    int exec() override;

    CSiteScopeGroup* ScopeGroup() const { return scopegroup; }
    // Gives a site the mode, level limit and external switches chosen here.
    void ApplyTo(WebSite* target) const;

    WebSite* site;
    QString url = QStringLiteral("http://");
    bool download = true;
    bool localize = true;
    bool serverasroot = true;
    long maxlinklevel = -1;
    int scope = kScopeEntireSite;
    long levels = 1;
    bool downloadexternalimages = false;
    bool autowebsites = false;
    bool checkexternallinks = false;
    bool directoryisserver = true;
    // The URL did not parse when the dialog opened; it was told and cancels.
    bool openfailed = false;

public slots:
    void accept() override;

private:
    CSiteScopeGroup* scopegroup = nullptr;
};
