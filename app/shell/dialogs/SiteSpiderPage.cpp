// CSiteSpiderPage: loads the request and parsing settings, keeps the link options consistent and
// hands the request settings to the site's HTTP client on OK.
#include "SiteSpiderPage.h"

#include "LeaveWatcher.h"
#include "ShellMessage.h"
#include "app/engine/model/WebSite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {

// The program's own name and the two browsers the list offers besides the site's own.
const char* const kOfferedAgents[] = {
    "Linkmoor Spider/2.0 (https://www.orrovan.com/)",
    "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
};

// The page works on a copy of the site's settings held in its widgets. The constructor fills them,
// the slots keep dependent choices consistent while the user edits, UpdateData() finishes
// half-typed entries and Apply() writes everything back. UpdateData(true) must come before
// Apply(), because Apply() reads the widgets as they stand. Two flags record real typing: one
// decides whether the user agent list needs a new entry, the other whether the stored password is
// replaced. Nothing reaches the site before Apply().
QString Text(const String& text) {
    return QString::fromUtf8(text.GetString() ? text.GetString() : "");
}

} // namespace

CSiteSpiderPage::CSiteSpiderPage(const DialogContext& dialogContext, WebSite* webSite,
                                 QWidget* parent)
    : CSiteSettingsPage(dialogContext, webSite, parent) {
    setObjectName(QStringLiteral("spiderPage"));
    const WebSiteSettings& settings = site->settings;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    useragent = new QComboBox(this);
    useragent->setObjectName(QStringLiteral("userAgent"));
    useragent->setEditable(true);
    // The combo box must not add typed text on Enter by itself, since SelectUserAgent() does the
    // inserting and keeps the order.
    useragent->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("User Agent:"), useragent);
    username = new QLineEdit(Text(settings.username), this);
    username->setObjectName(QStringLiteral("userName"));
    password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    // The placeholder is not part of text(), so an untouched field reads as empty even when the
    // site has a password. Apply() therefore needs passwordedited to tell untouched from emptied.
    if (!settings.password.IsEmpty())
        password->setPlaceholderText(QStringLiteral("(kept in keyring; type to replace)"));
    auto* login = new QHBoxLayout;
    login->addWidget(username, 1);
    form->addRow(QStringLiteral("User Name:"), login);
    form->addRow(QStringLiteral("Password:"), password);
    layout->addLayout(form);

    auto* groups = new QHBoxLayout;
    auto* parsing = new QGroupBox(QStringLiteral("HTML Parsing"), this);
    auto* parsingColumn = new QVBoxLayout(parsing);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsColumn = new QVBoxLayout(options);
    auto add = [](QVBoxLayout* column, QCheckBox* box) { column->addWidget(box); };
    add(parsingColumn,
        parsesrc = Switch("Parse Frames and Embedded Gfx", "parseSrc", settings.parsesrc));
    add(parsingColumn, parsegfx = Switch("Parse Background Images", "parseGfx", settings.parsegfx));
    add(parsingColumn, parseforms = Switch("Parse Forms", "parseForms", settings.parseforms));
    add(parsingColumn, parsescript = Switch("Parse Script", "parseScript", settings.parsescript));
    add(parsingColumn, casesensitive = Switch("Case Sensitive URLs", "caseSensitiveUrls",
                                              settings.casesensitiveurls));
    add(parsingColumn,
        parseparams = Switch("Process URL Parameters", "parseParams", settings.parseparams));
    add(parsingColumn,
        missingquotes = Switch("Handle Missing Quotes", "missingQuotes", settings.missingquotes));
    add(optionsColumn, obeyrobots = Switch("Obey Robots.txt", "obeyRobots", settings.obeyrobots));
    add(optionsColumn,
        unloadwhendone = Switch("Unload When Done", "unloadWhenDone", settings.unloadwhendone));
    add(optionsColumn, savelinks = Switch("Save Links", "saveLinks", settings.savelinks));
    // An option that depends on Save Links is shown ticked only when both are stored as on. With
    // savelinks off and detailedlinks on, the box starts clear, and OK then stores detailedlinks
    // as off. Save Discarded Links does not depend on it and shows its own value.
    add(optionsColumn, detailedlinks = Switch("Save Page Links", "detailedLinks",
                                              settings.savelinks && settings.detailedlinks));
    add(optionsColumn, parselinkinfo = Switch("Parse Link Info", "parseLinkInfo",
                                              settings.savelinks && settings.parselinkinfo));
    add(optionsColumn,
        discardedlinks = Switch("Save Discarded Links", "discardedLinks", settings.discardedlinks));
    add(optionsColumn, checkexternal = Switch("Check External Links", "checkExternalLinks",
                                              settings.savelinks && settings.checkexternallinks));
    // This is the same set of boxes that OnSaveLinks() clears and enables, so a new dependent
    // option has to be added in both places.
    for (QCheckBox* box : {detailedlinks, parselinkinfo, checkexternal})
        box->setEnabled(settings.savelinks);
    groups->addWidget(parsing);
    groups->addWidget(options);
    layout->addLayout(groups);

    auto* limits = new QGridLayout;
    timeout = PageNumberBox(this, "timeout", settings.timeout, 3600);
    retries = PageNumberBox(this, "retries", settings.retries, 100);
    delay = PageNumberBox(this, "downloadDelay", settings.downloaddelay, 3600);
    maxurllength = PageNumberBox(this, "maxUrlLength", settings.maxurllength, 1000000);
    maxpathrepeat = PageNumberBox(this, "maxPathRepeat", settings.maxpathrepeat, 1000);
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    limits->addWidget(label("Timeout (seconds):"), 0, 0);
    limits->addWidget(timeout, 0, 1);
    limits->addWidget(label("Retries:"), 0, 2);
    limits->addWidget(retries, 0, 3);
    limits->addWidget(label("Delay Between Downloads (seconds):"), 1, 0);
    limits->addWidget(delay, 1, 1);
    limits->addWidget(label("Max URL Length:"), 2, 0);
    limits->addWidget(maxurllength, 2, 1);
    limits->addWidget(label("Max Path Repeats:"), 2, 2);
    limits->addWidget(maxpathrepeat, 2, 3);
    layout->addLayout(limits);
    layout->addStretch(1);

    // The offered agents go in first and the site's own last, because each call also makes its
    // entry current. A site that uses one of the offered agents gets no second entry.
    for (const char* agent : kOfferedAgents)
        SelectUserAgent(QString::fromUtf8(agent));
    SelectUserAgent(Text(settings.useragent));

    // Leaving the field turns typed text into a list entry. The watcher also follows the inner
    // line edit, which exists only because setEditable(true) was called above.
    agentwatcher = new CLeaveWatcher(useragent, [this] { OnUserAgentLeft(); });
    agentwatcher->Watch(useragent->lineEdit());
    // textEdited reports typing only, not text set by the program, so choosing an entry in
    // SelectUserAgent() does not raise the flag.
    connect(useragent->lineEdit(), &QLineEdit::textEdited, this,
            [this] { useragentedited = true; });
    connect(password, &QLineEdit::textEdited, this, [this] { passwordedited = true; });
    connect(unloadwhendone, &QCheckBox::clicked, this, &CSiteSpiderPage::OnUnloadWhenDone);
    connect(savelinks, &QCheckBox::clicked, this, &CSiteSpiderPage::OnSaveLinks);
    // The check boxes use clicked, which setChecked() does not emit. OnSaveLinks() can therefore
    // clear this box without a message appearing, and the slots can take back a click without
    // calling themselves again. The note is only information and leaves the box ticked.
    connect(detailedlinks, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            ShellMessageBox(this,
                            QStringLiteral("Note: Enabling Save Page Links can result in very\n"
                                           "large project files and can effect spidering speed."),
                            QMessageBox::Warning);
    });
    connect(checkexternal, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            ShellMessageBox(this,
                            QStringLiteral("Note: Enabling Check External Links\ncan severely "
                                           "effect spidering speed."),
                            QMessageBox::Warning);
    });
}

