// The main window driven as a technician would: menus, prompts, files,
// password gate, port dialog and a programming run on the simulator.
#include "app/core/preferences.h"
#include "app/core/settings.h"
#include "app/zelwindow.h"
#include "dialogs/dialoghelpers.h"
#include "dialogs/pgmstatdlg.h"
#include "dialogs/smalldialogs.h"
#include "document/zelfile.h"
#include "gui/fakeui.h"
#include "ports/ports.h"
#include "programming/image.h"
#include "programming/sha256.h"
#include "programminglog/programminglog.h"
#include "radiolink/server/radioserver.h"
#include "resources/stringtable.h"
#include "support/simprocess.h"
#include "support/testdata.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// All tests share one folder under googletest's temporary directory. create_directories does
// nothing when the folder already exists, and a file already there under the given name is left in
// place, so tests that need a fresh file remove it themselves first.
QString Temp(const std::string& name) {
    const fs::path directory = fs::path(testing::TempDir()) / "zelwindow-test";
    fs::create_directories(directory);
    return QString::fromStdString((directory / name).string());
}

// Makes the document dirty the way a technician would: OK in a dialog.
void EditPassword(TZelWindow& window, FakeUi& ui, const QString& password) {
    // The script is queued before CmPassword is called, so it is waiting when the window opens the
    // password-change dialog. It types the same text into both entries so they always match, and
    // an empty password is allowed.
    ui.Dialogs.push_back([password](QDialog& dialog) {
        TypeOver(dialog.findChild<QLineEdit*>("newPassword"), password);
        TypeOver(dialog.findChild<QLineEdit*>("verifyPassword"), password);
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmPassword();
}

// Writes a document in which only the product password is set. EXPECT rather than ASSERT lets the
// path come back even when the save fails, so the caller's own checks report what went wrong.
QString SavedDocument(const std::string& name, const std::string& password) {
    TBoardData document;
    document.Product.Password.Set(password);
    const QString path = Temp(name);
    EXPECT_EQ(SaveDocument(document, path.toStdString(), 7), ZelResult::Ok);
    return path;
}

using Answer = IUiServices::Answer;

} // namespace

// In each test that has a window, FakeUi is declared before the window, so C++ destroys the window
// first and the fake services outlive it.
TEST(MainWindow, StartsUntitledWithTheProgramTitle) {
    FakeUi ui;
    TZelWindow window;
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL");
    EXPECT_TRUE(window.Untitled());
    EXPECT_FALSE(window.Dirty());
    EXPECT_TRUE(window.Unlocked());
    // The expected rectangle keeps a tenth of each side as the margin, in whole pixels: 1024/10 =
    // 102 and 768/10 = 76, leaving 1024 − 204 = 820 wide and 768 − 152 = 616 high.
    EXPECT_EQ(TZelWindow::InitialGeometry(QRect(0, 0, 1024, 768)), QRect(102, 76, 820, 616));
}

TEST(MainWindow, ClosePrompt) {
    FakeUi ui;
    TZelWindow window;
    // A clean document closes without any prompt, so no message is recorded.
    EXPECT_TRUE(window.CanClose()) << "no changes: nothing asked";
    EXPECT_TRUE(ui.Messages.empty());

    // An empty password entered over an empty one still dirties the document, which gives the
    // close prompt something to ask about.
    EditPassword(window, ui, "");
    EXPECT_TRUE(window.Dirty()) << "OK marks the document changed even without a change";
    // Answers are taken in order as the window asks. Cancel makes CanClose refuse and leaves the
    // document as it was.
    ui.Answers = {Answer::Cancel};
    EXPECT_FALSE(window.CanClose());
    EXPECT_EQ(ui.Messages.back().Text, "Do you want to save?");
    EXPECT_EQ(ui.Messages.back().Caption, "Data has changed");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Question);

    ui.Answers = {Answer::Yes};
    // An empty name is the user cancelling the save dialog. The close is abandoned, exactly one
    // save dialog was shown, and the document stays dirty.
    ui.SaveNames = {QString()};
    EXPECT_FALSE(window.CanClose()) << "a cancelled save dialog abandons the close";
    EXPECT_EQ(ui.SaveDialogs, 1);
    EXPECT_TRUE(window.Dirty());

    ui.Answers = {Answer::Yes};
    // Given a name, the document is saved and marked clean, and the title gains the file's name
    // without its folder.
    ui.SaveNames = {Temp("UNIT7.zel")};
    EXPECT_TRUE(window.CanClose());
    EXPECT_FALSE(window.Dirty());
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL - UNIT7.zel");

    EditPassword(window, ui, "");
    // No discards the changes, so the window may close without saving.
    ui.Answers = {Answer::No};
    EXPECT_TRUE(window.CanClose());
}

TEST(MainWindow, NewAndOpenAskBeforeLosingChanges) {
    FakeUi ui;
    TZelWindow window;
    EditPassword(window, ui, "abc");
    // Cancel at the prompt keeps the edited password. No then discards it, and New leaves an
    // empty, clean document.
    ui.Answers = {Answer::Cancel};
    window.CmFileNew();
    EXPECT_EQ(window.Doc().Product.Password.View(), "abc");
    ui.Answers = {Answer::No};
    window.CmFileNew();
    EXPECT_TRUE(window.Doc().Product.Password.Empty());
    EXPECT_FALSE(window.Dirty());
}

TEST(MainWindow, SaveFailureKeepsTheDocumentDirty) {
    FakeUi ui;
    TZelWindow window;
    EditPassword(window, ui, "x");
    // Temp creates only the shared test folder, not no-such-dir, so the write cannot open its
    // file. The document stays dirty and untitled, and the title stays the bare program name.
    ui.SaveNames = {Temp("no-such-dir/file.zel")};
    EXPECT_FALSE(window.CmFileSave());
    EXPECT_TRUE(window.Dirty());
    EXPECT_TRUE(window.Untitled());
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Caption, "File Error");
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL");
}

