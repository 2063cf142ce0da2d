/*
 * Builds a three-tab configuration dialog over one board document: general flags, a list of
 * channel banks and the speed-dial locations. Each page fills its controls from the document the
 * first time it is shown, checks its fields in KillActive before it may be left, and writes back
 * in Apply. The sheet watches tab presses and tab changes, so a page whose fields fail stays
 * current, and on OK it applies only the pages that were filled. The bank page shows one bank at a
 * time: shown_ names the bank the controls belong to, and every switch stores that bank before
 * loading the next. Keystroke rules and text limits come from the described fields of a bank.
 */
#include "dialogs/configsheet.h"

#include "description/documentfields.h"
#include "dialogs/centerdlg.h"

#include "dialogs/dialoghelpers.h"
#include "dialogs/listfill.h"
#include "dialogs/rules.h"
#include "dialogs/uiservices.h"
#include "document/limits.h"
#include "document/records.h"
#include "programming/fieldrules.h"
#include "programming/routes.h"
#include "resources/stringtable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// A keystroke rule that only lets the given characters in.
TRuleValidator::Rule Only(std::string allowed) {
    // The caret flag is ignored, so the rule never reformats: accepted text comes back exactly as
    // typed.
    return [allowed](std::string_view text, bool) -> std::optional<std::string> {
        if (!OnlyCharacters(text, allowed))
            return std::nullopt;
        return std::string(text);
    };
}

// A keystroke rule that lets in only text that can still match a picture.
TRuleValidator::Rule Picture(bool (*couldMatch)(std::string_view)) {
    // As with Only, accepted text comes back unchanged; couldMatch judges text that may still be
    // incomplete, so the whole-field check waits for FieldsValid.
    return [couldMatch](std::string_view text, bool) -> std::optional<std::string> {
        if (!couldMatch(text))
            return std::nullopt;
        return std::string(text);
    };
}

// Any nonzero stored value checks the button, while Flag writes back only 0 or 1, so a stored 2
// becomes 1 after Apply.
void SetChecked(QAbstractButton* button, std::int32_t flag) {
    button->setChecked(flag != 0);
}
std::int32_t Flag(const QAbstractButton* button) {
    return button->isChecked() ? 1 : 0;
}

// Cuts the text to maxLength QString units first; StoredText then turns each character into one
// document byte, with '?' for any it cannot hold.
std::string Text(const QLineEdit* edit, std::size_t maxLength) {
    return StoredText(edit->text().left(static_cast<qsizetype>(maxLength)));
}

// Selects the first line that begins with the route's digits; an unknown
// route leaves the previous line.
void SelectRoute(QComboBox* routes, std::int32_t route) {
    const int line = routes->findText(QString::number(route), Qt::MatchStartsWith);
    if (line >= 0)
        routes->setCurrentIndex(line);
}

// The characters of a dial string.
constexpr const char* kDialCharacters = "0-9()-";

// A field of a bank as the description has it: the page takes its limit
// and the characters it admits there.
const fields::Field<TBankData>& BankField(const char* key, const char* group = nullptr) {
    // With a group such as "ptt" or "button", the lookup takes that action's own field, so each
    // action box gets the limit and characters of its own field.
    return fields::Described(fields::BankFields(), key, group);
}
int Holds(const fields::Field<TBankData>& field) {
    return static_cast<int>(field.MaxLength);
}
// Whether an edit holds only the characters its field admits.
FieldCheck Characters(const QLineEdit* edit, const fields::Field<TBankData>& field) {
    // The text is cut to the field's limit before the check, so it judges the same text that Store
    // would keep.
    return CheckCharactersField(Text(edit, Holds(field)), field.Characters);
}
int EsnLength() {
    return static_cast<int>(fields::Described(fields::GeneralFields(), "esn").MaxLength);
}

// Only the out-of-range message is rewritten: its "%ld to %ld" becomes "0 to " followed by
// limits::kMaxSystemId. Every other message is shown as loaded.
QString Report(int messageId) {
    QString text = StringText(messageId);
    if (messageId == strings::kOutOfRange)
        text.replace(QStringLiteral("%ld to %ld"),
                     QStringLiteral("0 to %1").arg(limits::kMaxSystemId));
    return text;
}

} // namespace

