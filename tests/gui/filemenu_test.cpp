// The File menu: new, open, save, the close prompt, recent and dropped files,
// the sheet and the channels as CSV.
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

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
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

// A fresh window is untitled, clean and unlocked. The expected initial geometry sets the window a
// tenth of the screen in from each edge: 1024/10 gives 102 and 768/10 gives 76 (fractions
// dropped), which leaves 1024−204 = 820 by 768−152 = 616.
TEST(MainWindow, StartsUntitledWithTheProgramTitle) {
    FakeUi ui;
    TZelWindow window;
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL");
    EXPECT_TRUE(window.Untitled());
    EXPECT_FALSE(window.Dirty());
    EXPECT_TRUE(window.Unlocked());
    EXPECT_EQ(TZelWindow::InitialGeometry(QRect(0, 0, 1024, 768)), QRect(102, 76, 820, 616));
}

TEST(MainWindow, ClosePrompt) {
    FakeUi ui;
    TZelWindow window;
    // A clean document closes without any prompt, so no message may be recorded.
    EXPECT_TRUE(window.CanClose()) << "no changes: nothing asked";
    EXPECT_TRUE(ui.Messages.empty());

    EditPassword(window, ui, "");
    EXPECT_TRUE(window.Dirty()) << "OK marks the document changed even without a change";
    // FakeUi answers Yes/No/Cancel boxes from this queue, and an empty queue would also answer
    // Cancel; setting it explicitly makes the prompt's answer visible.
    ui.Answers = {Answer::Cancel};
    EXPECT_FALSE(window.CanClose());
    EXPECT_EQ(ui.Messages.back().Text, "Do you want to save?");
    EXPECT_EQ(ui.Messages.back().Caption, "Data has changed");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Question);

    // Yes leads to the save dialog, and the empty name in SaveNames is FakeUi's way of cancelling
    // it, so the close is abandoned and the document stays dirty.
    ui.Answers = {Answer::Yes};
    ui.SaveNames = {QString()};
    EXPECT_FALSE(window.CanClose()) << "a cancelled save dialog abandons the close";
    EXPECT_EQ(ui.SaveDialogs, 1);
    EXPECT_TRUE(window.Dirty());

    // With a name supplied, the save succeeds, so the close goes ahead, the document is clean and
    // the title takes the file name.
    ui.Answers = {Answer::Yes};
    ui.SaveNames = {Temp("UNIT7.zel")};
    EXPECT_TRUE(window.CanClose());
    EXPECT_FALSE(window.Dirty());
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL - UNIT7.zel");

    // No in the prompt lets the window close without saving.
    EditPassword(window, ui, "");
    ui.Answers = {Answer::No};
    EXPECT_TRUE(window.CanClose());
}

// Cancel in the prompt leaves the edited password in place; No discards it, so the new document
// has an empty password and is clean.
TEST(MainWindow, NewAndOpenAskBeforeLosingChanges) {
    FakeUi ui;
    TZelWindow window;
    EditPassword(window, ui, "abc");
    ui.Answers = {Answer::Cancel};
    window.CmFileNew();
    EXPECT_EQ(window.Doc().Product.Password.View(), "abc");
    ui.Answers = {Answer::No};
    window.CmFileNew();
    EXPECT_TRUE(window.Doc().Product.Password.Empty());
    EXPECT_FALSE(window.Dirty());
}

// The save name points into a directory the test never creates, so opening the file for writing
// fails; the document keeps its changes, stays untitled and keeps the bare title.
TEST(MainWindow, SaveFailureKeepsTheDocumentDirty) {
    FakeUi ui;
    TZelWindow window;
    EditPassword(window, ui, "x");
    ui.SaveNames = {Temp("no-such-dir/file.zel")};
    EXPECT_FALSE(window.CmFileSave());
    EXPECT_TRUE(window.Dirty());
    EXPECT_TRUE(window.Untitled());
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Caption, "File Error");
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL");
}