TEST(MainWindow, OpeningAnInvalidFileKeepsEverything) {
    FakeUi ui;
    TZelWindow window;
    // A valid document is opened first so the failed open can be shown to leave its path and title
    // unchanged.
    const QString good = SavedDocument("good.zel", "");
    window.OpenPath(good);
    const QString junk = Temp("junk.zel");
    // Plain text in no document format. The window must reject it with the file error and an
    // exclamation icon.
    std::ofstream(junk.toStdString()) << "this is no document";
    ui.OpenNames = {junk};
    window.CmFileOpen();
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Caption, "File Error");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Exclamation);
    EXPECT_EQ(window.Path(), good);
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL - good.zel");
}

TEST(MainWindow, OpenRelocksAndNewUnlocks) {
    FakeUi ui;
    TZelWindow window;
    // A document with a password opens locked. New gives an empty document, which is unlocked at
    // once.
    ui.OpenNames = {SavedDocument("locked.zel", "Secret")};
    window.CmFileOpen();
    EXPECT_FALSE(window.Unlocked());
    EXPECT_FALSE(window.Untitled());
    window.CmFileNew();
    EXPECT_TRUE(window.Unlocked());
}

TEST(PasswordGate, EmptyPasswordUnlocksSilently) {
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(SavedDocument("open.zel", ""));
    // An opened document starts locked even without a password. CheckAccess then unlocks it with
    // no prompt and no message.
    EXPECT_FALSE(window.Unlocked());
    EXPECT_TRUE(window.CheckAccess());
    EXPECT_TRUE(window.Unlocked());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST(PasswordGate, CaseSensitiveRefusalThenCorrectEntry) {
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(SavedDocument("secret.zel", "Secret"));
    // Each call queues one script for one password prompt. The script also checks that the entry
    // is masked and limited to 8 characters.
    auto enter = [&](const QString& text) {
        ui.Dialogs.push_back([text](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>("password");
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit->maxLength(), 8);
            TypeOver(edit, text);
            Press(dialog, QDialogButtonBox::Ok);
        });
    };
    // Differs from "Secret" only by case, so the refusal shows the gate compares case-sensitively.
    enter("secret");
    EXPECT_FALSE(window.CheckAccess());
    EXPECT_EQ(ui.LastText(), "Incorrect password");
    EXPECT_EQ(ui.Messages.back().Caption, "Quarvelin II PRO-ZEL");
    // Cancel refuses access silently, so the message count stays at the one left by the wrong
    // entry.
    ui.Dialogs.push_back([](QDialog& dialog) { Press(dialog, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(window.CheckAccess());
    EXPECT_EQ(ui.Messages.size(), 1u) << "Cancel shows nothing";
    enter("Secret");
    EXPECT_TRUE(window.CheckAccess());
    EXPECT_TRUE(window.Unlocked());
}

TEST(PasswordGate, NewPasswordTakesEffectAfterSaveAndReopen) {
    FakeUi ui;
    TZelWindow window;
    // The first OK, with mismatched entries, must leave the dialog open and show a message. The
    // script then cancels, so the document stays clean.
    ui.Dialogs.push_back([](QDialog& dialog) {
        TypeOver(dialog.findChild<QLineEdit*>("newPassword"), "one");
        TypeOver(dialog.findChild<QLineEdit*>("verifyPassword"), "two");
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog.isVisible()) << "mismatched entries keep the dialog open";
        Press(dialog, QDialogButtonBox::Cancel);
    });
    window.CmPassword();
    // The message's two sentences are separated by a carriage return.
    EXPECT_EQ(ui.LastText(), "Password entries do not match.\rTry again.");
    EXPECT_FALSE(window.Dirty());

    EditPassword(window, ui, "Pw");
    EXPECT_EQ(window.Doc().Product.Password.View(), "Pw");
    // Changing the password alters the document but not the lock state of the open window. The new
    // password applies only once the saved file is opened again.
    EXPECT_TRUE(window.CheckAccess()) << "still unlocked until saved and reopened";
    const QString path = Temp("pw.zel");
    ui.SaveNames = {path};
    ASSERT_TRUE(window.CmFileSave());
    window.OpenPath(path);
    // After reopening, the window is locked, and cancelling the prompt refuses access.
    ui.Dialogs.push_back([](QDialog& dialog) { Press(dialog, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(window.CheckAccess());

    // Two empty entries remove the password and mark the document dirty.
    ui.Dialogs.push_back([](QDialog& dialog) {
        // This script answers the gate that the locked window puts before the password editor, so
        // it is queued ahead of the script EditPassword adds.
        TypeOver(dialog.findChild<QLineEdit*>("password"), "Pw");
        Press(dialog, QDialogButtonBox::Ok);
    });
    EditPassword(window, ui, "");
    EXPECT_TRUE(window.Doc().Product.Password.Empty());
    EXPECT_TRUE(window.Dirty());
}

TEST(PortDialog, OkStoresTheChoiceCancelKeepsIt) {
    FakeUi ui;
    TZelWindow window;
    // Port numbers match the COMn names, so 3 preselects COM3 among the four choices. Home moves
    // the selection to the first entry, COM1.
    AppSettings().Port = 3;
    ui.Dialogs.push_back([](QDialog& dialog) {
        auto* ports = dialog.findChild<QComboBox*>("port");
        EXPECT_EQ(ports->currentText(), "COM3");
        EXPECT_EQ(ports->count(), 4);
        ports->setFocus();
        QTest::keyClick(ports, Qt::Key_Home);
        EXPECT_EQ(ports->currentText(), "COM1");
        Press(dialog, QDialogButtonBox::Cancel);
    });
    window.CmSerialPort();
    // Cancel leaves the stored setting at 3 even though the selection had moved.
    EXPECT_EQ(AppSettings().Port, 3);
    ui.Dialogs.push_back([](QDialog& dialog) {
        auto* ports = dialog.findChild<QComboBox*>("port");
        ports->setFocus();
        QTest::keyClick(ports, Qt::Key_Home);
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmSerialPort();
    // OK stores port 1. The port is an application setting, not part of the document, so the
    // document stays clean.
    EXPECT_EQ(AppSettings().Port, 1);
    EXPECT_FALSE(window.Dirty());
}

TEST(SmallDialogs, AboutTextAndCentring) {
    FakeUi ui;
    EXPECT_TRUE(TAboutDlg::Text().startsWith("Quarvelin II PRO-ZEL\nVersion 1.0\n"));
    // Worked with whole-number halves: x = 100 + (800 − 201)/2 = 100 + 299 = 399, and y = 50 +
    // (600 − 101)/2 = 50 + 249 = 299. In the second call the dialog is larger than its area and is
    // expected at the origin.
    EXPECT_EQ(CenterPosition(QRect(100, 50, 800, 600), QSize(201, 101)), QPoint(399, 299));
    EXPECT_EQ(CenterPosition(QRect(100, 50, 100, 100), QSize(301, 201)), QPoint(0, 0));
}

namespace {

// The real radio-link exports, noting the status dialog's counter each time
// a block is written.
class WatchedRadio final : public IRadio {
  public:
    // One entry for each block written while a status dialog is visible, in write order.
    QStringList Counters;
    // Overwritten on each such block, so it holds the ESN label as the last block saw it.
    QString Esn;
    // Every call other than WriteData passes straight to the real library.
    std::int32_t ResetRadio(std::int32_t port) override { return radio_.ResetRadio(port); }
    std::int32_t GetEsn(std::int32_t port, char* buffer) override {
        return radio_.GetEsn(port, buffer);
    }
    std::int32_t PingOptBoard(std::int32_t port, unsigned char* buffer) override {
        return radio_.PingOptBoard(port, buffer);
    }
    std::int32_t WriteData(std::int32_t port, const unsigned char* data, std::int32_t address,
                           std::int32_t count, std::int32_t resetAfter) override {
        // The status dialog is searched for among the top-level widgets. qobject_cast yields null
        // for any other kind of widget, and hidden dialogs are skipped.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<TPgmStatDlg*>(widget); status && status->isVisible()) {
                // Read before the block is forwarded, so each entry shows the counter as it stood
                // when that block began. The first entry of a run is therefore "0 of 2256".
                Counters << status->findChild<QLabel*>("counter")->text();
                Esn = status->findChild<QLabel*>("esn")->text();
            }
        // The block still goes to the real radio, so the run proceeds as it would without the
        // watch.
        return radio_.WriteData(port, data, address, count, resetAfter);
    }
    std::int32_t ReadData(std::int32_t port, unsigned char* data, std::int32_t address,
                          std::int32_t count) override {
        return radio_.ReadData(port, data, address, count);
    }

  private:
    TarvoRadio radio_;
};

} // namespace

TEST(ProgrammingFromTheMenu, SucceedsOnTheSimulatorShowingTheCounter) {
    FakeUi ui;
    TZelWindow window;
    WatchedRadio radio;
    // The window sends its radio calls through the watcher instead of its own radio.
    window.SetRadio(&radio);
    // The first option is a callable that ignores the milliseconds it receives, so waits made
    // through it return at once.
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    // A sim specification in TARVO_COM2 makes COM2 the built-in simulator with the given ESN. Port
    // 2 makes the run use COM2, and the variable is removed afterwards so later tests see a plain
    // COM2.
    setenv("TARVO_COM2", "sim:esn=GUI0000001", 1);
    AppSettings().Port = 2;
    window.CmProgram();
    unsetenv("TARVO_COM2");
    // Eighteen counters from 0 to 2176 are spaced by 2176/17 = 128 bytes. The last block therefore
    // starts at 2176 and carries the final 80 of the 2256 bytes.
    ASSERT_EQ(radio.Counters.size(), 18);
    EXPECT_EQ(radio.Counters.front(), "0 of 2256");
    EXPECT_EQ(radio.Counters.back(), "2176 of 2256");
    EXPECT_EQ(radio.Esn, "GUI0000001");
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::None);
    // A successful run beeps once and shows its message without an icon.
    EXPECT_EQ(ui.Beeps, 1);
}

// The real serial path, twice in a row as a technician would: each library
// call opens and closes the pseudo-terminal, so nothing of one call may turn
// the next away (run by an ordinary user in CI).
TEST(ProgrammingFromTheMenu, TwoRunsInARowOverASerialLine) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    // SimProcess starts a separate simulator on a pseudo-terminal. An empty device path means it
    // did not start, and the test stops there.
    SimProcess simulator({"--esn", "PTY0000042"});
    ASSERT_FALSE(simulator.Device().empty());
    // TARVO_COM3 names the pseudo-terminal, so COM3 goes over a real serial line rather than the
    // built-in simulator.
    setenv("TARVO_COM3", simulator.Device().c_str(), 1);
    AppSettings().Port = 3;
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    // The second run must succeed too, which needs the first run's library calls to have let go of
    // the line.
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    unsetenv("TARVO_COM3");
}

TEST(ProgrammingFromTheMenu, AFailingRunShowsTheNumberedError) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    // fault=nak makes the simulator withhold its acknowledgement, and the run ends with the
    // numbered error and an exclamation icon.
    setenv("TARVO_COM2", "sim:fault=nak", 1);
    AppSettings().Port = 2;
    window.CmProgram();
    unsetenv("TARVO_COM2");
    EXPECT_EQ(ui.LastText(), "Error 11: No ACK from option board");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Exclamation);
}

TEST(ProgrammingFromTheMenu, AnInvalidDocumentNeverOpensTheDialog) {
    FakeUi ui;
    TZelWindow window;
    ui.Dialogs.push_back([](QDialog&) {});
    QString path = Temp("bad-product.zel");
    TBoardData document;
    // A product name the window does not accept. CmProgram must stop on the validation message
    // before any run, so there is no beep.
    document.Product.ProductName.Set("NOPE");
    ASSERT_EQ(SaveDocument(document, path.toStdString(), 1), ZelResult::Ok);
    window.OpenPath(path);
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Invalid product name or model number");
    EXPECT_EQ(ui.Beeps, 0);
}

namespace {

TOptionImage GoldenImage() {
    std::ifstream file(TestData("golden.bin"), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    // The braces zero the image. A missing or short golden.bin leaves zeros after whatever was
    // read, and a longer file is cut at the image size.
    TOptionImage image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    return image;
}

// The memory of an erased board.
TOptionImage ErasedImage() {
    TOptionImage image;
    // Every byte is FF, as the identify message expects of an erased board.
    image.fill(0xFF);
    return image;
}

// The simulated board on COM2, holding `memory`.
struct BoardOnCom2 {
    // Sets the environment variable, the port setting and the board's contents in one step. The
    // destructor removes only the variable, leaving the port at 2 and the simulated board as it
    // is.
    explicit BoardOnCom2(const TOptionImage& memory) {
        setenv("TARVO_COM2", "sim", 1);
        AppSettings().Port = 2;
        radioserver::SimulatedBoard("COM2")->Load(memory);
    }
    ~BoardOnCom2() { unsetenv("TARVO_COM2"); }
};

} // namespace

TEST(ReadFromBoard, OpensTheDecodedBoardAsAnUntitledChangedDocument) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    const TOptionImage golden = GoldenImage();
    BoardOnCom2 board(golden);
    // Reading does not name a file: the document is untitled, dirty, and titled with the program
    // name alone.
    window.CmReadBoard();
    EXPECT_TRUE(window.Untitled());
    EXPECT_TRUE(window.Dirty());
    EXPECT_EQ(window.windowTitle(), kProgramTitle);
    EXPECT_TRUE(ui.LastText().startsWith("Read from the option board: 3 sites"))
        << ui.LastText().toStdString();
    TOptionImage again;
    // Rebuilding the image from the decoded document must give back the golden bytes, so nothing
    // was lost in decoding.
    ASSERT_EQ(BuildImage(again, window.Doc()), buildresult::Ok);
    EXPECT_EQ(again, golden);

    // A changed document is offered for saving first; Cancel reads nothing.
    ui.Answers.push_back(IUiServices::Answer::Cancel);
    // The board is zeroed so that a read, had it happened, would have changed the document.
    radioserver::SimulatedBoard("COM2")->Fill(0x00);
    window.CmReadBoard();
    EXPECT_EQ(ui.Messages.back().Caption, StringText(strings::kDataChanged));
    ASSERT_EQ(BuildImage(again, window.Doc()), buildresult::Ok);
    EXPECT_EQ(again, golden) << "the document stayed";
}

TEST(ReadFromBoard, ABoardOfGarbageOpensOnlyWhenTheUserSaysSo) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    TOptionImage garbage;
    // 0x5A in every byte gives an image no document builds. The message names the regions that
    // differ and asks whether to open it anyway.
    garbage.fill(0x5A);
    BoardOnCom2 board(garbage);
    // No leaves the window clean. Yes on the second read opens the decoded board as a changed
    // document.
    ui.Answers.push_back(IUiServices::Answer::No);
    window.CmReadBoard();
    EXPECT_TRUE(ui.LastText().startsWith("The option board holds bytes that no document makes:"));
    EXPECT_TRUE(ui.LastText().contains("header, busy channel detect"));
    EXPECT_FALSE(window.Dirty()) << "nothing opened";
    ui.Answers.push_back(IUiServices::Answer::Yes);
    window.CmReadBoard();
    EXPECT_TRUE(window.Dirty());
}

TEST(VerifyBoard, SaysWhetherTheBoardHoldsTheDocumentAndWhatDiffers) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    // golden.zel and golden.bin hold the same configuration, so the first comparison must pass.
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    TOptionImage golden = GoldenImage();
    BoardOnCom2 board(golden);
    window.CmVerifyBoard();
    EXPECT_EQ(ui.LastText(), "Verified: the option board holds this document's image.");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::None);

    // The first channel's receive frequency changed on the board.
    golden[boardmemory::Channels + 5] ^= 0x01;
    // XOR with 0x01 flips a single bit, so the board differs from the document in exactly one
    // byte. Load replaces the board's memory in place, while the BoardOnCom2 above keeps the port
    // set up.
    radioserver::SimulatedBoard("COM2")->Load(golden);
    window.CmVerifyBoard();
    EXPECT_TRUE(ui.LastText().startsWith("The option board differs from this document"));
    EXPECT_TRUE(ui.LastText().contains("site Harbour, channel 1: receive"))
        << ui.LastText().toStdString();
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Exclamation);
}

