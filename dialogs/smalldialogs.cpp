/*
 * Builds the main window's small dialogs: each constructor lays out the widgets, SetupWindow fills
 * or clears them, and CanClose reads them back. Results go back through references the caller
 * passes in (the port number, the report choice, the password entry) or into the document (the new
 * password). The port dialog reads the user's port map and offers each port the serial devices
 * found plus the simulator. It writes the map back only when a choice differs from what it read,
 * and it leaves out any port whose variable decides it. Each failed check in CanClose shows a
 * warning and returns false.
 */
#include "dialogs/smalldialogs.h"

#include "app/core/problemreport.h"
#include "dialogs/dialoghelpers.h"
#include "dialogs/uiservices.h"
#include "document/limits.h"
#include "document/records.h"
#include "platform/serialdevices.h"
#include "resources/stringtable.h"
#include "resources/version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Creates a text edit with the password length limit passed to TextEdit, and masks what is typed.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* edit = TextEdit(parent, name, limits::kPassword);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// Builds one device box for each port, named "device" plus the port's name so it can be told apart
// from the others.
TPortDlg::TPortDlg(QWidget* parent, int& port) : TCenterDlg(parent), port_(port) {
    setWindowTitle(tr("Port"));
    ports_ = Named(new QComboBox(this), "port");
    auto* form = new QFormLayout;
    form->addRow(tr("Serial &Port:"), ports_);
    auto* group = new QGroupBox(tr("Devices"), this);
    auto* devices = new QFormLayout(group);
    for (int index = 0; index < ports::kCount; ++index) {
        const std::string name = ports::Name(index + 1);
        devices_[index] = Named(new QComboBox(group), ("device" + name).c_str());
        devices_[index]->setEditable(true);
        // NoInsert keeps typed text as the box's text without adding it as an item, so the list
        // holds only the empty line, the devices found and the simulator.
        devices_[index]->setInsertPolicy(QComboBox::NoInsert);
        devices_[index]->setMinimumContentsLength(40);
        devices->addRow(ProgramText(name + ":"), devices_[index]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(OkCancelButtons(this));
}

void TPortDlg::SetupWindow() {
    for (int number = 1; number <= ports::kCount; ++number)
        ports_->addItem(ProgramText(ports::Name(number)));
    // The port is 1-based and the list 0-based: port 3 selects the third line, index 2.
    ports_->setCurrentIndex(port_ - 1);

    // Each box offers the ports found, described, and the simulator; its
    // item data is the value the map keeps, its text may also be typed.
    map_ = ports::ReadMap();
    const auto found = ports::FindSerialDevices();
    for (int index = 0; index < ports::kCount; ++index) {
        QComboBox* box = devices_[index];
        // The first item has empty text and empty data; choosing it stores an empty value, which
        // CanClose does not check and which the placeholder then describes.
        box->addItem(QString(), QString());
        for (const auto& port : found)
            box->addItem(
                ProgramText(port.Device +
                            (port.Description.empty() ? "" : "  (" + port.Description + ")")),
                ProgramText(port.Device));
        box->addItem(tr("sim  (built-in simulator)"), QStringLiteral("sim"));
        // Matches the stored value against item data, the bare device, not the described text. A
        // value that is not listed, such as a typed path or a device no longer found, is shown as
        // typed text. An empty value matches the first item.
        const int listed = box->findData(ProgramText(map_[index]));
        if (listed >= 0)
            box->setCurrentIndex(listed);
        else
            box->setEditText(ProgramText(map_[index]));
        // An empty box leaves the port to the machine's map, else its default.
        const std::string machineValue = ports::MachineValue(index + 1);
        // A placeholder shows only while the box's text is empty, which is the case where the map
        // leaves the port to the machine's value or the default.
        box->lineEdit()->setPlaceholderText(
            ProgramText(machineValue.empty() ? DefaultSerialDevice(index + 1) + " (default)"
                                             : machineValue + " (this machine's)"));
        // A variable set for this port decides it; the box shows what it says.
        if (ports::Overridden(index + 1)) {
            // Shown from its start, cut at its end when it is longer than
            // the box, and whole in the tip.
            const QString whole = ProgramText(ports::Variable(index + 1) + ": " +
                                              ports::Describe(ports::Resolve(index + 1)));
            // A disabled box is skipped by CanClose, so this port keeps the value read from the
            // map.
            box->setEnabled(false);
            box->setToolTip(whole);
            // Cuts the text to the line edit's width, with an ellipsis at the right.
            box->setEditText(box->lineEdit()->fontMetrics().elidedText(
                whole, Qt::ElideRight, box->lineEdit()->contentsRect().width() - 4));
            // Puts the cursor at the start so the start of the text stays in view.
            box->lineEdit()->setCursorPosition(0);
        }
    }
}

// Returns the item's data when the trimmed text equals a listed item's text, else the typed text
// itself. Choosing "dev  (desc)" therefore stores "dev", while typing "dev2" stores "dev2". Empty
// text matches the first, empty item and gives an empty value.
std::string TPortDlg::DeviceValue(int index) const {
    const QComboBox* box = devices_[index];
    const QString text = box->currentText().trimmed();
    const int listed = box->findText(text);
    return StoredText(listed >= 0 ? box->itemData(listed).toString() : text);
}

bool TPortDlg::CanClose() {
    // Starts from the map as read, so overridden ports, which are skipped below, keep their values
    // unchanged.
    ports::Map chosen = map_;
    for (int index = 0; index < ports::kCount; ++index) {
        if (!devices_[index]->isEnabled())
            continue;
        chosen[index] = DeviceValue(index);
        if (chosen[index].empty())
            continue;
        // Stops at the first port whose value has a problem; the ports after it are not checked,
        // and neither the map nor the port number is changed.
        if (const std::string problem = ports::ValueProblem(chosen[index]); !problem.empty()) {
            Warn(this, ProgramText(ports::Name(index + 1) + ": " + problem));
            devices_[index]->setFocus();
            return false;
        }
    }
    // Writes only when a value differs. A failed write returns false before the port number is
    // set.
    if (chosen != map_) {
        std::string error;
        if (!ports::WriteMap(chosen, error)) {
            Warn(this, tr("The port mapping could not be saved: ") + ProgramText(error));
            return false;
        }
    }
    // The port is read back from the chosen line's text.
    port_ = ports::Number(StoredText(ports_->currentText())).value_or(1);
    return true;
}

TBoardCheckDlg::TBoardCheckDlg(QWidget* parent, const QStringList& changes) : TCenterDlg(parent) {
    setWindowTitle(tr("Check Document"));
    auto* text = new QLabel(
        tr("The option board will not keep these values as the document holds them:"), this);
    auto* list = Named(new QListWidget(this), "changes");
    list->setAccessibleName(tr("Values the board will not keep"));
    list->addItems(changes);
    // Every line shows whole, up to a screen's width.
    list->setMinimumWidth(std::min(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24, 900));
    text->setBuddy(list);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(list);
    layout->addWidget(CloseButton(this));
}

TGuideDlg::TGuideDlg(QWidget* parent, const QString& markdown) : QDialog(parent) {
    setWindowTitle(tr("User Guide"));
    auto* text = Named(new QTextBrowser(this), "guide");
    text->setAccessibleName(tr("User guide"));
    text->setMarkdown(markdown);
    // Links in the guide are not opened in an outside browser.
    text->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(CloseButton(this));
    resize(760, 600);
}

TReportDlg::TReportDlg(QWidget* parent, bool& includeDocument)
    : TCenterDlg(parent), includeDocument_(includeDocument) {
    setWindowTitle(tr("Report a Problem"));
    auto* text = new QLabel(
        tr("The report is a ZIP file for your shop or the program's makers. It holds the "
           "program's version and build, this system, the settings, the port map, the "
           "preferences and the last %1 runs of the programming log.")
            .arg(kReportedRuns),
        this);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    document_ = Named(new QCheckBox(tr("Include the open &document"), this), "includeDocument");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(document_);
    layout->addWidget(OkCancelButtons(this));
}

bool TReportDlg::CanClose() {
    // The caller's flag changes only when CanClose runs; until then it keeps the value it was
    // passed with.
    includeDocument_ = document_->isChecked();
    return true;
}

TAboutDlg::TAboutDlg(QWidget* parent) : TCenterDlg(parent) {
    setWindowTitle(tr("About"));
    auto* group = new QGroupBox(this);
    auto* text = new QLabel(Text(), group);
    text->setObjectName(QStringLiteral("aboutText"));
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(text);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancelButtons(this, false));
}

QString TAboutDlg::Text() {
    // Static, so the same text can be had without a dialog.
    return kProgramTitle + QStringLiteral("\nVersion 1.0\nBuild ") + ProgramText(BuildVersion());
}

TAccessDlg::TAccessDlg(QWidget* parent, QString& entry) : TCenterDlg(parent), entry_(entry) {
    setWindowTitle(tr("Password"));
    password_ = PasswordEdit(this, "password");
    auto* form = new QFormLayout;
    form->addRow(tr("Enter &Password:"), password_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
}

void TAccessDlg::SetupWindow() {
    // Clears the entry each time the window is set up, so an earlier entry never shows again.
    password_->clear();
}

bool TAccessDlg::CanClose() {
    // Cut to the same limit the edit has.
    entry_ = password_->text().left(limits::kPassword);
    return true;
}

TPwdDlg::TPwdDlg(QWidget* parent, TBoardData& document) : TCenterDlg(parent), document_(document) {
    setWindowTitle(tr("Password"));
    newPassword_ = PasswordEdit(this, "newPassword");
    verifyPassword_ = PasswordEdit(this, "verifyPassword");
    auto* form = new QFormLayout;
    form->addRow(tr("&New Password:"), newPassword_);
    form->addRow(tr("&Verify Password:"), verifyPassword_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
}

void TPwdDlg::SetupWindow() {
    newPassword_->clear();
    verifyPassword_->clear();
}

bool TPwdDlg::CanClose() {
    // Both entries are cut and converted the same way before they are compared, so the comparison
    // is of the stored form. Two empty entries match and store an empty password.
    const std::string entered = StoredText(newPassword_->text().left(limits::kPassword));
    if (entered != StoredText(verifyPassword_->text().left(limits::kPassword))) {
        Warn(this, StringText(strings::kPasswordMismatch));
        return false;
    }
    // The document changes only when the two entries match.
    document_.Product.Password.Set(entered);
    return true;
}
