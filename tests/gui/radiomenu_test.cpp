// The Radio menu: programming with its status dialog and log, reading,
// verifying and identifying a board, writing an image file.
#include "app/core/preferences.h"
#include "app/core/settings.h"
#include "app/zelwindow.h"
#include "dialogs/dialoghelpers.h"
#include "dialogs/pgmstatdlg.h"
#include "dialogs/smalldialogs.h"
#include "document/zelfile.h"
#include "gui/fakeui.h"
#include "gui/window_support.h"
#include "ports/ports.h"
#include "programming/image.h"
#include "programming/sha256.h"
#include "programminglog/programminglog.h"
#include "radiolink/server/radioserver.h"
#include "resources/stringtable.h"
#include "support/testdata.h"
#ifndef _WIN32
#include "support/simprocess.h"
#endif

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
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

using namespace guitest;

TEST(ProgrammingFromTheMenu, SucceedsOnTheSimulatorShowingTheCounter) {
    FakeUi ui;
    TZelWindow window;
    WatchedRadio radio;
    window.SetRadio(&radio);
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    qputenv("TARVO_COM2", "sim:esn=GUI0000001");
    AppSettings().Port = 2;
    window.CmProgram();
    qunsetenv("TARVO_COM2");
    ASSERT_EQ(radio.Counters.size(), 18);
    EXPECT_EQ(radio.Counters.front(), "0 of 2256");
    EXPECT_EQ(radio.Counters.back(), "2176 of 2256");
    EXPECT_EQ(radio.Esn, "GUI0000001");
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::None);
    EXPECT_EQ(ui.Beeps, 1);
}

// The status dialog shows a board's ESN as the document's texts are shown:
// one byte a character, Windows-1252 (0x80 is the euro sign, 0x9F Y with
// diaeresis), never as control characters.
TEST(ProgrammingFromTheMenu, TheStatusShowsTheBoardsEsnByteForByte) {
    TPgmStatDlg status(nullptr);
    status.Esn(std::string_view("\x80SN\x9F"
                                "000001",
                                10));
    QStringList shown;
    for (const QLabel* label : status.findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("\u20ACSN\u0178000001")))
        << shown.join('|').toStdString();
}

#ifndef _WIN32
// The real serial path, twice in a row as a technician would: each library
// call opens and closes the pseudo-terminal, so nothing of one call may turn
// the next away (run by an ordinary user in CI). Windows has no
// pseudo-terminals; its serial path is proven through Wine's COM ports.
TEST(ProgrammingFromTheMenu, TwoRunsInARowOverASerialLine) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    SimProcess simulator({"--esn", "PTY0000042"});
    ASSERT_FALSE(simulator.Device().empty());
    qputenv("TARVO_COM3", QByteArray::fromStdString(simulator.Device()));
    AppSettings().Port = 3;
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    qunsetenv("TARVO_COM3");
}
#endif

#ifdef _WIN32
// The real serial path on Windows: Radio > Program twice in a row through
// the COM port that ZEL_TEST_COM_PORT names (scripts/windows-check leads a
// Wine COM port to tarvo-sim and compares the simulator's memory with the
// image afterwards). Without it no port is touched: a machine's own COM1 is
// no test's to write.
TEST(ProgrammingFromTheMenu, TwoRunsInARowOverAComPort) {
    const QByteArray port = qgetenv("ZEL_TEST_COM_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "ZEL_TEST_COM_PORT names no port led to a simulator";
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    qputenv("TARVO_COM3", port);
    AppSettings().Port = 3;
    for (int run = 0; run < 2; ++run) {
        window.findChild<QAction*>("radioProgram")->trigger();
        EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    }
    qunsetenv("TARVO_COM3");
}
#endif

TEST(ProgrammingFromTheMenu, AFailingRunShowsTheNumberedError) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    qputenv("TARVO_COM2", "sim:fault=nak");
    AppSettings().Port = 2;
    window.CmProgram();
    qunsetenv("TARVO_COM2");
    EXPECT_EQ(ui.LastText(), "Error 11: No ACK from option board");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Exclamation);
}

