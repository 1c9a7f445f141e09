// CSiteScopeGroup: the starting URL, spidering mode and crawl scope controls every site dialog
// shows.
#pragma once

#include "SiteScope.h"

#include <QString>
#include <QWidget>

class CLeaveWatcher;
class FileTypeList;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QRadioButton;
class QSpinBox;

// Holds the rules the site dialogs share: the URL box checks what is typed
// into it when it is left, "Entire Web Site" and "The Directory" name what
// the URL stands for, a URL that is its server's root forces the whole site,
// and the levels box counts only for its own choice. The dialogs decide when
// the controls are enabled and what the values are used for.
class CSiteScopeGroup : public QWidget {
    Q_OBJECT
public:
    // types gives the URL icons; urlLabel is the URL row's label.
    CSiteScopeGroup(const FileTypeList* types, const QString& urlLabel, QWidget* parent = nullptr);
    ~CSiteScopeGroup() override;

    // The form of the URL and mode rows, for the dialog's own rows.
    QFormLayout* Form() const { return form; }

    // ---- Filling, when a dialog opens ----
    // The URL box gets text as its one item, selected; it is the working URL.
    // The item's icon is that of iconurl, or of text when none is given.
    void SetURLItem(const QString& text, const QString& iconurl = QString());
    // The labels of the first two choices and directoryisserver.
    void ShowRoots(const SiteURLParts& parts);
    void SetMode(int mode);
    void SetScope(int scope, long levels);
    void SetExternals(bool images, bool sites, bool checklinks);
    void SetCheckExternalLinksShown(bool shown);
    // Checking one external switch clears the other.
    void SetExternalsExclusive(bool exclusive) { externalsexclusive = exclusive; }

    // ---- Reading ----
    int Mode() const;
    int Scope() const;
    long Levels() const;
    bool ExternalImages() const;
    bool ExternalSites() const;
    bool CheckExternalLinks() const;
    QString URLText() const;

    // ---- Enabling ----
    void SetURLBoxEnabled(bool on);
    void FocusURLBox();
    // The mode list, the scope buttons, the levels and the external switches
    // as a whole. Within it "The Directory" needs a directory apart from the
    // server, and the levels box the levels choice.
    void SetChoicesEnabled(bool on);

    // ---- Checking the URL ----
    // Checks text as the starting URL. A good one becomes the working URL and
    // names the choices; a typed one is added to the box and selected, and the
    // blank "http://" item goes. A bad typed one is refused with a message
    // and the box shows the last good text again. The blank "http://" itself
    // is never checked: it is simply not valid.
    bool ValidateURL(const QString& text, bool typed);
    // Takes what was typed into the URL and levels boxes but not yet left,
    // as a dialog must before it reads them. False when the URL was refused.
    bool FinishEdits();

    // The working URL: the last one checked (normalised) or shown.
    QString url;
    bool urlvalid = false;
    bool directoryisserver = true;

signals:
    void urlValidated(bool valid);
    // The user chose a mode, a scope, a level count or an external switch.
    void choiceChanged();

public slots:
    void OnURLEditLeft();
    void OnURLItemChosen(int index);

private:
    void OnScopeClicked();
    void OnExternalClicked(QCheckBox* box, bool checked);
    void UpdateChoiceEnabling();
    int AddURLItem(const QString& text, const QString& iconurl = QString());

    const FileTypeList* types;
    CLeaveWatcher* urlwatcher = nullptr;
    QFormLayout* form = nullptr;
    QComboBox* urlbox = nullptr;
    QComboBox* modelist = nullptr;
    QButtonGroup* scopegroup = nullptr;
    QRadioButton* entire = nullptr;
    QRadioButton* directory = nullptr;
    QRadioButton* withinlevels = nullptr;
    QSpinBox* levels = nullptr;
    QLabel* levelslabel = nullptr;
    QRadioButton* startpage = nullptr;
    QCheckBox* externalimages = nullptr;
    QCheckBox* externalsites = nullptr;
    QCheckBox* checkexternallinks = nullptr;
    // What the URL box shows again when typing is refused.
    QString committed;
    bool choicesenabled = true;
    bool externalsexclusive = false;
};
