// The View menu's password gate: the entry dialog, a new password, and the
// commands that ask for it.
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
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace guitest;

// With an empty stored password, CheckAccess unlocks without showing a dialog. No handler is
// queued, and no message appears.
TEST(PasswordGate, EmptyPasswordUnlocksSilently) {
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(SavedDocument("open.zel", ""));
    // A newly opened document starts locked.
    EXPECT_FALSE(window.Unlocked());
    EXPECT_TRUE(window.CheckAccess());
    EXPECT_TRUE(window.Unlocked());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST(PasswordGate, CaseSensitiveRefusalThenCorrectEntry) {
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(SavedDocument("secret.zel", "Secret"));
    // Each call queues one handler, which the next password dialog uses. It also checks that the
    // field hides its text and takes at most 8 characters.
    auto enter = [&](const QString& text) {
        ui.Dialogs.push_back([text](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>("password");
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit->maxLength(), 8);
            TypeOver(edit, text);
            Press(dialog, QDialogButtonBox::Ok);
        });
    };
    // Differs from "Secret" only in letter case and is refused.
    enter("secret");
    EXPECT_FALSE(window.CheckAccess());
    EXPECT_EQ(ui.LastText(), "Incorrect password");
    EXPECT_EQ(ui.Messages.back().Caption, "Quarvelin II PRO-ZEL");
    ui.Dialogs.push_back([](QDialog& dialog) { Press(dialog, QDialogButtonBox::Cancel); });
    // Cancelling refuses access without a message, so the count stays at the one from the wrong
    // entry.
    EXPECT_FALSE(window.CheckAccess());
    EXPECT_EQ(ui.Messages.size(), 1u) << "Cancel shows nothing";
    enter("Secret");
    EXPECT_TRUE(window.CheckAccess());
    EXPECT_TRUE(window.Unlocked());
}

TEST(PasswordGate, NewPasswordTakesEffectAfterSaveAndReopen) {
    FakeUi ui;
    TZelWindow window;
    // Mismatched entries keep the dialog open. After Cancel the document is still not dirty.
    ui.Dialogs.push_back([](QDialog& dialog) {
        TypeOver(dialog.findChild<QLineEdit*>("newPassword"), "one");
        TypeOver(dialog.findChild<QLineEdit*>("verifyPassword"), "two");
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog.isVisible()) << "mismatched entries keep the dialog open";
        Press(dialog, QDialogButtonBox::Cancel);
    });
    window.CmPassword();
    EXPECT_EQ(ui.LastText(), "Password entries do not match.\rTry again.");
    EXPECT_FALSE(window.Dirty());

    EditPassword(window, ui, "Pw");
    EXPECT_EQ(window.Doc().Product.Password.View(), "Pw");
    // The new password guards the document only once it is saved and opened again; this session
    // stays unlocked.
    EXPECT_TRUE(window.CheckAccess()) << "still unlocked until saved and reopened";
    const QString path = Temp("pw.zel");
    ui.SaveNames = {path};
    ASSERT_TRUE(window.CmFileSave());
    // Reopening locks the document again, and a cancelled entry refuses access.
    window.OpenPath(path);
    ui.Dialogs.push_back([](QDialog& dialog) { Press(dialog, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(window.CheckAccess());

    // Two empty entries remove the password and mark the document dirty.
    ui.Dialogs.push_back([](QDialog& dialog) {
        // The document is locked now, so EditPassword first meets the entry dialog; this handler
        // answers it with "Pw".
        TypeOver(dialog.findChild<QLineEdit*>("password"), "Pw");
        Press(dialog, QDialogButtonBox::Ok);
    });
    EditPassword(window, ui, "");
    EXPECT_TRUE(window.Doc().Product.Password.Empty());
    EXPECT_TRUE(window.Dirty());
}

// The sheet and the board comparison show the settings: the password gate
// stands before them as before the editors.
TEST(PasswordGate, PrintExportAndVerifyAskForThePassword) {
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(SavedDocument("sheet-locked.zel", "Secret"));
    const QString pdf = Temp("sheet-locked.pdf");
    fs::remove(pdf.toStdString());
    const auto cancelEntry = [&ui] {
        ui.Dialogs.push_back([](QDialog& dialog) {
            EXPECT_NE(dialog.findChild<QLineEdit*>("password"), nullptr);
            Press(dialog, QDialogButtonBox::Cancel);
        });
    };
    // These would give the commands a destination if they got past the gate. ExportNames still
    // holding its one name afterwards shows no file was asked for.
    ui.ExportNames = {pdf};
    ui.PrintTo = pdf;
    cancelEntry();
    window.CmFileExportPdf();
    cancelEntry();
    window.CmFilePrint();
    cancelEntry();
    window.CmVerifyBoard();
    // An empty queue means each of the three commands opened the password dialog.
    EXPECT_TRUE(ui.Dialogs.empty()) << "each asked for the password";
    EXPECT_FALSE(fs::exists(pdf.toStdString()));
    EXPECT_EQ(ui.ExportNames.size(), 1u) << "no file was asked for";
    EXPECT_TRUE(ui.Messages.empty());
}

// View > Check Document... lists each value the board will not keep, with
// what it holds instead; a document it keeps whole is said to be one.
TEST(CheckDocument, ListsWhatTheBoardWillNotKeep) {
    // golden.zel holds values the board cuts short. An 18-digit speed dial keeps its first 15
    // digits, and "(555)123-4567" keeps only "4567".
    FakeUi ui;
    TZelWindow window;
    window.OpenPath(QString::fromStdString(TestData("golden.zel")));
    QStringList shown;
    ui.Dialogs.push_back([&shown](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Check Document");
        auto* list = dialog.findChild<QListWidget*>("changes");
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
        // Escape closes the list dialog.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    window.findChild<QAction*>("viewCheckDocument")->trigger();
    EXPECT_EQ(shown,
              QStringList({"speed dial 8: number 123456789012345678 \u2192 the board holds "
                           "123456789012345",
                           "bank 2 (Yard): PTT number (555)123-4567 \u2192 the board holds 4567",
                           "bank 4 (Emergency): PTT number (555)123-4567 \u2192 the board holds "
                           "4567"}));
    EXPECT_FALSE(window.Dirty()) << "checking changes nothing";

    // With nothing to report, a message is shown instead of the list dialog, so no handler is
    // queued.
    window.OpenPath(SavedDocument("kept-whole.zel", ""));
    window.findChild<QAction*>("viewCheckDocument")->trigger();
    EXPECT_EQ(ui.LastText(), "The option board keeps every value of this document as it stands.");
}