// A file name of any characters is saved and opened under that very name
// (on Windows too, where a name in UTF-8 would be read in the ANSI code page).
TEST(MainWindow, AnyFileNameIsSavedAndOpenedAsItIs) {
    FakeUi ui;
    TZelWindow window;
    EditPassword(window, ui, "x");
    // Made as a QString: the tests' narrow paths are the system's code page
    // on Windows.
    const QString name =
        QFileInfo(Temp("any-name"))
            .dir()
            .filePath(QString::fromUtf8("Stra\u00DFe \u0393\u03B5\u03B9\u03AC \u6587\u66F8.zel"));
    // A file left over from an earlier run is removed, so the exists check afterwards shows that
    // this save wrote it.
    QFile::remove(name);
    ui.SaveNames = {name};
    ASSERT_TRUE(window.CmFileSave()) << ui.LastText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL - Stra\u00DFe \u0393\u03B5\u03B9\u03AC "
                                    "\u6587\u66F8.zel");
    // A second window opens the file by the same QString, which shows that the name round-trips
    // through both save and open.
    TZelWindow again;
    again.OpenPath(name);
    EXPECT_FALSE(again.Untitled()) << ui.LastText().toStdString();
    EXPECT_EQ(again.Doc().Product.Password.View(), "x");
}

// A file that holds no valid document is refused, with an exclamation icon, and the window keeps
// the path and title of the document it already had open.
TEST(MainWindow, OpeningAnInvalidFileKeepsEverything) {
    FakeUi ui;
    TZelWindow window;
    const QString good = SavedDocument("good.zel", "");
    window.OpenPath(good);
    const QString junk = Temp("junk.zel");
    std::ofstream(junk.toStdString()) << "this is no document";
    ui.OpenNames = {junk};
    window.CmFileOpen();
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Caption, "File Error");
    EXPECT_EQ(ui.Messages.back().Icon, IUiServices::Icon::Exclamation);
    EXPECT_EQ(window.Path(), good);
    EXPECT_EQ(window.windowTitle(), "Quarvelin II PRO-ZEL - good.zel");
}

// The test only shows that opening this saved document leaves the window locked, and that File New
// unlocks it again.
TEST(MainWindow, OpenRelocksAndNewUnlocks) {
    FakeUi ui;
    TZelWindow window;
    ui.OpenNames = {SavedDocument("locked.zel", "Secret")};
    window.CmFileOpen();
    EXPECT_FALSE(window.Unlocked());
    EXPECT_FALSE(window.Untitled());
    window.CmFileNew();
    EXPECT_TRUE(window.Unlocked());
}

// A file that cannot be opened or written keeps the message it always had;
// the detail names the file and what went wrong.
TEST(MainWindow, FileErrorsNameTheFileAndTheReason) {
    FakeUi ui;
    TZelWindow window;
    const QString missing = Temp("not-there.zel");
    window.OpenPath(missing);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Caption, "File Error");
    EXPECT_EQ(ui.Messages.back().Detail, missing + ": no such file");
    const QString junk = Temp("junk-detail.zel");
    std::ofstream(junk.toStdString()) << "this is no document";
    window.OpenPath(junk);
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_TRUE(ui.Messages.back().Detail.startsWith(
        junk + ": the file is shorter than its length field says"))
        << ui.Messages.back().Detail.toStdString();
    // A read-only file of an earlier run is made writable to be made anew.
    std::error_code ignored;
    // The added owner_write on a leftover read-only file lets SavedDocument overwrite it; errors
    // are ignored because the file may not exist yet.
    fs::permissions(Temp("read-only.zel").toStdString(), fs::perms::owner_write,
                    fs::perm_options::add, ignored);
    const QString locked = SavedDocument("read-only.zel", "");
    fs::permissions(locked.toStdString(), fs::perms::owner_read | fs::perms::group_read);
    // When the read-only file can still be appended to, the save below could not fail, so the rest
    // of the test is skipped.
    if (std::ofstream(locked.toStdString(), std::ios::app))
        return; // this user (root) may write a read-only file
    window.OpenPath(locked);
    EditPassword(window, ui, "");
    EXPECT_FALSE(window.CmFileSave());
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(ui.Messages.back().Detail, locked + ": no permission");
    EXPECT_TRUE(window.Dirty());
}