TEST(ProgrammingFromTheMenu, AnInvalidDocumentNeverOpensTheDialog) {
    FakeUi ui;
    TZelWindow window;
    ui.Dialogs.push_back([](QDialog&) {});
    QString path = Temp("bad-product.zel");
    TBoardData document;
    document.Product.ProductName.Set("NOPE");
    ASSERT_EQ(SaveDocument(document, path.toStdString(), 1), ZelResult::Ok);
    window.OpenPath(path);
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Invalid product name or model number");
    EXPECT_EQ(ui.Beeps, 0);
}

// After a successful run, Radio > Print Sheet of Last Run... prints the
// sheet of the board as programmed: its ESN, the port and the checksum.
TEST(ProgrammingFromTheMenu, TheSheetOfTheLastRunIsOffered) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    auto* print = window.findChild<QAction*>("radioPrintLastRun");
    EXPECT_FALSE(print->isEnabled()) << "no run yet";
    qputenv("TARVO_COM2", "sim:esn=LASTRUN001");
    AppSettings().Port = 2;
    window.CmProgram();
    qunsetenv("TARVO_COM2");
    EXPECT_EQ(ui.LastText(), "Success: Programming completed") << "the run ends as before";
    ASSERT_TRUE(print->isEnabled());
    ui.PrintTo = Temp("last-run.pdf");
    print->trigger();
    EXPECT_TRUE(QFileInfo(ui.PrintTo).size() > 1000);
    if (!kHostToolsReachable)
        return;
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
    {
        FreshLog log("log-data");
        FakeUi ui;
        TZelWindow window;
        window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
        const std::string golden = TestData("golden.zel");
        window.OpenPath(QString::fromStdString(golden));
        BoardOnCom2 board(ErasedImage());
        window.CmProgram();
        EXPECT_EQ(ui.LastText(), "Success: Programming completed");
        qputenv("TARVO_COM2", "sim:fault=nak");
        window.CmProgram();
        const auto rows = ProgrammingLog(ProgrammingLog::DefaultLocation()).List();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].Tool, "zel");
        EXPECT_EQ(rows[0].Port, "COM2");
        EXPECT_EQ(rows[0].Document, fs::absolute(golden).string());
        EXPECT_EQ(rows[0].ResultCode, 0);
        EXPECT_FALSE(rows[0].Esn.empty());
        EXPECT_EQ(rows[1].ResultCode, 11);
        EXPECT_EQ(rows[1].ResultText.rfind("Error 11: ", 0), 0u) << rows[1].ResultText;
    }
    const fs::path blocker = Temp("data-is-a-file").toStdString();
    std::ofstream(blocker) << "not a folder";
    {
        DataHome blocked(blocker);
        FakeUi ui;
        TZelWindow window;
        window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
        BoardOnCom2 board(ErasedImage());
        window.CmProgram();
        window.CmProgram();
        int told = 0;
        int programmed = 0;
        for (const auto& message : ui.Messages) {
            told += message.Text.startsWith("The run was not recorded in the programming log");
            programmed += message.Text == "Success: Programming completed";
        }
        EXPECT_EQ(told, 1);
        EXPECT_EQ(programmed, 2);
    }
}

// With a backup folder in the user's preferences, Radio > Program saves the
// board before writing it.
TEST(ProgrammingFromTheMenu, ThePreferencesMakeABackupFirst) {
    FreshLog log("backup-log-data");
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    TOptionImage before;
    before.fill(0x00);
    before[0] = 0x42;
    BoardOnCom2 board(before);
    const fs::path folder = Temp("preferred-backups").toStdString();
    fs::remove_all(folder);
    const fs::path preferences = UserPreferencesLocation();
    fs::create_directories(preferences.parent_path());
    std::ofstream(preferences) << "backup-folder=" << folder.string() << "\n";
    window.CmProgram();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    ASSERT_TRUE(fs::exists(folder));
    const fs::path backup = fs::directory_iterator(folder)->path();
    std::ifstream in(backup, std::ios::binary);
    const std::vector<char> saved{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(saved.size(), kImageSize);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), before.begin(), [](char a, std::uint8_t b) {
        return static_cast<std::uint8_t>(a) == b;
    }));

    // A board that cannot be read for its backup is not written, and the
    // attempt is a row of the log, as in zeltool.
    qputenv("TARVO_COM2", "sim:fault=noanswer");
    window.CmProgram();
    fs::remove(preferences);
    EXPECT_TRUE(ui.LastText().startsWith("Error 4: ")) << ui.LastText().toStdString();
    const auto rows = ProgrammingLog(ProgrammingLog::DefaultLocation()).List();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ResultCode, 0);
    EXPECT_EQ(rows[1].ResultCode, kOutsideTheLink);
    EXPECT_EQ(rows[1].ResultText, "backup read failed, nothing was written");
}

