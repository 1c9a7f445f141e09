// CSiteRulesPage: a site's include or exclude rules as a list to add to, edit, remove and clear.
#pragma once

#include "WebSiteSettingsDlg.h"

class QListWidget;
class QPushButton;

// The list waits for OK, except that an edit renames the site's rule at once.
// Rules made from robots.txt are not shown, and OK drops them: the next
// crawl makes them anew.
class CSiteRulesPage : public CSiteSettingsPage {
    Q_OBJECT
public:
    CSiteRulesPage(const DialogContext& context, WebSite* site, bool includes,
                   QWidget* parent = nullptr);

    QListWidget* List() const { return list; }
    void Apply() override;
    // Adds a rule as the Add dialog does: one leading "/" goes, and a rule the
    // site has already is not added. True when a row was added.
    bool AddRule(const QString& text);
    // Replaces the selected row, renaming the site's rule of the old text.
    bool EditRule(const QString& text);

public slots:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClear();

private:
    void UpdateButtons();
    int InsertRow(const QString& text);
    QString Word() const {
        return includes ? QStringLiteral("Include") : QStringLiteral("Exclude");
    }
    // Takes text as a rule; empty after telling the user why when it cannot be one.
    QString Checked(const QString& text);

    bool includes;
    QListWidget* list = nullptr;
    QPushButton* editbutton = nullptr;
    QPushButton* removebutton = nullptr;
    QPushButton* clearbutton = nullptr;
};
