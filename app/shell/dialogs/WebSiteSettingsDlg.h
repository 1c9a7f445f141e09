// CWebSiteSettingsDlg: every setting of one web site on eight pages, given to the site on OK.
#pragma once

#include "DialogContext.h"
#include "uictl/TabbedDlg.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class WebSite;

// A page of the settings dialog. UpdateData(true) checks the page's values
// (false keeps the dialog open); Apply gives them to the site.
class CSiteSettingsPage : public CDialogExt {
    Q_OBJECT
public:
    CSiteSettingsPage(const DialogContext& context, WebSite* site, QWidget* parent = nullptr);

    virtual void Apply() = 0;

    // The page could not show its site: it stays out of the dialog.
    bool failed = false;

protected:
    DialogContext context;
    WebSite* site;
};

class CSiteMainPage;
class CSiteFilesPage;

// Run modally on a site of a project that is not mapping. The lists of the
// Keywords and Scripts pages, the Default Files and Log File dialogs and a
// renamed include or exclude change the site at once; everything else waits
// for OK, and Cancel leaves it as it was.
class CWebSiteSettingsDlg : public CTabbedDlg {
    Q_OBJECT
public:
    enum Page {
        kMainPage,
        kFilesPage,
        kSpiderPage,
        kIncludesPage,
        kExcludesPage,
        kKeywordsPage,
        kScriptsPage,
        kAdvancedPage,
        kPageCount
    };

    CWebSiteSettingsDlg(const DialogContext& context, WebSite* site, int firstPage = kMainPage,
                        QWidget* parent = nullptr);
    ~CWebSiteSettingsDlg() override;

    // The page of a kind, null when it stayed out.
    CSiteSettingsPage* Page(int kind) const;
    // Opens the site's own file types; the Files page's "File Types..." stays
    // disabled while there is none.
    void SetFileTypesEditor(std::function<void()> editor);
    // The primary settings were changed and the site was reset by OK.
    bool SiteReset() const { return reset; }

public slots:
    void accept() override;

private:
    DialogContext context;
    WebSite* site;
    CSiteSettingsPage* pages[kPageCount] = {};
    bool reset = false;
};

// Opens a text file of the site (ToDo, script, log) in the user's text editor, started without a
// shell with the path as one argument; false, after telling the user, when there is none.
bool OpenTextFile(QWidget* parent, const QString& path);

// Lets the user pick or create a site's script or ToDo file, starting at current; the chosen
// path, or empty when cancelled.
QString ChooseSiteTextFile(QWidget* parent, const DialogContext& context, bool script,
                           const QString& current);

// ---- Controls the pages and their small dialogs build alike ----
// A button that never takes Enter as its own.
QPushButton* PageButton(QWidget* parent, const QString& text, const char* name);
// A check box for a flag setting.
QCheckBox* PageSwitch(QWidget* parent, const char* text, const char* name, bool on);
// A box for a count from 0 up to maximum; a value beyond shows as the nearest end.
QSpinBox* PageNumberBox(QWidget* parent, const char* name, long value, int maximum);
// The buttons beside a list, top down.
QBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons);
// A site file's row: its label, the name box, a browse and an open button.
struct FileBoxRow {
    QBoxLayout* row;
    QLineEdit* edit;
    QPushButton* browse;
    QPushButton* open;
};
FileBoxRow MakeFileBoxRow(QWidget* parent, const QString& label, const char* editName,
                          const char* browseName, const char* openName);