namespace {

// The technician answers the Product dialog with `product` typed over the
// product type, and OK.
std::function<void(QDialog&)> ChooseRadio(const QString& product) {
    return [product](QDialog& dialog) {
        auto* type = dialog.findChild<QComboBox*>("productType");
        ASSERT_NE(type, nullptr) << "the Product dialog asks";
        TypeOver(type->lineEdit(), product);
        Press(dialog, QDialogButtonBox::Ok);
    };
}

} // namespace

// A board the log does not know opens only with the radio the technician
// chooses in the Product dialog; Cancel there opens nothing.
TEST(ReadFromBoard, AnUnloggedBoardOpensWithTheRadioTheUserChooses) {
    FreshLog log("read-unlogged-log");
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    const TOptionImage golden = GoldenImage();
    BoardOnCom2 board(golden);
    ui.Dialogs.push_back([](QDialog& dialog) { Press(dialog, QDialogButtonBox::Cancel); });
    window.CmReadBoard();
    EXPECT_TRUE(ui.LastText().startsWith("The option board does not name its radio"))
        << ui.LastText().toStdString();
    EXPECT_FALSE(window.Dirty()) << "nothing opened";

    ui.Dialogs.push_back(ChooseRadio(QStringLiteral("Mobile")));
    window.CmReadBoard();
    EXPECT_TRUE(window.Untitled());
    EXPECT_TRUE(window.Dirty());
    EXPECT_EQ(window.windowTitle(), kProgramTitle);
    EXPECT_EQ(window.Doc().Product.ProductName.View(), "KX720");
    EXPECT_EQ(window.Doc().Product.ModelNumber.View(), "TQR41VBL2XC7PD");
    EXPECT_TRUE(ui.LastText().startsWith("Read from the option board: 3 sites"))
        << ui.LastText().toStdString();
    EXPECT_TRUE(ui.LastText().contains("the sites are named Site 1, Site 2"));
    TOptionImage again;
    ASSERT_EQ(BuildImage(again, window.Doc()), buildresult::Ok);
    EXPECT_EQ(again, golden);

    // A changed document is offered for saving first; Cancel reads nothing.
    ui.Answers.push_back(IUiServices::Answer::Cancel);
    radioserver::SimulatedBoard("COM2")->Fill(0x00);
    window.CmReadBoard();
    EXPECT_EQ(ui.Messages.back().Caption, StringText(strings::kDataChanged));
    ASSERT_EQ(BuildImage(again, window.Doc()), buildresult::Ok);
    EXPECT_EQ(again, golden) << "the document stayed";
}

// A board programmed from a document that still makes its bytes reads back
// as that document's radio, site names and password, and Identify Board
// says where it came from.
TEST(ReadFromBoard, ALoggedBoardReadsBackAsItsDocument) {
    FreshLog log("read-logged-log");
    const QString document = Temp("read-logged.zel");
    fs::remove(document.toStdString());
    fs::copy_file(TestData("golden.zel"), document.toStdString());
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    BoardOnCom2 board(ErasedImage());
    window.OpenPath(document);
    window.CmProgram();
    ASSERT_EQ(ui.LastText(), "Success: Programming completed");
    const std::string origin = "programmed from " + document.toStdString() + " on ";

    window.CmIdentifyBoard();
    EXPECT_TRUE(ui.LastText().contains(
        QString::fromStdString("product: KP720 / TQP41VDK2XC3PD (" + origin)))
        << ui.LastText().toStdString();

    window.CmReadBoard();
    EXPECT_TRUE(ui.Dialogs.empty());
    EXPECT_TRUE(ui.LastText().contains(QString::fromStdString("It was " + origin)))
        << ui.LastText().toStdString();
    EXPECT_TRUE(ui.LastText().contains("The site names and the password are those of its "
                                       "document, which still makes these bytes."));
    EXPECT_EQ(window.Doc().Product.ProductName.View(), "KP720");
    EXPECT_EQ(window.Doc().Sites[0].Name.View(), "Harbour");
}

