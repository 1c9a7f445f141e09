// CNewFileTypeDlg: adds a type to the application's file type list.
#pragma once

#include "FileTypeFields.h"

#include <QDialog>
#include <QString>

class FileTypeList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CNewFileTypeDlg : public QDialog {
    Q_OBJECT
public:
    // category preselects the "Type of File" entry; the type's category follows its MIME type.
    CNewFileTypeDlg(FileTypeList& global, unsigned long category, QWidget* parent = nullptr);

    void accept() override;

    // The extension added, once accepted.
    QString extension;

private:
    // When the extension field is left: lower case, a leading dot, not known yet; then what the
    // desktop says of it fills the type name and command.
    bool CheckExtension();

    FileTypeList& global;
    QString checked; // the extension last checked, and whether it passed
    bool checkedok = false;
    QComboBox* category;
    QLineEdit* ext;
    QLabel* icon;
    FileTypeFields fields;
};
