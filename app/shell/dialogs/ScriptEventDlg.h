// CScriptEventDlg: one script event of a site: the routine, the event, its filters and whether it
// is called.
#pragma once

#include "uictl/DialogExt.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class ScriptEvent;
class WebSite;

struct ScriptEventKind {
    long kind;
    const char* shown;   // as lists show it
    const char* routine; // the routine proposed for it
    bool fixed;          // the routine cannot be renamed
};
inline constexpr ScriptEventKind kScriptEventKinds[] = {
    {1, "ONSTART", "OnStart", true},        {2, "ONDONE", "OnDone", true},
    {4, "ONPAUSE", "OnPause", true},        {8, "ONRESUME", "OnResume", true},
    {16, "ONFILE", "OnFile", true},         {32, "ONFILEPROCESSED", "OnFileProcessed", false},
    {256, "ONLINK", "OnLink", true},        {512, "ONLINKPROCESSED", "OnLinkProcessed", false},
    {4096, "ONWEBSITE", "OnWebSite", true},
};
// The shown name of an event kind, "UNKNOWN" for any other value.
QString ScriptEventName(long kind);

// "Add Script Event" without an event, "Edit Script Event" with one. OK
// changes the event, or inserts a new one into the site's events.
class CScriptEventDlg : public CDialogExt {
    Q_OBJECT
public:
    CScriptEventDlg(WebSite* site, ScriptEvent* event, QWidget* parent = nullptr);

    QLineEdit* Routine() const { return routine; }
    QComboBox* EventType() const { return eventtype; }
    QComboBox* EventFilter() const { return eventfilter; }
    QLineEdit* FileFilter() const { return filefilter; }

public slots:
    void accept() override;

private:
    // Sets the other fields up for the chosen type; chosen is false while the dialog opens.
    void OnTypeChosen(bool chosen);
    void FillFilters(bool links, long filters);
    long CurrentKind() const;

    WebSite* site;
    ScriptEvent* event;
    QLineEdit* routine = nullptr;
    QComboBox* eventtype = nullptr;
    QComboBox* eventfilter = nullptr;
    QLineEdit* filefilter = nullptr;
    QCheckBox* enabled = nullptr;
};