// Runs SetupWindow once per page. The flag is set before the call, so a show that arrives while
// SetupWindow runs does not fill the controls twice; the sheet's accept asks IsSetUp to skip pages
// never filled.
void TPropertyPage::EnsureSetUp() {
    if (setUp_)
        return;
    setUp_ = true;
    SetupWindow();
}

// A page fills from the document when it is first shown, not when it is built.
void TPropertyPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EnsureSetUp();
}

// --- General -----------------------------------------------------------

TGlobalDlg::TGlobalDlg(QWidget* parent, TBoardData& document) : TPropertyPage(parent, document) {
    // Builds the controls only; SetupWindow fills them. Carrier and CTCSS share the busy box, and
    // Delayed and Standard share the microphone box, so as sibling radio buttons each pair is
    // exclusive.
    auto* options = new QGroupBox(tr("&Options"), this);
    conventional_ =
        Named(new QCheckBox(tr("Enable Conventional Operation"), options), "conventional");
    clearChannelAlert_ =
        Named(new QCheckBox(tr("Clear Channel Alert"), options), "clearChannelAlert");
    disableRadioKill_ = Named(new QCheckBox(tr("Disable Radio-Kill"), options), "disableRadioKill");
    disableBeep_ = Named(new QCheckBox(tr("Disable Disconnect Beep"), options), "disableBeep");
    auto* optionsLayout = new QVBoxLayout(options);
    for (QWidget* box : {conventional_, clearChannelAlert_, disableRadioKill_, disableBeep_})
        optionsLayout->addWidget(box);

    auto* speedDial = new QGroupBox(tr("&Speed Dial"), this);
    disableUserProgramming_ =
        Named(new QCheckBox(tr("Disable User Programming"), speedDial), "disableUserProgramming");
    restrictKeypad_ =
        Named(new QCheckBox(tr("Restrict Keypad Calls"), speedDial), "restrictKeypad");
    auto* speedLayout = new QVBoxLayout(speedDial);
    speedLayout->addWidget(disableUserProgramming_);
    speedLayout->addWidget(restrictKeypad_);

    auto* busy = new QGroupBox(tr("&Busy Channel Detect"), this);
    carrier_ = Named(new QRadioButton(tr("Carrier"), busy), "carrier");
    ctcss_ = Named(new QRadioButton(tr("CTCSS"), busy), "ctcss");
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(carrier_);
    busyLayout->addWidget(ctcss_);

    auto* identification = new QGroupBox(tr("Radio &Identification"), this);
    verifyEsn_ = Named(new QCheckBox(tr("Verify ESN:"), identification), "verifyEsn");
    esn_ = RuleEdit(identification, "esn", EsnLength(), FilterEsnInput);
    auto* idLayout = new QHBoxLayout(identification);
    idLayout->addWidget(verifyEsn_);
    idLayout->addWidget(esn_);
    connect(verifyEsn_, &QCheckBox::toggled, esn_, &QLineEdit::setEnabled);

    auto* microphone = new QGroupBox(tr("External &Microphone"), this);
    delayed_ = Named(new QRadioButton(tr("Delayed"), microphone), "delayed");
    standard_ = Named(new QRadioButton(tr("Standard"), microphone), "standard");
    auto* micLayout = new QVBoxLayout(microphone);
    micLayout->addWidget(delayed_);
    micLayout->addWidget(standard_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(options, 0, 0);
    grid->addWidget(speedDial, 1, 0);
    grid->addWidget(busy, 0, 1);
    grid->addWidget(microphone, 1, 1);
    grid->addWidget(identification, 2, 0, 1, 2);
}

void TGlobalDlg::SetupWindow() {
    const TGlobalData& g = document_.Global;
    SetTextUnchecked(*esn_, ShownText(g.EsnText.View()));
    SetChecked(verifyEsn_, g.VerifyEsn);
    // toggled fires only on a change, so when the stored flag leaves the box unchecked as it
    // started, nothing else would disable the edit.
    esn_->setEnabled(verifyEsn_->isChecked());
    SetChecked(conventional_, g.ConventionalOperation);
    SetChecked(clearChannelAlert_, g.ClearChannelAlert);
    SetChecked(disableRadioKill_, g.DisableRadioKill);
    SetChecked(ctcss_, g.BusyDetectCtcss);
    // If both stored flags are 1, checking carrier last takes the check from CTCSS in the
    // exclusive pair, so Apply then writes CTCSS back as 0.
    SetChecked(carrier_, g.BusyDetectCarrier);
    SetChecked(disableUserProgramming_, g.DisableUserProgramming);
    SetChecked(restrictKeypad_, g.RestrictKeypadCalls);
    SetChecked(delayed_, g.ExtMicDelayed);
    SetChecked(standard_, g.ExtMicStandard);
    SetChecked(disableBeep_, g.DisableDisconnectBeep);
}

void TGlobalDlg::Apply() {
    TGlobalData& g = document_.Global;
    // Every control is written back whether changed or not; the ESN goes in cut to its limit even
    // while its edit is disabled.
    g.EsnText.Set(Text(esn_, EsnLength()));
    g.VerifyEsn = Flag(verifyEsn_);
    g.ConventionalOperation = Flag(conventional_);
    g.ClearChannelAlert = Flag(clearChannelAlert_);
    g.DisableRadioKill = Flag(disableRadioKill_);
    g.BusyDetectCtcss = Flag(ctcss_);
    g.BusyDetectCarrier = Flag(carrier_);
    g.DisableUserProgramming = Flag(disableUserProgramming_);
    g.RestrictKeypadCalls = Flag(restrictKeypad_);
    g.ExtMicDelayed = Flag(delayed_);
    g.ExtMicStandard = Flag(standard_);
    g.DisableDisconnectBeep = Flag(disableBeep_);
}

// --- Channel banks -----------------------------------------------------

TBankDlg::TBankDlg(QWidget* parent, TBoardData& document) : TPropertyPage(parent, document) {
    // The list on the left picks which bank the other controls show; + and - add a bank or drop
    // the last one.
    auto* selectorBox = new QGroupBox(tr("Channel Selector"), this);
    selector_ = Named(new QListWidget(selectorBox), "selector");
    selector_->setAccessibleName(tr("Channel banks"));
    auto* remove = Named(new QPushButton(tr("-"), selectorBox), "removeBank");
    auto* add = Named(new QPushButton(tr("+"), selectorBox), "addBank");
    auto* selectorButtons = new QHBoxLayout;
    selectorButtons->addWidget(remove);
    selectorButtons->addWidget(add);
    auto* selectorLayout = new QVBoxLayout(selectorBox);
    selectorLayout->addWidget(selector_);
    selectorLayout->addLayout(selectorButtons);

    auto* nameBox = new QGroupBox(tr("Channel &Name"), this);
    // Any text that fits is a channel name.
    name_ = TextEdit(nameBox, "name", Holds(BankField("name")));
    (new QVBoxLayout(nameBox))->addWidget(name_);

    auto* addressBox = new QGroupBox(tr("Primary &Address"), this);
    systemId_ = RuleEdit(addressBox, "systemId", Holds(BankField("systemId")),
                         Only(BankField("systemId").Characters));
    pagingCode_ = RuleEdit(addressBox, "pagingCode", Holds(BankField("pagingCode")),
                           Only(BankField("pagingCode").Characters));
    auto* addressForm = new QFormLayout(addressBox);
    addressForm->addRow(tr("System ID:"), systemId_);
    addressForm->addRow(tr("Paging Code:"), pagingCode_);

    auto* siteBox = new QGroupBox(tr("&RF Site"), this);
    site_ = Named(new QComboBox(siteBox), "site");
    (new QVBoxLayout(siteBox))->addWidget(site_);
    auto* secureBox = new QGroupBox(tr("&Secure Speech"), this);
    secureSpeech_ = Named(new QComboBox(secureBox), "secureSpeech");
    (new QVBoxLayout(secureBox))->addWidget(secureSpeech_);

    emergencyOverride_ = Named(new QCheckBox(tr("Emergency Override"), this), "emergencyOverride");
    priorityOverride_ = Named(new QCheckBox(tr("Priority Override"), this), "priorityOverride");
    hornAlert_ = Named(new QCheckBox(tr("Horn Alert"), this), "hornAlert");

    // Builds one action box and hands its controls back through the reference arguments, so the
    // PTT and button actions share one layout. Names join the prefix, so "ptt" and "Number" give
    // "pttNumber", and the prefix also picks that action's own fields for the limits. The
    // QButtonGroup keeps Group, Connect and None exclusive.
    auto actionBox = [this](const QString& title, const char* prefix, QRadioButton*& group,
                            QRadioButton*& connectButton, QRadioButton*& none, QLineEdit*& code,
                            QComboBox*& route, QLineEdit*& number) {
        auto* box = new QGroupBox(title, this);
        const std::string p(prefix);
        group = Named(new QRadioButton(tr("Group"), box), (p + "Group").c_str());
        connectButton = Named(new QRadioButton(tr("Connect"), box), (p + "Connect").c_str());
        none = Named(new QRadioButton(tr("None"), box), (p + "None").c_str());
        auto* buttons = new QButtonGroup(box);
        for (QRadioButton* button : {group, connectButton, none})
            buttons->addButton(button);
        code = RuleEdit(box, (p + "PagingCode").c_str(), Holds(BankField("pagingCode", prefix)),
                        Picture(CouldBecomePageCode));
        route = Named(new QComboBox(box), (p + "Route").c_str());
        const auto& numberField = BankField("number", prefix);
        number =
            RuleEdit(box, (p + "Number").c_str(), Holds(numberField), Only(numberField.Characters));
        auto* radios = new QHBoxLayout;
        radios->addWidget(group);
        radios->addWidget(connectButton);
        radios->addWidget(none);
        auto* form = new QFormLayout(box);
        form->addRow(radios);
        form->addRow(tr("Paging Code:"), code);
        form->addRow(tr("Route:"), route);
        form->addRow(tr("Number:"), number);
        return box;
    };
    auto* ptt = actionBox(tr("PTT Action"), "ptt", pttGroup_, pttConnect_, pttNone_, pttPagingCode_,
                          pttRoute_, pttNumber_);
    auto* button = actionBox(tr("Button Action"), "button", buttonGroup_, buttonConnect_,
                             buttonNone_, buttonPagingCode_, buttonRoute_, buttonNumber_);

    auto* groupsBox = new QGroupBox(tr("Receive &Groups"), this);
    receiveGroups_ = RuleEdit(groupsBox, "receiveGroups", Holds(BankField("receiveGroups")),
                              Picture(CouldBecomeJoinCode));
    (new QVBoxLayout(groupsBox))->addWidget(receiveGroups_);

    auto* options = new QVBoxLayout;
    options->addWidget(emergencyOverride_);
    options->addWidget(priorityOverride_);
    options->addWidget(hornAlert_);
    auto* grid = new QGridLayout;
    grid->addWidget(nameBox, 0, 0);
    grid->addWidget(addressBox, 1, 0);
    grid->addWidget(siteBox, 0, 1);
    grid->addWidget(secureBox, 1, 1);
    grid->addWidget(ptt, 2, 0);
    grid->addWidget(button, 2, 1);
    grid->addWidget(groupsBox, 3, 0);
    grid->addLayout(options, 3, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(selectorBox);
    layout->addLayout(grid, 1);

    // Row changes from the user go through SelectorChanged, which checks before it switches; the
    // code moves the row itself only under a signal blocker.
    connect(selector_, &QListWidget::currentRowChanged, this, &TBankDlg::SelectorChanged);
    connect(add, &QPushButton::clicked, this, &TBankDlg::Add);
    connect(remove, &QPushButton::clicked, this, &TBankDlg::Remove);
}

void TBankDlg::SetupWindow() {
    FillFromStrings(*secureSpeech_, strings::kSecureSpeech);
    FillFromStrings(*pttRoute_, strings::kRoutes);
    FillFromStrings(*buttonRoute_, strings::kRoutes);
    // The sites in the order of a sorted list; two of one name both stay,
    // each with its own site.
    std::vector<std::pair<QString, TRfSite*>> sites;
    for (const auto& site : document_.Sites)
        sites.emplace_back(ShownText(site->Name.View()), site.get());
    std::stable_sort(sites.begin(), sites.end(),
                     [](const auto& a, const auto& b) { return NameBefore(a.first, b.first); });
    // Load and Store find a bank's site by this pointer, not by the shown name.
    for (const auto& [name, site] : sites)
        site_->addItem(name, RecordData(site));
    {
        // Blocked so that filling the list and selecting the first row do not run SelectorChanged
        // before shown_ is set. Each line is the position string with "%d" replaced by the 1-based
        // number, so bank 0 shows as 1.
        const QSignalBlocker blocker(selector_);
        const QString format = StringText(strings::kPosition);
        for (int i = 0; i < document_.Banks.Count(); ++i)
            selector_->addItem(
                QString(format).replace(QStringLiteral("%d"), QString::number(i + 1)));
        selector_->setCurrentRow(document_.Banks.Count() > 0 ? 0 : -1);
    }
    // With nothing shown, the Store inside SwitchTo does nothing, so the empty controls never
    // overwrite bank 0 before it is loaded.
    shown_ = -1;
    SwitchTo(document_.Banks.Count() > 0 ? 0 : -1);
}

// Moves the selection without a signal, so the list can follow a switch the code made itself
// without SelectorChanged checking again.
void TBankDlg::SelectLine(int line) {
    const QSignalBlocker blocker(selector_);
    selector_->setCurrentRow(line);
}

void TBankDlg::SwitchTo(int bank) {
    // Store reads the old shown_ and must come first; loading first would overwrite the controls
    // and then store the new bank's values into the old one.
    Store(shown_);
    shown_ = bank;
    Load(bank);
}

void TBankDlg::Load(int bank) {
    // A bank of -1, or one past the end, clears every control and checks None for both actions;
    // this is how the page looks after the last bank goes.
    if (bank < 0 || bank >= document_.Banks.Count()) {
        for (QLineEdit* edit : {name_, systemId_, pagingCode_, pttPagingCode_, pttNumber_,
                                buttonPagingCode_, buttonNumber_, receiveGroups_})
            edit->clear();
        for (QComboBox* list : {site_, secureSpeech_, pttRoute_, buttonRoute_})
            list->setCurrentIndex(-1);
        for (QAbstractButton* box : {static_cast<QAbstractButton*>(emergencyOverride_),
                                     static_cast<QAbstractButton*>(priorityOverride_),
                                     static_cast<QAbstractButton*>(hornAlert_)})
            box->setChecked(false);
        pttNone_->setChecked(true);
        buttonNone_->setChecked(true);
        return;
    }
    const TBankData& b = document_.Banks[bank];
    // Stored values are shown as they are; only typing is checked.
    auto put = [](QLineEdit* edit, const auto& text) {
        SetTextUnchecked(*edit, ShownText(text.View()));
    };
    put(name_, b.Name);
    put(systemId_, b.SystemId);
    put(pagingCode_, b.PagingCode);
    // Searches the lines for the bank's site pointer; a bank with no site, or one whose site has
    // no line, shows none, and Store then writes back nullptr.
    int siteLine = -1;
    for (int line = site_->count() - 1; line >= 0; --line)
        if (b.Site != nullptr && RecordFrom<TRfSite>(site_->itemData(line)) == b.Site) {
            siteLine = line;
            break;
        }
    site_->setCurrentIndex(siteLine);
    // A scrambler outside the list shows no line, and Store then writes -1 for it.
    secureSpeech_->setCurrentIndex(
        b.Scrambler >= 0 && b.Scrambler < secureSpeech_->count() ? b.Scrambler : -1);
    SetChecked(emergencyOverride_, b.EmergencyOverride);
    SetChecked(priorityOverride_, b.PriorityOverride);
    SetChecked(pttGroup_, b.PttGroup);
    SetChecked(pttNone_, b.PttNone);
    put(pttPagingCode_, b.PttPagingCode);
    SetChecked(buttonGroup_, b.ButtonGroup);
    SetChecked(buttonConnect_, b.ButtonConnect);
    SetChecked(buttonNone_, b.ButtonNone);
    put(buttonPagingCode_, b.ButtonPagingCode);
    SelectRoute(buttonRoute_, b.ButtonRoute);
    put(buttonNumber_, b.ButtonNumber);
    put(receiveGroups_, b.ReceiveGroups);
    SetChecked(hornAlert_, b.HornAlert);
    SetChecked(pttConnect_, b.PttConnect);
    SelectRoute(pttRoute_, b.PttRoute);
    put(pttNumber_, b.PttNumber);
}

void TBankDlg::Store(int bank) {
    // An index out of range, such as the -1 of nothing shown, stores nothing.
    if (bank < 0 || bank >= document_.Banks.Count())
        return;
    TBankData& b = document_.Banks[bank];
    b.Name.Set(Text(name_, Holds(BankField("name"))));
    b.SystemId.Set(Text(systemId_, Holds(BankField("systemId"))));
    b.PagingCode.Set(Text(pagingCode_, Holds(BankField("pagingCode"))));
    b.Site = site_->currentIndex() >= 0 ? RecordFrom<TRfSite>(site_->currentData()) : nullptr;
    b.Scrambler = secureSpeech_->currentIndex();
    b.EmergencyOverride = Flag(emergencyOverride_);
    b.PriorityOverride = Flag(priorityOverride_);
    b.PttGroup = Flag(pttGroup_);
    b.PttNone = Flag(pttNone_);
    b.PttPagingCode.Set(Text(pttPagingCode_, Holds(BankField("pagingCode", "ptt"))));
    b.ButtonGroup = Flag(buttonGroup_);
    b.ButtonConnect = Flag(buttonConnect_);
    b.ButtonNone = Flag(buttonNone_);
    b.ButtonPagingCode.Set(Text(buttonPagingCode_, Holds(BankField("pagingCode", "button"))));
    // The route is read back from the text of the selected line, as SelectRoute finds its line by
    // text.
    b.ButtonRoute = RouteOfLine(StoredText(buttonRoute_->currentText()));
    b.ButtonNumber.Set(Text(buttonNumber_, Holds(BankField("number", "button"))));
    b.ReceiveGroups.Set(Text(receiveGroups_, Holds(BankField("receiveGroups"))));
    b.HornAlert = Flag(hornAlert_);
    b.PttConnect = Flag(pttConnect_);
    b.PttRoute = RouteOfLine(StoredText(pttRoute_->currentText()));
    b.PttNumber.Set(Text(pttNumber_, Holds(BankField("number", "ptt"))));
}

bool TBankDlg::FieldsValid() {
    // Every check runs while the array is built, and the loop reports only the first failure in
    // this order: one warning, focus on that edit, and false. The channel name has no check; codes
    // and receive groups get whole-field checks, numbers and the primary paging code only a check
    // of their characters.
    const std::pair<QLineEdit*, FieldCheck> checks[] = {
        {systemId_, CheckSystemIdField(Text(systemId_, Holds(BankField("systemId"))))},
        {pagingCode_, Characters(pagingCode_, BankField("pagingCode"))},
        {pttPagingCode_,
         CheckPageCodeField(Text(pttPagingCode_, Holds(BankField("pagingCode", "ptt"))))},
        {pttNumber_, Characters(pttNumber_, BankField("number", "ptt"))},
        {buttonPagingCode_,
         CheckPageCodeField(Text(buttonPagingCode_, Holds(BankField("pagingCode", "button"))))},
        {buttonNumber_, Characters(buttonNumber_, BankField("number", "button"))},
        {receiveGroups_,
         CheckJoinCodeField(Text(receiveGroups_, Holds(BankField("receiveGroups"))))},
    };
    for (const auto& [edit, check] : checks) {
        if (check.Passed)
            continue;
        Warn(this, Report(check.MessageId));
        edit->setFocus();
        return false;
    }
    return true;
}

void TBankDlg::SelectorChanged(int line) {
    // On failure FieldsValid has already warned, and shown_ still names the old bank because
    // SwitchTo did not run, so the controls keep its unsaved edits.
    if (FieldsValid()) {
        SwitchTo(line);
        return;
    }
    // The click that changed the selection is not done with the list yet:
    // the selection goes back to the shown bank once it is.
    QMetaObject::invokeMethod(
        this, [this] { SelectLine(shown_); }, Qt::QueuedConnection);
}

// + and - store the bank shown, so its fields must pass the same checks as
// before a switch: a value the board cannot take never reaches the document.
void TBankDlg::Add() {
    // At the bank limit the press only beeps and changes nothing.
    if (document_.Banks.Count() >= limits::kMaxBanks) {
        Ui().Beep();
        return;
    }
    if (!FieldsValid())
        return;
    // The new bank copies the selected line's bank as the document holds it, or starts default
    // when no line is selected. Then SwitchTo stores the shown bank and loads the copy: with two
    // banks and bank 1 shown, the copy becomes bank 2 under line "3".
    auto bank = std::make_unique<TBankData>();
    const int line = selector_->currentRow();
    if (line >= 0 && line < document_.Banks.Count())
        *bank = document_.Banks[line];
    document_.Banks.Append(bank);
    const int count = document_.Banks.Count();
    const QString format = StringText(strings::kPosition);
    selector_->addItem(QString(format).replace(QStringLiteral("%d"), QString::number(count)));
    SelectLine(count - 1);
    SwitchTo(count - 1);
}

void TBankDlg::Remove() {
    if (document_.Banks.Count() == 0) {
        Ui().Beep();
        return;
    }
    // Only the last bank can go, whichever line is selected. With three banks and bank 0 shown,
    // bank 0 is checked and stored, bank 2 and its line go, and the page moves to bank 1; with one
    // bank, last - 1 is -1 and the controls clear.
    const int last = document_.Banks.Count() - 1;
    // The fields of the bank that goes are not checked: nothing of them is
    // kept. Those of a bank that stays must pass, as before a switch.
    if (shown_ != last && !FieldsValid())
        return;
    // The removed bank's values on screen go with it; any other shown bank
    // keeps them.
    if (shown_ != last)
        Store(shown_);
    // Reset before the removal so that SwitchTo stores nothing, neither into the removed index nor
    // over the bank just stored.
    shown_ = -1;
    document_.Banks.RemoveAt(last);
    {
        // takeItem may move the current row; blocked so SelectorChanged does not check or switch
        // halfway through the removal.
        const QSignalBlocker blocker(selector_);
        delete selector_->takeItem(last);
    }
    SelectLine(last - 1);
    SwitchTo(last - 1);
}

bool TBankDlg::KillActive() {
    // Only checks; the shown bank reaches the document on the next switch or in Apply.
    return FieldsValid();
}

void TBankDlg::Apply() {
    // Every other bank was stored when the page left it; only the bank on screen still lives in
    // the controls.
    Store(shown_);
}

// --- Speed dial --------------------------------------------------------

TSpeedDialDlg::TSpeedDialDlg(QWidget* parent, TBoardData& document)
    : TPropertyPage(parent, document) {
    auto* box = new QGroupBox(tr("Memory Locations"), this);
    auto* grid = new QGridLayout(box);
    // Each location gets a label, a number edit and a route list. Locations run down columns of
    // five, three grid columns each: location 7 sits in row 7 % 5 = 2, columns 3 to 5, and its
    // label "&7:" makes the digit a shortcut to its edit.
    for (int i = 0; i < TSdData::kLocations; ++i) {
        numbers_[i] = RuleEdit(box, ("number" + std::to_string(i)).c_str(), limits::kDialString,
                               Only(kDialCharacters));
        routes_[i] = Named(new QComboBox(box), ("route" + std::to_string(i)).c_str());
        auto* label = new QLabel(QStringLiteral("&%1:").arg(i), box);
        label->setBuddy(numbers_[i]);
        numbers_[i]->setAccessibleName(tr("Number %1").arg(i));
        routes_[i]->setAccessibleName(tr("Route %1").arg(i));
        const int row = i % 5;
        const int column = (i / 5) * 3;
        grid->addWidget(label, row, column);
        grid->addWidget(numbers_[i], row, column + 1);
        grid->addWidget(routes_[i], row, column + 2);
    }
    (new QVBoxLayout(this))->addWidget(box);
}

void TSpeedDialDlg::SetupWindow() {
    for (int i = 0; i < TSdData::kLocations; ++i) {
        // Each route list is filled before SelectRoute, which finds its line by text; an unknown
        // route leaves the line that FillFromStrings left.
        FillFromStrings(*routes_[i], strings::kRoutes);
        SetTextUnchecked(*numbers_[i], ShownText(document_.SpeedDial.Number[i].View()));
        SelectRoute(routes_[i], document_.SpeedDial.Route[i]);
    }
}

bool TSpeedDialDlg::KillActive() {
    // The filter of every number is checked on the whole text too, so that a
    // stored dial string the filter would not let in is not written back.
    for (QLineEdit* number : numbers_) {
        const FieldCheck check =
            CheckCharactersField(Text(number, limits::kDialString), kDialCharacters);
        if (!check.Passed) {
            Warn(this, Report(check.MessageId));
            number->setFocus();
            return false;
        }
    }
    // Once every number passes, each location is written into the document here, every time the
    // page is left or OK is pressed on it.
    for (int i = 0; i < TSdData::kLocations; ++i) {
        document_.SpeedDial.Number[i].Set(Text(numbers_[i], limits::kDialString));
        document_.SpeedDial.Route[i] = RouteOfLine(StoredText(routes_[i]->currentText()));
    }
    return true;
}

// --- The sheet ---------------------------------------------------------

TConfigurationSheet::TConfigurationSheet(QWidget* parent, TBoardData& document) : QDialog(parent) {
    setWindowTitle(tr("Configuration"));
    tabs_ = Named(new QTabWidget(this), "pages");
    // The pages are built at once but fill only when first shown; pages_ follows the tab order, so
    // a tab index is also a pages_ index.
    pages_ = {new TGlobalDlg(tabs_, document), new TBankDlg(tabs_, document),
              new TSpeedDialDlg(tabs_, document)};
    tabs_->addTab(pages_[0], tr("General"));
    tabs_->addTab(pages_[1], tr("Channel Banks"));
    tabs_->addTab(pages_[2], tr("Speed Dial"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(OkCancelButtons(this));
    connect(tabs_, &QTabWidget::currentChanged, this, &TConfigurationSheet::TabChanged);
    // Presses on the tab bar are filtered so that a page can refuse to be left before the bar
    // changes tab.
    tabs_->tabBar()->installEventFilter(this);
    NameListsByLabels(*this);
}

bool TConfigurationSheet::eventFilter(QObject* watched, QEvent* event) {
    // A left press on a tab other than the current one asks the current page to let go first. If
    // it refuses, the press is swallowed and the bar never moves; if it agrees, leaveChecked_
    // tells TabChanged the check is done, so no warning or write happens twice.
    if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int index = tabs_->tabBar()->tabAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && index >= 0 && index != current_) {
            if (!pages_[static_cast<std::size_t>(current_)]->KillActive())
                return true;
            leaveChecked_ = true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TConfigurationSheet::TabChanged(int index) {
    if (index == current_)
        return;
    // Handles every tab change, keyboard ones included, which the filter does not see. The flag is
    // cleared in any case, so it covers only the change its own press caused.
    const bool checked = std::exchange(leaveChecked_, false);
    if (!checked && !pages_[static_cast<std::size_t>(current_)]->KillActive()) {
        // The old tab goes back under a blocker so this slot does not run for it.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(current_);
        return;
    }
    current_ = index;
    // The new page fills from the document if it has never been shown.
    pages_[static_cast<std::size_t>(index)]->EnsureSetUp();
}

void TConfigurationSheet::accept() {
    // The shown page must pass its check first; a refusal keeps the dialog open.
    if (!pages_[static_cast<std::size_t>(current_)]->KillActive())
        return;
    // Only filled pages apply, so a page never opened leaves its part of the document as it was.
    for (TPropertyPage* page : pages_)
        if (page->IsSetUp())
            page->Apply();
    QDialog::accept();
}
