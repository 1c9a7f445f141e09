// FileTypeFields: object names let the tests and the help tips find each field.
#include "FileTypeFields.h"

#include "app/engine/model/FileType.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <climits>

namespace {

template <class Widget> Widget* Make(QWidget* parent, const char* name) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* Check(QWidget* parent, const char* text, const char* name) {
    auto* box = Make<QCheckBox>(parent, name);
    box->setText(QCheckBox::tr(text));
    return box;
}

} // namespace

void FileTypeFields::Build(QFormLayout* form, QWidget* parent) {
    ostypename = Make<QLineEdit>(parent, "fileType");
    mime = Make<QLineEdit>(parent, "mimeType");
    opencommand = Make<QLineEdit>(parent, "shellCommand");
    opencommand->setReadOnly(true);
    minsize = Make<QSpinBox>(parent, "minSize");
    maxsize = Make<QSpinBox>(parent, "maxSize");
    for (QSpinBox* box : {minsize, maxsize})
        box->setRange(0, INT_MAX);
    form->addRow(QFormLayout::tr("File Type:"), ostypename);
    form->addRow(QFormLayout::tr("MIME Type:"), mime);
    form->addRow(QFormLayout::tr("Shell Cmd:"), opencommand);
    form->addRow(QFormLayout::tr("Min Size:"), minsize);
    form->addRow(QFormLayout::tr("Max Size:"), maxsize);
    exclude = Check(parent, "Exclude", "exclude");
    download = Check(parent, "Download", "download");
    parse = Check(parent, "Parse", "parse");
    safe = Check(parent, "Safe To Exe", "safe");
    auto* checks = new QGridLayout;
    checks->addWidget(exclude, 0, 0);
    checks->addWidget(download, 0, 1);
    checks->addWidget(parse, 1, 0);
    checks->addWidget(safe, 1, 1);
    form->addRow(checks);
}

void FileTypeFields::Store(FileType& type) const {
    type.mime = mime->text().trimmed().toUtf8().constData();
    type.exclude = exclude->isChecked();
    type.parse = parse->isChecked();
    type.safe = safe->isChecked();
    type.download = download->isChecked();
    type.minsize = minsize->value();
    type.maxsize = maxsize->value();
    type.ostypename = ostypename->text().toUtf8().constData();
    type.opencommand = opencommand->text().toUtf8().constData();
}