// The same store is passed to both windows. Nine documents are opened and one more is saved, ten
// in all. Only eight stay in the list: the saved file first, then paths[8] down to paths[2], while
// paths[0] and paths[1] drop out.
TEST(RecentFiles, TheLastEightDocumentsOpenedOrSavedStayAcrossRuns) {
    FakeUi ui;
    const auto store = RecentStore("list");
    std::vector<QString> paths;
    {
        // The block ends this window's life before the second window reads the store.
        TZelWindow window(nullptr, store);
        for (int i = 0; i < 9; ++i) {
            paths.push_back(SavedDocument("recent" + std::to_string(i) + ".zel", ""));
            window.OpenPath(paths.back());
        }
        ui.SaveNames.push_back(Temp("recent-saved.zel"));
        ASSERT_TRUE(window.CmFileSaveAs());
        ASSERT_EQ(window.RecentPaths().size(), 8u);
        EXPECT_EQ(window.RecentPaths().front(), Temp("recent-saved.zel").toStdString());
        EXPECT_EQ(window.RecentPaths()[1], paths[8].toStdString());
    }
    TZelWindow later(nullptr, store);
    ASSERT_EQ(later.RecentPaths().size(), 8u) << "kept in the store";
    EXPECT_EQ(later.RecentPaths().back(), paths[2].toStdString()) << "the oldest are gone";
    // The action "recentFile2" opens the second entry, paths[8], which then moves to the front of
    // the list.
    QAction* second = later.findChild<QAction*>("recentFile2");
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_EQ(later.Path(), paths[8]);
    EXPECT_EQ(later.RecentPaths().front(), paths[8].toStdString());

    // A document that has gone away is reported and leaves the list.
    fs::remove(paths[7].toStdString());
    // The file was deleted just before, so opening it from the list reports the error and removes
    // its entry.
    later.OpenRecent(paths[7]);
    EXPECT_EQ(ui.LastText(), "Unable to open file");
    EXPECT_EQ(
        std::count(later.RecentPaths().begin(), later.RecentPaths().end(), paths[7].toStdString()),
        0);
}

