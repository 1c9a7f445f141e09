// FileTypeFields: the edit fields of one file type, as the File Types and New File Type dialogs
// both show them.
#pragma once

class FileType;
class QCheckBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QWidget;

struct FileTypeFields {
    // Makes the fields as rows of form, their widgets children of parent.
    void Build(QFormLayout* form, QWidget* parent);
    // The fields into type: what Update and a new type's OK write.
    void Store(FileType& type) const;

    QLineEdit* ostypename = nullptr;
    QLineEdit* mime = nullptr;
    QLineEdit* opencommand = nullptr; // read only: the desktop's command
    QSpinBox* minsize = nullptr;
    QSpinBox* maxsize = nullptr;
    QCheckBox* exclude = nullptr;
    QCheckBox* download = nullptr;
    QCheckBox* parse = nullptr;
    QCheckBox* safe = nullptr;
};