namespace {

std::filesystem::path RecentStore(const std::string& name) {
    // The process id keeps test processes running side by side apart. Removing the store first
    // makes each run start with an empty list.
    const auto store =
        fs::path(testing::TempDir()) / ("recent-" + name + "-" + std::to_string(getpid()));
    fs::remove(store);
    return store;
}

// The text of a PDF, blanks removed.
std::string PdfText(const QString& pdf) {
    // The text file is written next to the PDF. A non-zero exit from the shell command, such as
    // when pdftotext cannot run, fails the check.
    const std::string text = pdf.toStdString() + ".txt";
    EXPECT_EQ(std::system(("pdftotext '" + pdf.toStdString() + "' '" + text + "'").c_str()), 0);
    std::ifstream in(text);
    std::string content{std::istreambuf_iterator<char>(in), {}};
    // Whitespace is dropped so that a phrase split across lines or spaced differently still
    // matches. Callers therefore look for words run together, such as "onCOM2".
    std::erase_if(content, [](unsigned char c) { return std::isspace(c) != 0; });
    return content;
}

} // namespace

TEST(RecentFiles, TheLastEightDocumentsOpenedOrSavedStayAcrossRuns) {
    FakeUi ui;
    const auto store = RecentStore("list");
    std::vector<QString> paths;
    {
        // The second constructor argument names the file the recent list is kept in.
        TZelWindow window(nullptr, store);
        // Nine documents are opened in turn, one more than the list keeps, and then one is saved
        // under a new name.
        for (int i = 0; i < 9; ++i) {
            paths.push_back(SavedDocument("recent" + std::to_string(i) + ".zel", ""));
            window.OpenPath(paths.back());
        }
        ui.SaveNames.push_back(Temp("recent-saved.zel"));
        ASSERT_TRUE(window.CmFileSaveAs());
        // Newest first: the saved file, then paths[8] down to paths[2]. paths[0] and paths[1] have
        // fallen off.
        ASSERT_EQ(window.RecentPaths().size(), 8u);
        EXPECT_EQ(window.RecentPaths().front(), Temp("recent-saved.zel").toStdString());
        EXPECT_EQ(window.RecentPaths()[1], paths[8].toStdString());
    }
    // The first window has ended with its scope, and a new window on the same store reads the list
    // back.
    TZelWindow later(nullptr, store);
    ASSERT_EQ(later.RecentPaths().size(), 8u) << "kept in the store";
    EXPECT_EQ(later.RecentPaths().back(), paths[2].toStdString()) << "the oldest are gone";
    // recentFile2 is the second menu entry, paths[8]. Opening it moves it to the front.
    QAction* second = later.findChild<QAction*>("recentFile2");
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_EQ(later.Path(), paths[8]);
    EXPECT_EQ(later.RecentPaths().front(), paths[8].toStdString());

    // A document that has gone away is reported and leaves the list.
    fs::remove(paths[7].toStdString());
    // The file was deleted so that opening it from the list fails. The failure is reported and the
    // entry is removed.
    later.OpenRecent(paths[7]);
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(
        std::count(later.RecentPaths().begin(), later.RecentPaths().end(), paths[7].toStdString()),
        0);
}