// The watcher's callback holds this page, so it goes first, before the base class destroys the
// child widgets it watches.
CSiteSpiderPage::~CSiteSpiderPage() {
    delete agentwatcher;
}

// The box is created as a child of the page, and adding it to a group's column then makes the
// group box its parent. Either way Qt deletes it along with the page.
QCheckBox* CSiteSpiderPage::Switch(const char* text, const char* name, bool on) {
    return PageSwitch(this, text, name, on);
}

// The list stays sorted; an entry is found by its exact text.
int CSiteSpiderPage::SelectUserAgent(const QString& text) {
    // Case counts in the search, so two agents that differ only in case are separate entries.
    int at = useragent->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) {
        at = 0;
        // The scan stops at the first entry that is not less than the text. With entries "B" and
        // "D", the text "C" passes "B", stops at index 1 and pushes "D" to 2; "E" runs to the end
        // and is inserted at 2.
        while (at < useragent->count() && useragent->itemText(at) < text)
            ++at;
        useragent->insertItem(at, text);
    }
    // This is needed after an insertion too, since inserting alone does not select the new entry.
    useragent->setCurrentIndex(at);
    return at;
}

// Called when the field is left and again from UpdateData(). The flag is cleared first, so a
// second call without new typing does nothing.
void CSiteSpiderPage::OnUserAgentLeft() {
    if (!useragentedited) return;
    useragentedited = false;
    SelectUserAgent(useragent->currentText());
}

