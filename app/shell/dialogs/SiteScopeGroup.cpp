// CSiteScopeGroup: builds the shared controls and keeps their enabling and labels consistent.
#include "SiteScopeGroup.h"

#include "ImageList.h"
#include "LeaveWatcher.h"
#include "ShellMessage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kBlankURL = QStringLiteral("http://");

// Takes any number while it is typed, so that one outside the range can be
// undone as a whole when the box is left rather than cut short key by key.
class CLevelsBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& pos) const override {
        QValidator::State state = QSpinBox::validate(input, pos);
        if (state != QValidator::Invalid) return state;
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{0,6}$"));
        return number.match(input).hasMatch() ? QValidator::Intermediate : state;
    }
};

} // namespace

CSiteScopeGroup::CSiteScopeGroup(const FileTypeList* fileTypes, const QString& urlLabel,
                                 QWidget* parent)
    : QWidget(parent), types(fileTypes) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    form = new QFormLayout;
    urlbox = new QComboBox(this);
    urlbox->setObjectName(QStringLiteral("startingUrl"));
    urlbox->setEditable(true);
    // A typed URL joins the list only once it has been checked.
    urlbox->setInsertPolicy(QComboBox::NoInsert);
    urlbox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    urlbox->setMinimumContentsLength(40);
    form->addRow(urlLabel, urlbox);

    modelist = new QComboBox(this);
    modelist->setObjectName(QStringLiteral("spideringMode"));
    for (const SpideringModeText& mode : kSpideringModes)
        modelist->addItem(QString::fromLatin1(mode.text), mode.mode);
    form->addRow(QStringLiteral("Spidering Mode:"), modelist);
    outer->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("Download/Spider The Following"), this);
    group->setObjectName(QStringLiteral("scopeGroup"));
    auto* column = new QVBoxLayout(group);
    entire = new QRadioButton(QStringLiteral("Entire Web Site:"), group);
    entire->setObjectName(QStringLiteral("scopeEntire"));
    directory = new QRadioButton(QStringLiteral("The Directory:"), group);
    directory->setObjectName(QStringLiteral("scopeDirectory"));
    withinlevels = new QRadioButton(QStringLiteral("All Files Within"), group);
    withinlevels->setObjectName(QStringLiteral("scopeLevels"));
    levels = new CLevelsBox(group);
    levels->setObjectName(QStringLiteral("levels"));
    levels->setRange(kMinLevels, kMaxLevels);
    levels->setValue(1);
    // A count outside the range is never taken: leaving the box brings back
    // the last good one.
    levels->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    levels->setKeyboardTracking(false);
    levelslabel = new QLabel(QStringLiteral("Levels From The Start Page"), group);
    levelslabel->setObjectName(QStringLiteral("levelsLabel"));
    startpage = new QRadioButton(QStringLiteral("Start Page Only"), group);
    startpage->setObjectName(QStringLiteral("scopeStartPage"));
    column->addWidget(entire);
    column->addWidget(directory);
    auto* levelsrow = new QHBoxLayout;
    levelsrow->addWidget(withinlevels);
    levelsrow->addWidget(levels);
    levelsrow->addWidget(levelslabel);
    levelsrow->addStretch(1);
    column->addLayout(levelsrow);
    column->addWidget(startpage);

    scopegroup = new QButtonGroup(this);
    scopegroup->addButton(entire, kScopeEntireSite);
    scopegroup->addButton(directory, kScopeDirectory);
    scopegroup->addButton(withinlevels, kScopeLevels);
    scopegroup->addButton(startpage, kScopeStartPage);
    entire->setChecked(true);

    auto* externals = new QHBoxLayout;
    externalimages = new QCheckBox(QStringLiteral("External Images"), group);
    externalimages->setObjectName(QStringLiteral("externalImages"));
    externalsites = new QCheckBox(QStringLiteral("External Web Sites"), group);
    externalsites->setObjectName(QStringLiteral("externalSites"));
    checkexternallinks = new QCheckBox(QStringLiteral("Check External Links"), group);
    checkexternallinks->setObjectName(QStringLiteral("checkExternalLinks"));
    externals->addWidget(externalimages);
    externals->addWidget(externalsites);
    externals->addWidget(checkexternallinks);
    externals->addStretch(1);
    column->addLayout(externals);
    outer->addWidget(group);

    urlwatcher = new CLeaveWatcher(urlbox, [this] { OnURLEditLeft(); });
    urlwatcher->Watch(urlbox->lineEdit());
    connect(urlbox, &QComboBox::activated, this, &CSiteScopeGroup::OnURLItemChosen);
    connect(modelist, &QComboBox::activated, this, &CSiteScopeGroup::choiceChanged);
    connect(scopegroup, &QButtonGroup::idClicked, this, [this] { OnScopeClicked(); });
    connect(levels, &QSpinBox::valueChanged, this, &CSiteScopeGroup::choiceChanged);
    connect(externalimages, &QCheckBox::clicked, this,
            [this](bool checked) { OnExternalClicked(externalimages, checked); });
    connect(externalsites, &QCheckBox::clicked, this,
            [this](bool checked) { OnExternalClicked(externalsites, checked); });
    connect(checkexternallinks, &QCheckBox::clicked, this, &CSiteScopeGroup::choiceChanged);
    UpdateChoiceEnabling();
}

CSiteScopeGroup::~CSiteScopeGroup() {
    delete urlwatcher;
}