TEST(DroppedFiles, ADroppedDocumentOpensAfterTheClosePrompt) {
    FakeUi ui;
    // Shown so that the window has a native window handle to send the events to.
    TZelWindow window(nullptr, RecentStore("drop"));
    window.show();
    const QString document = SavedDocument("dropped.zel", "");
    // As the platform delivers a drop: to the window, which finds the
    // widget that takes drops.
    auto drop = [&](const QString& file) {
        // Sent to the window handle as the platform would send them: a drag-enter first, then the
        // drop at the same point, both carrying the file as a local URL.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &enter);
        QDropEvent event(QPointF(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    };
    // notes.txt is not a document, so the drop is ignored and the window stays untitled.
    drop(Temp("notes.txt"));
    EXPECT_TRUE(window.Untitled()) << "only documents are taken";
    EditPassword(window, ui, "x");
    // Each drop onto a dirty window asks first. Cancel keeps the edits, No opens the dropped file,
    // and the emptied answer queue shows one question per drop.
    ui.Answers.push_back(Answer::Cancel);
    drop(document);
    EXPECT_TRUE(window.Untitled()) << "Cancel in the close prompt keeps the changes";
    ui.Answers.push_back(Answer::No);
    drop(document);
    EXPECT_TRUE(ui.Answers.empty()) << "asked before each drop";
    EXPECT_EQ(window.Path(), document);
}

TEST(ConfigurationSheet, ExportAndPrintHoldTheDocument) {
    FakeUi ui;
    TZelWindow window(nullptr, RecentStore("sheet"));
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    const QString exported = Temp("golden-sheet.pdf");
    const QString printed = Temp("golden-printed.pdf");
    // The old export is removed so that a file left from an earlier run cannot pass the checks.
    QFile::remove(exported);
    ui.ExportNames.push_back(exported);
    // ExportNames answers the export's file dialog. PrintTo gives the print job a PDF file to go
    // to.
    window.CmFileExportPdf();
    ui.PrintTo = printed;
    window.CmFilePrint();
    for (const QString& pdf : {exported, printed}) {
        const std::string text = PdfText(pdf);
        // Searched without spaces because PdfText removes them, which is why the document's file
        // name shows as "Document:golden.zel".
        for (const char* expected : {"Harbour", "RidgeRepeater", "Depot", "Document:golden.zel"})
            EXPECT_NE(text.find(expected), std::string::npos)
                << pdf.toStdString() << " lacks " << expected;
    }
    // Neither command raised a message.
    EXPECT_TRUE(ui.Messages.empty());
}

// The sheet and the board comparison show the settings: the password gate
// stands before them as before the editors.
TEST(PasswordGate, PrintExportAndVerifyAskForThePassword) {
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(SavedDocument("sheet-locked.zel", "Secret"));
    const QString pdf = Temp("sheet-locked.pdf");
    fs::remove(pdf.toStdString());
    // Each call queues one script that checks a password prompt appears and then cancels it.
    const auto cancelEntry = [&ui] {
        ui.Dialogs.push_back([](QDialog& dialog) {
            EXPECT_NE(dialog.findChild<QLineEdit*>("password"), nullptr);
            Press(dialog, QDialogButtonBox::Cancel);
        });
    };
    ui.ExportNames = {pdf};
    ui.PrintTo = pdf;
    cancelEntry();
    window.CmFileExportPdf();
    cancelEntry();
    window.CmFilePrint();
    cancelEntry();
    window.CmVerifyBoard();
    // All three scripts were consumed, so each command asked for the password.
    EXPECT_TRUE(ui.Dialogs.empty()) << "each asked for the password";
    EXPECT_FALSE(fs::exists(pdf.toStdString()));
    // The export name was never taken, so the export stopped at the gate before its file dialog,
    // and no PDF exists.
    EXPECT_EQ(ui.ExportNames.size(), 1u) << "no file was asked for";
    EXPECT_TRUE(ui.Messages.empty());
}

// A file that cannot be opened or written keeps the message it always had;
// the detail names the file and what went wrong.
TEST(MainWindow, FileErrorsNameTheFileAndTheReason) {
    FakeUi ui;
    TZelWindow window;
    const QString missing = Temp("not-there.zel");
    // For a missing file the main message is the usual one, and the detail names the file and the
    // reason.
    window.OpenPath(missing);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Caption, "File Error");
    EXPECT_EQ(ui.Messages.back().Detail, missing + ": no such file");
    const QString junk = Temp("junk-detail.zel");
    // Any text fails the document's own size check. startsWith allows further detail after the
    // expected words.
    std::ofstream(junk.toStdString()) << "this is no document";
    window.OpenPath(junk);
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_TRUE(ui.Messages.back().Detail.startsWith(
        junk + ": the file is shorter than its length field says"))
        << ui.Messages.back().Detail.toStdString();
    if (geteuid() == 0)
        return; // root may write a read-only file
    const QString locked = SavedDocument("read-only.zel", "");
    // fs::permissions replaces the bits by default, leaving only read access, so opening succeeds
    // while saving fails.
    fs::permissions(locked.toStdString(), fs::perms::owner_read | fs::perms::group_read);
    window.OpenPath(locked);
    EditPassword(window, ui, "");
    // Save writes back to the opened path. Refused, it reports no permission and keeps the
    // document dirty.
    EXPECT_FALSE(window.CmFileSave());
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Detail, locked + ": no permission");
    EXPECT_TRUE(window.Dirty());
}

