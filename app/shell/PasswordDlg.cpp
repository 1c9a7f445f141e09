// AskForPassword: a user name and a hidden password for one URL and realm.
#include "PasswordDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

// Builds a modal dialog on the stack, runs it, and hands the typed name and password back through
// the reference parameters. The user argument works both ways: its incoming value fills the name
// field, while the password field starts empty.
bool AskForPassword(QWidget* parent, const QString& url, const QString& realm, QString& user,
                    QString& password) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PasswordDlg"));
    dialog.setWindowTitle(QObject::tr("Enter Network Password"));
    auto* form = new QFormLayout(&dialog);
    // With a realm the label has two lines, realm above URL; plain text format keeps any markup in
    // either from being rendered.
    auto* where = new QLabel(realm.isEmpty() ? url : realm + "\n" + url, &dialog);
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    form->addRow(where);
    auto* name = new QLineEdit(user, &dialog);
    name->setObjectName(QStringLiteral("userName"));
    auto* secret = new QLineEdit(&dialog);
    secret->setObjectName(QStringLiteral("password"));
    secret->setEchoMode(QLineEdit::Password);
    form->addRow(QObject::tr("User Name:"), name);
    form->addRow(QObject::tr("Password:"), secret);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Cancelling returns before the assignments, so the caller's two strings keep their old
    // values.
    if (dialog.exec() != QDialog::Accepted) return false;
    user = name->text();
    password = secret->text();
    return true;
}