TEST(ReadFromBoard, ABoardOfGarbageOpensOnlyWhenTheUserSaysSo) {
    FreshLog log("read-garbage-log");
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    TOptionImage garbage;
    garbage.fill(0x5A);
    BoardOnCom2 board(garbage);
    ui.Answers.push_back(IUiServices::Answer::No);
    window.CmReadBoard();
    EXPECT_TRUE(ui.LastText().startsWith("The option board holds bytes that no document makes:"));
    EXPECT_TRUE(ui.LastText().contains("header, busy channel detect"));
    EXPECT_FALSE(window.Dirty()) << "nothing opened";
    ui.Answers.push_back(IUiServices::Answer::Yes);
    ui.Dialogs.push_back(ChooseRadio(QStringLiteral("Portable")));
    window.CmReadBoard();
    EXPECT_TRUE(window.Dirty());
}

TEST(VerifyBoard, SaysWhetherTheBoardHoldsTheDocumentAndWhatDiffers) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    TOptionImage golden = GoldenImage();
    BoardOnCom2 board(golden);
    window.CmVerifyBoard();
    EXPECT_EQ(ui.LastText(), "Verified: the option board holds this document's image.");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::None);

    // The first channel's receive frequency changed on the board.
    golden[boardmemory::Channels + 5] ^= 0x01;
    radioserver::SimulatedBoard("COM2")->Load(golden);
    window.CmVerifyBoard();
    EXPECT_TRUE(ui.LastText().startsWith("The option board differs from this document"));
    EXPECT_TRUE(ui.LastText().contains("site Harbour, channel 1: receive"))
        << ui.LastText().toStdString();
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Exclamation);
}

// Radio > Identify Board says what the board holds without resetting it.
TEST(IdentifyBoard, SaysWhatTheBoardHolds) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    const TOptionImage erased = ErasedImage();
    BoardOnCom2 board(erased);
    window.CmIdentifyBoard();
    EXPECT_EQ(ui.LastText(), "The option board holds an erased memory (every byte FF).");
    radioserver::SimulatedBoard("COM2")->Load(GoldenImage());
    window.CmIdentifyBoard();
    EXPECT_TRUE(ui.LastText().startsWith(
        "The option board holds a configuration: 3 site(s), 6 bank(s), checksum good."))
        << ui.LastText().toStdString();
    EXPECT_FALSE(window.Dirty()) << "the document is not touched";
}

// Radio > Write Image File... writes a backup to the board as it is, after
// asking; a file of another size is refused and nothing is written.
TEST(WriteImageFile, ABackupIsWrittenAsItIsAfterTheUserConfirms) {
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
        out.write(reinterpret_cast<const char*>(golden.data()), golden.size());
    }
    ui.ImageNames = {backup};
    ui.Answers = {IUiServices::Answer::No};
    window.CmWriteImageFile();
    EXPECT_EQ(memory(), erased) << "No writes nothing";
    EXPECT_TRUE(ui.LastText().startsWith("Write backup.bin to the option board on COM2"));

    const QString shortFile = Temp("short.bin");
    std::ofstream(shortFile.toStdString()) << "not an image";
    ui.ImageNames = {shortFile};
    window.CmWriteImageFile();
    EXPECT_EQ(ui.LastText(), "short.bin is not an option-board image file of 2256 bytes.");
    EXPECT_EQ(memory(), erased);

    ui.ImageNames = {backup};
    ui.Answers = {IUiServices::Answer::Yes};
    window.CmWriteImageFile();
    EXPECT_EQ(ui.LastText(), "Success: Programming completed");
    EXPECT_EQ(memory(), golden);
}