// Radio > Identify Board says what the board holds without resetting it.
TEST(IdentifyBoard, SaysWhatTheBoardHolds) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    const TOptionImage erased = ErasedImage();
    BoardOnCom2 board(erased);
    // An erased board and a written one give different reports, and neither changes the document.
    window.CmIdentifyBoard();
    EXPECT_EQ(ui.LastText(), "The option board holds an erased memory (every byte FF).");
    // Loading the golden image in place changes what the second identify reports: 3 sites, 6 banks
    // and a good checksum.
    radioserver::SimulatedBoard("COM2")->Load(GoldenImage());
    window.CmIdentifyBoard();
    EXPECT_TRUE(ui.LastText().startsWith(
        "The option board holds a configuration: 3 site(s), 6 bank(s), checksum good."))
        << ui.LastText().toStdString();
    EXPECT_FALSE(window.Dirty()) << "the document is not touched";
}

// The device boxes of the port dialog keep the user's mapping in the port
// map, which the next run uses; bad options keep the dialog open and the map
// as it was; a TARVO_COMn variable shows and cannot be changed here.
TEST(PortDialog, MapsEachPortToADeviceThatTheRunsUse) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    AppSettings().Port = 1;
    // A variable for COM3 takes that port out of the dialog's hands: its box shows what the
    // variable says and is disabled.
    setenv("TARVO_COM3", "sim:esn=FROMENV001", 1);
    ui.Dialogs.push_back([&ui](QDialog& dialog) {
        auto* com3 = dialog.findChild<QComboBox*>("deviceCOM3");
        EXPECT_FALSE(com3->isEnabled());
        EXPECT_EQ(com3->currentText(), "TARVO_COM3: built-in simulator (esn=FROMENV001)");
        auto* com4 = dialog.findChild<QComboBox*>("deviceCOM4");
        // An unknown sim option is rejected on OK with a message starting with the port, and the
        // dialog stays open.
        TypeOver(com4->lineEdit(), "sim:nonsense=1");
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(ui.LastText().startsWith("COM4: ")) << ui.LastText().toStdString();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open on a bad entry";
        // The simulator is the last entry of the list, chosen by keyboard.
        com4->setFocus();
        // Pressing Down as many times as there are entries reaches the last entry from any
        // starting entry, since a combo box stops at its end.
        for (int step = 0; step < com4->count(); ++step)
            QTest::keyClick(com4, Qt::Key_Down);
        EXPECT_EQ(com4->currentText(), "sim  (built-in simulator)");
        // A device path is typed into COM2's box. End then picks COM4, the last port.
        TypeOver(dialog.findChild<QComboBox*>("deviceCOM2")->lineEdit(), "/dev/serial/by-id/usb-X");
        auto* ports = dialog.findChild<QComboBox*>("port");
        ports->setFocus();
        QTest::keyClick(ports, Qt::Key_End);
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmSerialPort();
    unsetenv("TARVO_COM3");
    EXPECT_EQ(AppSettings().Port, 4);
    const ports::Map map = ports::ReadMap();
    // One entry per port, COM1 to COM4. COM1 was never set, and COM3 stays empty because its
    // variable governs it.
    EXPECT_EQ(map, (ports::Map{"", "/dev/serial/by-id/usb-X", "", "sim"}));

    // The mapped simulator answers the next run on COM4.
    radioserver::SimulatedBoard("COM4")->Load(GoldenImage());
    // With TARVO_COM3 gone and COM4 mapped to the simulator, the identify on port 4 reaches the
    // simulated board on COM4.
    window.CmIdentifyBoard();
    EXPECT_TRUE(ui.LastText().startsWith("The option board holds a configuration"))
        << ui.LastText().toStdString();

    // Reopened, the dialog shows the mapping; clearing a box unmaps the port.
    ui.Dialogs.push_back([](QDialog& dialog) {
        auto* com2 = dialog.findChild<QComboBox*>("deviceCOM2");
        EXPECT_EQ(com2->currentText(), "/dev/serial/by-id/usb-X");
        EXPECT_EQ(dialog.findChild<QComboBox*>("deviceCOM4")->currentText(),
                  "sim  (built-in simulator)");
        // Emptying the box removes COM2's mapping when OK is pressed.
        TypeOver(com2->lineEdit(), "");
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmSerialPort();
    EXPECT_EQ(ports::ReadMap(), (ports::Map{"", "", "", "sim"}));
    // The map file is deleted so later tests start without a mapping.
    fs::remove(ports::MapLocation());
}

// Radio > Write Image File... writes a backup to the board as it is, after
// asking; a file of another size is refused and nothing is written.
TEST(WriteImageFile, ABackupIsWrittenAsItIsAfterTheUserConfirms) {
    // Copies the simulated board's current memory into an image for comparing.
    const auto memory = [] {
        const auto bytes = radioserver::SimulatedBoard("COM2")->Memory();
        TOptionImage image;
        std::copy(bytes.begin(), bytes.end(), image.begin());
        return image;
    };
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    const TOptionImage erased = ErasedImage();
    BoardOnCom2 board(erased);
    const QString backup = Temp("backup.bin");
    const TOptionImage golden = GoldenImage();
    {
        std::ofstream out(backup.toStdString(), std::ios::binary);
        // The backup is the golden image written byte for byte, so it has the image's size.
        out.write(reinterpret_cast<const char*>(golden.data()), golden.size());
    }
    ui.ImageNames = {backup};
    // No at the confirmation leaves the erased board untouched. The question names the file and
    // the port.
    ui.Answers = {IUiServices::Answer::No};
    window.CmWriteImageFile();
    EXPECT_EQ(memory(), erased) << "No writes nothing";
    EXPECT_TRUE(ui.LastText().startsWith("Write backup.bin to the option board on COM2"));

    const QString shortFile = Temp("short.bin");
    // A short text file is refused without any question, with a message giving the required size
    // of 2256 bytes.
    std::ofstream(shortFile.toStdString()) << "not an image";
    ui.ImageNames = {shortFile};
    window.CmWriteImageFile();
    EXPECT_EQ(ui.LastText(), "short.bin is not an option-board image file of 2256 bytes.");
    EXPECT_EQ(memory(), erased);

    ui.ImageNames = {backup};
    // Yes writes the file unchanged, so the board then equals the golden image.
    ui.Answers = {IUiServices::Answer::Yes};
    window.CmWriteImageFile();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    EXPECT_EQ(memory(), golden);
}

// File > Export Channels... writes the sites as CSV; File > Import
// Channels... merges a CSV, or names every fault and changes nothing.
TEST(ChannelsAsCsv, ExportedAndImportedFromTheFileMenu) {
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    const int sites = window.Doc().Sites.Count();
    const QString exported = Temp("golden-channels.csv");
    ui.CsvNames = {exported};
    // The menu actions are found by object name and triggered as a click would trigger them.
    // CsvNames answers the file dialog.
    window.findChild<QAction*>("fileExportChannels")->trigger();
    std::ifstream in(exported.toStdString(), std::ios::binary);
    const std::string csv{std::istreambuf_iterator<char>(in), {}};
    // The file starts with the UTF-8 byte order mark, followed by the comma-separated header.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFSite,Receive (MHz),")) << csv;

    // A user whose locale writes a decimal comma gets the file a spreadsheet
    // of that locale reads: ';' between cells, decimal commas.
    const QLocale before;
    // The previous default, kept in before as a default-constructed QLocale, is put back right
    // after the export so later tests see the usual locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = Temp("golden-channels-de.csv");
    ui.CsvNames = {german};
    window.findChild<QAction*>("fileExportChannels")->trigger();
    QLocale::setDefault(before);
    std::ifstream inGerman(german.toStdString(), std::ios::binary);
    const std::string semicolons{std::istreambuf_iterator<char>(inGerman), {}};
    EXPECT_TRUE(semicolons.starts_with("\xEF\xBB\xBFSite;Receive (MHz);")) << semicolons;
    // Under German rules the decimal point becomes a comma inside the cell.
    EXPECT_NE(semicolons.find(";12,5 kHz;"), std::string::npos) << semicolons;

    const QString faulty = Temp("faulty.csv");
    // With the header as row 1, row 2 has a transmit value out of range and row 3 has an empty
    // site name. Both faults are listed and nothing is merged.
    std::ofstream(faulty.toStdString())
        << "Site,Receive (MHz),Transmit (MHz)\nNew site,450.1,99999\n,450.2,460.2\n";
    ui.CsvNames = {faulty};
    window.findChild<QAction*>("fileImportChannels")->trigger();
    EXPECT_EQ(ui.LastText(), "Nothing was imported from faulty.csv:\n"
                             "row 2, column C (Transmit (MHz)): \"99999\" is not a frequency in "
                             "MHz above 10 and below 1000: digits with at most one '.'\n"
                             "row 3, column A (Site): a site's name of 1 to 20 characters");
    // The whole file is refused, so the site count and the clean state stay as they were.
    EXPECT_EQ(window.Doc().Sites.Count(), sites);
    EXPECT_FALSE(window.Dirty());

    const QString good = Temp("good.csv");
    std::ofstream(good.toStdString())
        << "Site,Receive (MHz),Transmit (MHz)\nNew site,450.1,460.1\n";
    ui.CsvNames = {good};
    window.findChild<QAction*>("fileImportChannels")->trigger();
    EXPECT_TRUE(ui.LastText().startsWith("The sites of good.csv were imported: 1 site(s) added"))
        << ui.LastText().toStdString();
    // The new site is appended after the existing ones, at index sites, and its transmit frequency
    // is kept as the text given.
    ASSERT_EQ(window.Doc().Sites.Count(), sites + 1);
    EXPECT_EQ(window.Doc().Sites[sites].Channels[0].TxFrequency.View(), "460.1");
    EXPECT_TRUE(window.Dirty());
}

// After a successful run, Radio > Print Sheet of Last Run... prints the
// sheet of the board as programmed: its ESN, the port and the checksum.
TEST(ProgrammingFromTheMenu, TheSheetOfTheLastRunIsOffered) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    auto* print = window.findChild<QAction*>("radioPrintLastRun");
    // Found by object name. It stays disabled until a run has succeeded.
    EXPECT_FALSE(print->isEnabled()) << "no run yet";
    setenv("TARVO_COM2", "sim:esn=LASTRUN001", 1);
    AppSettings().Port = 2;
    window.CmProgram();
    unsetenv("TARVO_COM2");
    EXPECT_EQ(ui.LastText(), "Success: Programming completed") << "the run ends as before";
    ASSERT_TRUE(print->isEnabled());
    ui.PrintTo = Temp("last-run.pdf");
    print->trigger();
    // The sheet must list the board's ESN, the port, the SHA-256 of the image built from the
    // document and a page count, all compared without spaces.
    const std::string text = PdfText(ui.PrintTo);
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, window.Doc()), buildresult::Ok);
    for (const std::string& shown :
         {std::string("ProgrammedBoard"), std::string("LASTRUN001"), std::string("onCOM2"),
          Sha256Hex(image), std::string("Page1of")})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

// Every write from the menus is a row of the programming log; a log that
// cannot be used is told once, and the boards are still programmed.
TEST(ProgrammingFromTheMenu, EveryRunIsRecordedAndABrokenLogIsToldOnce) {
    // The current data folder is kept so it can be put back at the end. Pointing XDG_DATA_HOME at
    // a fresh folder gives the programming log an empty default location.
    const std::string tests = getenv("XDG_DATA_HOME");
    const fs::path data = Temp("log-data").toStdString();
    fs::remove_all(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    {
        FakeUi ui;
        TZelWindow window;
        window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
        const std::string golden = TestData("golden.zel");
        window.OpenPath(QString::fromStdString(golden));
        BoardOnCom2 board(ErasedImage());
        window.CmProgram();
        EXPECT_EQ(ui.LastText(), "Success: Programming completed");
        // Set after BoardOnCom2 so the second run meets the fault. The board's destructor removes
        // the variable again.
        setenv("TARVO_COM2", "sim:fault=nak", 1);
        window.CmProgram();
        const auto rows = ProgrammingLog(ProgrammingLog::DefaultLocation()).List();
        // Rows come in run order: the success with code 0 and a non-empty ESN, then the nak
        // failure with code 11.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].Tool, "zel");
        EXPECT_EQ(rows[0].Port, "COM2");
        // The log holds the document's absolute path, not the path as it was given.
        EXPECT_EQ(rows[0].Document, fs::absolute(golden).string());
        EXPECT_EQ(rows[0].ResultCode, 0);
        EXPECT_FALSE(rows[0].Esn.empty());
        EXPECT_EQ(rows[1].ResultCode, 11);
        EXPECT_EQ(rows[1].ResultText.rfind("Error 11: ", 0), 0u) << rows[1].ResultText;
    }
    const fs::path blocker = Temp("data-is-a-file").toStdString();
    // A plain file stands where the data folder should be, so the log cannot be created.
    std::ofstream(blocker) << "not a folder";
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    {
        FakeUi ui;
        TZelWindow window;
        window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
        BoardOnCom2 board(ErasedImage());
        window.CmProgram();
        window.CmProgram();
        int told = 0;
        int programmed = 0;
        // Both runs must still succeed, while the log failure is reported only once across them.
        for (const auto& message : ui.Messages) {
            told += message.Text.startsWith("The run was not recorded in the programming log");
            programmed += message.Text == "Success: Programming completed";
        }
        EXPECT_EQ(told, 1);
        EXPECT_EQ(programmed, 2);
    }
    // Restores the data folder for the tests that follow.
    setenv("XDG_DATA_HOME", tests.c_str(), 1);
}

// With a backup folder in the user's preferences, Radio > Program saves the
// board before writing it.
TEST(ProgrammingFromTheMenu, ThePreferencesMakeABackupFirst) {
    // A fresh data folder again, so the log read below holds only this test's rows.
    const std::string tests = getenv("XDG_DATA_HOME");
    const fs::path data = Temp("backup-log-data").toStdString();
    fs::remove_all(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    TOptionImage before;
    before.fill(0x00);
    // Zeros with 0x42 in the first byte make the board's prior contents unlike both an erased
    // board and the golden image.
    before[0] = 0x42;
    BoardOnCom2 board(before);
    const fs::path folder = Temp("preferred-backups").toStdString();
    fs::remove_all(folder);
    const fs::path preferences = UserPreferencesLocation();
    fs::create_directories(preferences.parent_path());
    // The preferences file gets one backup-folder line naming a folder that does not exist yet, so
    // the run must create it.
    std::ofstream(preferences) << "backup-folder=" << folder.string() << "\n";
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    ASSERT_TRUE(fs::exists(folder));
    // The first entry in the folder is taken as the backup. It must be exactly the image size and
    // equal to the board as it was before writing.
    const fs::path backup = fs::directory_iterator(folder)->path();
    std::ifstream in(backup, std::ios::binary);
    const std::vector<char> saved{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(saved.size(), kImageSize);
    // The file's bytes arrive as char, so each is compared as an unsigned byte against the image.
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), before.begin(), [](char a, std::uint8_t b) {
        return static_cast<std::uint8_t>(a) == b;
    }));

    // A board that cannot be read for its backup is not written, and the
    // attempt is a row of the log, as in zeltool.
    setenv("TARVO_COM2", "sim:fault=noanswer", 1);
    // noanswer makes the backup read fail, so the board is not written and the run ends with error
    // 4.
    window.CmProgram();
    // The preferences file is removed so that later runs make no backups.
    fs::remove(preferences);
    EXPECT_TRUE(ui.LastText().startsWith("Error 4: ")) << ui.LastText().toStdString();
    const auto rows = ProgrammingLog(ProgrammingLog::DefaultLocation()).List();
    setenv("XDG_DATA_HOME", tests.c_str(), 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ResultCode, 0);
    // The second row records the refused run with kOutsideTheLink and a text saying nothing was
    // written.
    EXPECT_EQ(rows[1].ResultCode, kOutsideTheLink);
    EXPECT_EQ(rows[1].ResultText, "backup read failed, nothing was written");
}