// Only switching on needs consent. The box is already ticked when the click arrives, so any answer
// other than Yes has to untick it.
void CSiteSpiderPage::OnUnloadWhenDone(bool checked) {
    if (!checked) return;
    if (ShellMessageBox(
            this,
            QStringLiteral("Enabling Unload When Done will force all internal structures\nto be "
                           "reset and all pages and links will be lost. This setting\nshould only "
                           "be enabled when spidering is completed\nand when pages and links are "
                           "no longer needed.\nDo you want to enable Unload When Done?"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        unloadwhendone->setChecked(false);
}

// Only switching off asks first. A refusal ticks Save Links again and returns before the dependent
// boxes are touched, so their choices survive.
void CSiteSpiderPage::OnSaveLinks(bool checked) {
    if (!checked &&
        ShellMessageBox(this,
                        QStringLiteral("Disabling Save Links will also disable: Save Page Links,\n"
                                       "Save Link Info, and Check External Links.\nDo you want "
                                       "to disable Save Links?"),
                        QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        savelinks->setChecked(true);
        return;
    }
    // This runs for both directions. Switching off clears and greys the three boxes; switching on
    // only makes them available again, so ticks lost earlier are not restored.
    for (QCheckBox* box : {detailedlinks, parselinkinfo, checkexternal}) {
        box->setChecked(false);
        box->setEnabled(checked);
    }
}

// Loading is a no-op because the constructor has already filled the widgets. This page accepts
// every input, so it never holds up OK.
bool CSiteSpiderPage::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) return true;
    // Enter can trigger OK while the field still has the focus, so the typed agent is taken here
    // without waiting for the field to be left.
    OnUserAgentLeft();
    // Text still being typed in a number box becomes its value here, within the box's range, so
    // that Apply() reads the final number.
    for (QSpinBox* box : {timeout, retries, delay, maxurllength, maxpathrepeat})
        box->interpretText();
    return true;
}

void CSiteSpiderPage::Apply() {
    WebSiteSettings& settings = site->settings;
    const QString agent = useragent->currentText();
    // An emptied field keeps the agent the site had.
    if (!agent.isEmpty()) settings.useragent = agent.toUtf8().constData();
    settings.username = username->text().toUtf8().constData();
    // Typing and then deleting everything still counts as edited, so an empty password is stored
    // in that case.
    if (passwordedited) settings.password = password->text().toUtf8().constData();
    settings.parsesrc = parsesrc->isChecked();
    settings.parsegfx = parsegfx->isChecked();
    settings.parseforms = parseforms->isChecked();
    settings.parsescript = parsescript->isChecked();
    settings.casesensitiveurls = casesensitive->isChecked();
    settings.parseparams = parseparams->isChecked();
    settings.missingquotes = missingquotes->isChecked();
    settings.obeyrobots = obeyrobots->isChecked();
    settings.unloadwhendone = unloadwhendone->isChecked();
    settings.savelinks = savelinks->isChecked();
    settings.detailedlinks = detailedlinks->isChecked();
    settings.parselinkinfo = parselinkinfo->isChecked();
    settings.discardedlinks = discardedlinks->isChecked();
    settings.checkexternallinks = checkexternal->isChecked();
    settings.timeout = timeout->value();
    settings.retries = retries->value();
    settings.downloaddelay = delay->value();
    settings.maxurllength = maxurllength->value();
    settings.maxpathrepeat = maxpathrepeat->value();
    // This comes last because the client is to be given the values stored just above.
    site->ApplySettingsToClient();
}
