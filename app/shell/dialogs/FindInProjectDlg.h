// CFindInProjectDlg: what to search for, where and how; checked before the search may start.
#pragma once

#include "app/engine/access/ProjectSearch.h"
#include "uictl/DialogExt.h"

class Project;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct ConfigSettings;

// Starts from the stored search and writes it back on Find. Enter moves to the next control;
// only the Find button starts a search.
class CFindInProjectDlg : public CDialogExt {
    Q_OBJECT
public:
    CFindInProjectDlg(const Project* project, ConfigSettings& settings, QWidget* parent = nullptr);

    // The search asked for; valid once the dialog was accepted.
    const ProjectSearch::Query& Query() const { return query; }

    QComboBox* SiteBox() const { return sitebox; }
    QComboBox* KindBox() const { return kindbox; }
    QLineEdit* TextEdit() const { return textedit; }
    QRadioButton* PartButton(int part) const { return parts[part]; }
    QCheckBox* CaseBox() const { return casebox; }
    QLineEdit* FilterEdit() const { return filteredit; }
    QPushButton* FindButton() const { return findbutton; }

public slots:
    // The checks of the Find button; the dialog stays open when one fails.
    void accept() override;

private:
    void UpdateEnabling();

    const Project* project;
    ConfigSettings& settings;
    ProjectSearch::Query query;
    QComboBox* sitebox = nullptr;
    QComboBox* kindbox = nullptr;
    QLineEdit* textedit = nullptr;
    QRadioButton* parts[3] = {};
    QCheckBox* casebox = nullptr;
    QLineEdit* filteredit = nullptr;
    QPushButton* findbutton = nullptr;
};
