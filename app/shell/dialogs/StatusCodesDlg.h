// CStatusCodesDlg: every HTTP and internal status code the program knows, with its text.
#pragma once

#include <QDialog>

class QTreeWidget;

class CStatusCodesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CStatusCodesDlg(QWidget* parent = nullptr);

    QTreeWidget* List() const { return list; }

private:
    QTreeWidget* list;
};