int CSiteScopeGroup::AddURLItem(const QString& text, const QString& iconurl) {
    const QByteArray utf8 = (iconurl.isEmpty() ? text : iconurl).toUtf8();
    urlbox->addItem(FileTypeImage(types, URLIconIndex(utf8.constData(), types)), text);
    return urlbox->count() - 1;
}

void CSiteScopeGroup::SetURLItem(const QString& text, const QString& iconurl) {
    urlbox->clear();
    urlbox->setCurrentIndex(AddURLItem(text, iconurl));
    url = text;
    committed = text;
}

void CSiteScopeGroup::ShowRoots(const SiteURLParts& parts) {
    entire->setText(EntireSiteLabel(parts.serverroot));
    directory->setText(DirectoryLabel(parts.directoryroot));
    directoryisserver = parts.directoryisserver;
    UpdateChoiceEnabling();
}

void CSiteScopeGroup::SetMode(int mode) {
    const int at = modelist->findData(mode);
    modelist->setCurrentIndex(at < 0 ? 0 : at);
}

void CSiteScopeGroup::SetScope(int scope, long count) {
    QSignalBlocker block(levels);
    if (count >= kMinLevels && count <= kMaxLevels) levels->setValue(static_cast<int>(count));
    if (QAbstractButton* button = scopegroup->button(scope)) button->setChecked(true);
    UpdateChoiceEnabling();
}

void CSiteScopeGroup::SetExternals(bool images, bool sites, bool checklinks) {
    externalimages->setChecked(images);
    externalsites->setChecked(sites);
    checkexternallinks->setChecked(checklinks);
}

void CSiteScopeGroup::SetCheckExternalLinksShown(bool shown) {
    checkexternallinks->setVisible(shown);
}

int CSiteScopeGroup::Mode() const {
    const QVariant data = modelist->currentData();
    return data.isValid() ? data.toInt() : kModeLocalize;
}

int CSiteScopeGroup::Scope() const {
    const int id = scopegroup->checkedId();
    return id < 0 ? kScopeEntireSite : id;
}

long CSiteScopeGroup::Levels() const {
    return levels->value();
}

bool CSiteScopeGroup::ExternalImages() const {
    return externalimages->isChecked();
}

bool CSiteScopeGroup::ExternalSites() const {
    return externalsites->isChecked();
}

bool CSiteScopeGroup::CheckExternalLinks() const {
    return checkexternallinks->isChecked();
}

QString CSiteScopeGroup::URLText() const {
    return urlbox->currentText();
}

void CSiteScopeGroup::SetURLBoxEnabled(bool on) {
    urlbox->setEnabled(on);
}

void CSiteScopeGroup::FocusURLBox() {
    urlbox->setFocus();
}

void CSiteScopeGroup::SetChoicesEnabled(bool on) {
    choicesenabled = on;
    modelist->setEnabled(on);
    entire->setEnabled(on);
    withinlevels->setEnabled(on);
    levelslabel->setEnabled(on);
    startpage->setEnabled(on);
    externalimages->setEnabled(on);
    externalsites->setEnabled(on);
    checkexternallinks->setEnabled(on);
    UpdateChoiceEnabling();
}

void CSiteScopeGroup::UpdateChoiceEnabling() {
    directory->setEnabled(choicesenabled && !directoryisserver);
    levels->setEnabled(choicesenabled && Scope() == kScopeLevels);
}

void CSiteScopeGroup::OnScopeClicked() {
    UpdateChoiceEnabling();
    emit choiceChanged();
}

void CSiteScopeGroup::OnExternalClicked(QCheckBox* box, bool checked) {
    if (externalsexclusive && checked)
        (box == externalimages ? externalsites : externalimages)->setChecked(false);
    emit choiceChanged();
}

bool CSiteScopeGroup::ValidateURL(const QString& text, bool typed) {
    if (text == kBlankURL) {
        url = text;
        urlvalid = false;
        committed = text;
        emit urlValidated(false);
        return false;
    }
    SiteURLParts parts;
    if (!CheckSiteURL(text, parts)) {
        if (typed) {
            ShellMessageBox(window(), QStringLiteral("Invalid Starting URL"), QMessageBox::Warning);
            // The box is back at the URL the state describes.
            urlbox->setEditText(committed);
        } else {
            urlvalid = false;
        }
        emit urlValidated(urlvalid);
        return false;
    }
    url = parts.url;
    urlvalid = true;
    if (typed) {
        int at = urlbox->findText(url);
        if (at < 0) at = AddURLItem(url);
        urlbox->setCurrentIndex(at);
        const int blank = urlbox->findText(kBlankURL);
        if (blank >= 0 && blank != at) urlbox->removeItem(blank);
    }
    ShowRoots(parts);
    // A URL at its server's root leaves only the whole site to choose.
    if (directoryisserver) entire->setChecked(true);
    UpdateChoiceEnabling();
    committed = urlbox->currentText();
    emit urlValidated(true);
    return true;
}

bool CSiteScopeGroup::FinishEdits() {
    levels->interpretText();
    const QString text = urlbox->currentText();
    if (text == committed) return true;
    return ValidateURL(text, true) || text == kBlankURL;
}

void CSiteScopeGroup::OnURLEditLeft() {
    if (!urlbox->isEnabled()) return;
    ValidateURL(urlbox->currentText(), true);
}

void CSiteScopeGroup::OnURLItemChosen(int index) {
    if (index < 0) return;
    ValidateURL(urlbox->itemText(index), false);
}