// Both events go to the QWindow, as the platform delivers them, rather than to a widget.
TEST(DroppedFiles, ADroppedDocumentOpensAfterTheClosePrompt) {
    FakeUi ui;
    TZelWindow window(nullptr, RecentStore("drop"));
    window.show();
    const QString document = SavedDocument("dropped.zel", "");
    // As the platform delivers a drop: to the window, which finds the
    // widget that takes drops.
    auto drop = [&](const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &enter);
        QDropEvent event(QPointF(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    };
    // A file that is not a document is refused: the window stays untitled and no prompt is
    // consumed.
    drop(Temp("notes.txt"));
    EXPECT_TRUE(window.Untitled()) << "only documents are taken";
    EditPassword(window, ui, "x");
    // The window is dirty, so each document drop goes through the close prompt. Cancel keeps the
    // changes and leaves the window untitled.
    ui.Answers.push_back(Answer::Cancel);
    drop(document);
    EXPECT_TRUE(window.Untitled()) << "Cancel in the close prompt keeps the changes";
    ui.Answers.push_back(Answer::No);
    drop(document);
    // Both queued answers are used up, one for each drop, and only the second drop, answered No,
    // opens the document.
    EXPECT_TRUE(ui.Answers.empty()) << "asked before each drop";
    EXPECT_EQ(window.Path(), document);
}

TEST(ConfigurationSheet, ExportAndPrintHoldTheDocument) {
    FakeUi ui;
    TZelWindow window(nullptr, RecentStore("sheet"));
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    const QString exported = Temp("golden-sheet.pdf");
    const QString printed = Temp("golden-printed.pdf");
    QFile::remove(exported);
    ui.ExportNames.push_back(exported);
    // The export takes its file name from ExportNames; the print writes a PDF to PrintTo through
    // FakeUi's PdfFormat printer.
    window.CmFileExportPdf();
    ui.PrintTo = printed;
    window.CmFilePrint();
    for (const QString& pdf : {exported, printed}) {
        // A size over 1000 bytes is checked for both files; the text checks run only when
        // kHostToolsReachable holds, and are otherwise skipped.
        EXPECT_TRUE(QFileInfo(pdf).size() > 1000) << pdf.toStdString();
        if (!kHostToolsReachable)
            continue;
        const std::string text = PdfText(pdf);
        for (const char* expected : {"Harbour", "RidgeRepeater", "Depot", "Document:golden.zel"})
            EXPECT_NE(text.find(expected), std::string::npos)
                << pdf.toStdString() << " lacks " << expected;
    }
    // Neither the export nor the print may have shown any message.
    EXPECT_TRUE(ui.Messages.empty());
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
    // The export takes its name from CsvNames. The file starts with the UTF-8 byte-order mark,
    // then the header, separated by commas.
    window.findChild<QAction*>("fileExportChannels")->trigger();
    std::ifstream in(exported.toStdString(), std::ios::binary);
    const std::string csv{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFSite,Receive (MHz),")) << csv;

    // A user whose locale writes a decimal comma gets the file a spreadsheet
    // of that locale reads: ';' between cells, decimal commas.
    const QLocale before;
    // The default locale is switched to German only for this one export and restored right after,
    // so later code runs under the previous locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = Temp("golden-channels-de.csv");
    ui.CsvNames = {german};
    window.findChild<QAction*>("fileExportChannels")->trigger();
    QLocale::setDefault(before);
    std::ifstream inGerman(german.toStdString(), std::ios::binary);
    const std::string semicolons{std::istreambuf_iterator<char>(inGerman), {}};
    EXPECT_TRUE(semicolons.starts_with("\xEF\xBB\xBFSite;Receive (MHz);")) << semicolons;
    // In this locale the cells are separated by ';' and a channel spacing is written with a
    // decimal comma, as "12,5 kHz".
    EXPECT_NE(semicolons.find(";12,5 kHz;"), std::string::npos) << semicolons;

    const QString faulty = Temp("faulty.csv");
    // Row 1 is the header. Row 2 has an out-of-range transmit frequency in column C. Row 3 has an
    // empty site name in column A. Both faults are reported together in one message.
    std::ofstream(faulty.toStdString())
        << "Site,Receive (MHz),Transmit (MHz)\nNew site,450.1,99999\n,450.2,460.2\n";
    ui.CsvNames = {faulty};
    window.findChild<QAction*>("fileImportChannels")->trigger();
    EXPECT_EQ(ui.LastText(), "Nothing was imported from faulty.csv:\n"
                             "row 2, column C (Transmit (MHz)): \"99999\" is not a frequency in "
                             "MHz above 10 and below 1000: digits with at most one '.'\n"
                             "row 3, column A (Site): a site's name of 1 to 20 characters");
    // A faulty file changes nothing: the site count is unchanged and the document stays clean.
    EXPECT_EQ(window.Doc().Sites.Count(), sites);
    EXPECT_FALSE(window.Dirty());

    const QString good = Temp("good.csv");
    std::ofstream(good.toStdString())
        << "Site,Receive (MHz),Transmit (MHz)\nNew site,450.1,460.1\n";
    ui.CsvNames = {good};
    window.findChild<QAction*>("fileImportChannels")->trigger();
    EXPECT_TRUE(ui.LastText().startsWith("The sites of good.csv were imported: 1 site(s) added"))
        << ui.LastText().toStdString();
    // The one imported site is appended after the existing ones, at index `sites`, and carries the
    // transmit frequency from the file; the import marks the document dirty.
    ASSERT_EQ(window.Doc().Sites.Count(), sites + 1);
    EXPECT_EQ(window.Doc().Sites[sites].Channels[0].TxFrequency.View(), "460.1");
    EXPECT_TRUE(window.Dirty());
}
