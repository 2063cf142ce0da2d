// The Configuration sheet driven through View > Configuration.
#include "app/zelwindow.h"
#include "dialogs/configsheet.h"
#include "document/zelfile.h"
#include "gui/fakeui.h"
#include "gui/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Page 0 is General, 1 the channel banks and 2 the speed dial, as the tests below use them.
void ShowPage(QDialog& sheet, int index) {
    ClickTab(*Child<QTabWidget>(sheet, "pages"), index);
}

// Clicks the push button with that object name in the sheet.
void Click(QDialog& sheet, const char* button) {
    Child<QPushButton>(sheet, button)->click();
}

// A window whose document has three sites and the given number of banks.
std::unique_ptr<TZelWindow> WindowWithBanks(int banks) {
    // The sites stand as Ridge, Harbour, Depot, so Sites[1] is Harbour. The banks are named Bank
    // 1, Bank 2 and so on, as the tests expect.
    return WindowWithSitesAndBanks({"Ridge", "Harbour", "Depot"}, banks);
}

} // namespace

TEST(GeneralPage, DefaultsEsnAndGroups) {
    FakeUi ui;
    TZelWindow window;
    // The script is queued before CmConfiguration opens the sheet and is run on the shown dialog.
    // The window's document is checked once the call returns.
    ui.Dialogs.push_back([](QDialog& sheet) {
        auto* esn = Child<QLineEdit>(sheet, "esn");
        EXPECT_TRUE(Child<QRadioButton>(sheet, "ctcss")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(sheet, "standard")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(sheet, "verifyEsn")->isChecked());
        EXPECT_FALSE(esn->isEnabled());
        Child<QCheckBox>(sheet, "verifyEsn")->setChecked(true);
        EXPECT_TRUE(esn->isEnabled());
        // Lower case is raised and {, ~ and ` are refused, leaving A B 1 2 @ [ _ X Y Z. That is
        // ten characters, so the final 9 is the eleventh and is dropped.
        QTest::keyClicks(esn, "ab12{~`@[_xyz9");
        EXPECT_EQ(esn->text(), "AB12@[_XYZ") << "refused characters and the eleventh left out";
        Child<QCheckBox>(sheet, "verifyEsn")->setChecked(false);
        EXPECT_FALSE(esn->isEnabled());
        // Checking carrier unchecks ctcss, since the two are one group of busy-channel choices.
        Child<QRadioButton>(sheet, "carrier")->setChecked(true);
        EXPECT_FALSE(Child<QRadioButton>(sheet, "ctcss")->isChecked());
        Child<QCheckBox>(sheet, "clearChannelAlert")->setChecked(true);
        Press(sheet, QDialogButtonBox::Ok);
    });
    window.CmConfiguration();
    const TGlobalData& g = window.Doc().Global;
    EXPECT_EQ(g.EsnText.View(), "AB12@[_XYZ") << "kept while the edit is disabled";
    EXPECT_EQ(g.VerifyEsn, 0);
    EXPECT_EQ(g.BusyDetectCarrier, 1);
    EXPECT_EQ(g.BusyDetectCtcss, 0);
    EXPECT_EQ(g.ClearChannelAlert, 1);
    EXPECT_TRUE(window.Dirty());
}

TEST(BankPage, NewDocumentAddsBanksWithDefaults) {
    FakeUi ui;
    TZelWindow window;
    ui.Dialogs.push_back([](QDialog& sheet) {
        // A new document has no banks, so the page shows an empty selector, no site and PTT None
        // until + adds one.
        ShowPage(sheet, 1);
        auto* selector = Child<QListWidget>(sheet, "selector");
        EXPECT_EQ(selector->count(), 0);
        EXPECT_TRUE(Child<QRadioButton>(sheet, "pttNone")->isChecked());
        EXPECT_EQ(Child<QComboBox>(sheet, "site")->currentIndex(), -1);
        // Text typed before any bank exists is not kept: + shows the new bank's defaults in its
        // place.
        TypeOver(Child<QLineEdit>(sheet, "name"), "lost");
        Click(sheet, "addBank");
        EXPECT_EQ(selector->item(0)->text(), "Position 1");
        EXPECT_EQ(Child<QLineEdit>(sheet, "name")->text(), "") << "typed before + is discarded";
        EXPECT_EQ(Child<QComboBox>(sheet, "buttonRoute")->currentText(), "1 (Line 1)");
        EXPECT_EQ(Child<QComboBox>(sheet, "pttRoute")->currentText(), "3 (Mobile)");
        EXPECT_EQ(Child<QComboBox>(sheet, "secureSpeech")->currentText(), "Off");
        TypeOver(Child<QLineEdit>(sheet, "name"), "Dispatch");
        Child<QRadioButton>(sheet, "pttConnect")->setChecked(true);
        // The letter is refused, so 55a5 is stored as 555.
        QTest::keyClicks(Child<QLineEdit>(sheet, "pttNumber"), "55a5");
        Child<QComboBox>(sheet, "pttRoute")->setCurrentText("9 (Operator)");
        Press(sheet, QDialogButtonBox::Ok);
    });
    window.CmConfiguration();
    ASSERT_EQ(window.Doc().Banks.Count(), 1);
    const TBankData& bank = window.Doc().Banks[0];
    EXPECT_EQ(bank.Name.View(), "Dispatch");
    EXPECT_EQ(bank.PttConnect, 1);
    EXPECT_EQ(bank.PttNone, 0);
    EXPECT_EQ(bank.PttNumber.View(), "555");
    EXPECT_EQ(bank.PttRoute, 9);
    EXPECT_EQ(bank.Scrambler, 0);
}

TEST(BankPage, PlusMinusAndSwitching) {
    FakeUi ui;
    // Sixteen banks fill the list, so + beeps instead of adding.
    auto window = WindowWithBanks(16);
    ui.Dialogs.push_back([&ui](QDialog& sheet) {
        ShowPage(sheet, 1);
        auto* selector = Child<QListWidget>(sheet, "selector");
        auto* name = Child<QLineEdit>(sheet, "name");
        EXPECT_EQ(name->text(), "Bank 1");
        Click(sheet, "addBank");
        EXPECT_EQ(ui.Beeps, 1) << "a 17th bank is refused";
        ClickRow(*selector, 2);
        EXPECT_EQ(name->text(), "Bank 3");
        TypeOver(name, "Edited 3");
        // With 15 banks left, the selector moves to row 14, the new last row. The edit to bank 3
        // has already been stored, since it survives into the document.
        Click(sheet, "removeBank");
        EXPECT_EQ(selector->count(), 15);
        EXPECT_EQ(selector->currentRow(), 14);
        ClickRow(*selector, 1);
        TypeOver(name, "Edited 2");
        // + copies the selected bank as it was last stored, so the typed Edited 2 is not in the
        // copy. It is still written to bank 2 on OK.
        Click(sheet, "addBank");
        EXPECT_EQ(name->text(), "Bank 2") << "+ copies the bank as last stored";
        Press(sheet, QDialogButtonBox::Ok);
    });
    window->CmConfiguration();
    const TBoardData& doc = window->Doc();
    ASSERT_EQ(doc.Banks.Count(), 16);
    EXPECT_EQ(doc.Banks[2].Name.View(), "Edited 3") << "- removed position 16, not the bank shown";
    EXPECT_EQ(doc.Banks[1].Name.View(), "Edited 2");
    EXPECT_EQ(doc.Banks[15].Name.View(), "Bank 2");
    // The copy's site is compared by address: it names the same TRfSite as bank 2, Harbour.
    EXPECT_EQ(doc.Banks[15].Site, &doc.Sites[1]);
}

TEST(BankPage, FailingFieldsBlockSwitchingAndLeaving) {
    FakeUi ui;
    auto window = WindowWithBanks(2);
    ui.Dialogs.push_back([&ui](QDialog& sheet) {
        auto* pages = Child<QTabWidget>(sheet, "pages");
        ClickTab(*pages, 1);
        auto* selector = Child<QListWidget>(sheet, "selector");
        auto* systemId = Child<QLineEdit>(sheet, "systemId");
        // 32 is outside the range 0 to 31, so the row change is refused with a message and the
        // selector stays on row 0. processEvents lets any queued handling finish before the row is
        // read.
        TypeOver(systemId, "32");
        ClickRow(*selector, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(selector->currentRow(), 0);
        EXPECT_EQ(ui.LastText(), "Value is not in the range 0 to 31.");
        TypeOver(systemId, "31");
        auto* code = Child<QLineEdit>(sheet, "pttPagingCode");
        // System 32 makes the paging code invalid, which keeps the sheet on the bank page when
        // another tab is clicked.
        TypeOver(code, "32-1234");
        ClickTab(*pages, 2);
        EXPECT_EQ(pages->currentIndex(), 1) << "the page is not left";
        EXPECT_EQ(ui.LastText(), "Invalid Paging Code");
        TypeOver(code, "31-1234");
        // The system 40 in 40-0001 is beyond 31, so OK leaves the sheet open. The later list with
        // 05-6789 passes and lets the row change.
        TypeOver(Child<QLineEdit>(sheet, "receiveGroups"), "1234;40-0001");
        Press(sheet, QDialogButtonBox::Ok);
        EXPECT_TRUE(sheet.isVisible());
        TypeOver(Child<QLineEdit>(sheet, "receiveGroups"), "1234;05-6789;4321");
        ClickRow(*selector, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(selector->currentRow(), 1);
        Press(sheet, QDialogButtonBox::Ok);
    });
    window->CheckAccess();
    window->CmConfiguration();
    const TBankData& first = window->Doc().Banks[0];
    EXPECT_EQ(first.SystemId.View(), "31");
    EXPECT_EQ(first.PttPagingCode.View(), "31-1234");
    EXPECT_EQ(first.ReceiveGroups.View(), "1234;05-6789;4321");
}

// The first bank names no site (a document may hold such a bank): it shows
// none and keeps none; a site chosen by keyboard is kept as that site.
TEST(BankPage, SitesSortedAndKeptByReference) {
    FakeUi ui;
    auto window =
        WindowWithSitesAndBanks({"Ridge", "Harbour", "Depot"}, 3,
                                [](TBoardData& document) { document.Banks[0].Site = nullptr; });
    ui.Dialogs.push_back([](QDialog& sheet) {
        // The site list is sorted by name as Depot, Harbour, Ridge, though the document holds
        // Ridge, Harbour, Depot. The first bank, which has no site, shows none.
        ShowPage(sheet, 1);
        auto* site = Child<QComboBox>(sheet, "site");
        auto* selector = Child<QListWidget>(sheet, "selector");
        EXPECT_EQ(site->itemText(0), "Depot");
        EXPECT_EQ(site->itemText(2), "Ridge");
        EXPECT_EQ(site->currentText(), "");
        ClickRow(*selector, 1);
        EXPECT_EQ(site->currentText(), "Harbour");
        ClickRow(*selector, 2);
        EXPECT_EQ(site->currentText(), "Depot");
        site->setFocus();
        // End picks the last entry, Ridge, which is Sites[0]. The choice is kept as that site
        // object, not as the list's index 2.
        QTest::keyClick(site, Qt::Key_End);
        EXPECT_EQ(site->currentText(), "Ridge");
        Press(sheet, QDialogButtonBox::Ok);
    });
    window->CmConfiguration();
    EXPECT_EQ(window->Doc().Banks[0].Site, nullptr);
    EXPECT_EQ(window->Doc().Banks[1].Site, &window->Doc().Sites[1]);
    EXPECT_EQ(window->Doc().Banks[2].Site, &window->Doc().Sites[0]);
}

TEST(SpeedDialPage, RoutesAndNumbers) {
    FakeUi ui;
    TZelWindow window;
    ui.Dialogs.push_back([](QDialog& sheet) { Press(sheet, QDialogButtonBox::Ok); });
    window.CmConfiguration(); // only the General page: the table stays
    ui.Dialogs.push_back([](QDialog& sheet) {
        ShowPage(sheet, 2);
        EXPECT_EQ(Child<QComboBox>(sheet, "route0")->currentText(), "1 (Line 1)");
        Child<QComboBox>(sheet, "route1")->setCurrentText("0 (Emergency)");
        Child<QComboBox>(sheet, "route2")->setCurrentText("9 (Operator)");
        // Space, +, * and # are refused, so the number stored is (555)123-4.
        QTest::keyClicks(Child<QLineEdit>(sheet, "number1"), "(555) 12+*#3-4");
        Press(sheet, QDialogButtonBox::Ok);
    });
    window.CmConfiguration();
    const TSdData& dial = window.Doc().SpeedDial;
    EXPECT_EQ(dial.Number[1].View(), "(555)123-4");
    EXPECT_EQ(dial.Route[1], 0);
    EXPECT_EQ(dial.Route[2], 9);
    // Route 0 was never changed and keeps its default of 1.
    EXPECT_EQ(dial.Route[0], 1);
}

TEST(SpeedDialPage, UnknownRouteShowsLineOneAndCancelDiscards) {
    FakeUi ui;
    TBoardData document;
    document.SpeedDial.Route[4] = 5;
    document.SpeedDial.Route[5] = 0;
    // The sheet is built straight on the document, without a window, and run through Ui().Exec.
    TConfigurationSheet sheet(nullptr, document);
    ui.Dialogs.push_back([](QDialog& dialog) {
        ShowPage(dialog, 2);
        EXPECT_EQ(Child<QComboBox>(dialog, "route4")->currentText(), "1 (Line 1)");
        EXPECT_EQ(Child<QComboBox>(dialog, "route5")->currentText(), "0 (Emergency)");
        ShowPage(dialog, 0); // leaving writes the page into the copy
        Press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(Ui().Exec(sheet), QDialog::Accepted);
    // Merely showing the route, with no choice made, then leaving the page and pressing OK,
    // replaces 5 with 1.
    EXPECT_EQ(document.SpeedDial.Route[4], 1);

    FakeUi again;
    TZelWindow window;
    again.Dialogs.push_back([](QDialog& dialog) {
        ShowPage(dialog, 2);
        TypeOver(Child<QLineEdit>(dialog, "number0"), "123");
        // Cancel drops the typed number, so the speed dial stays empty and the window is not
        // marked changed.
        Press(dialog, QDialogButtonBox::Cancel);
    });
    window.CmConfiguration();
    EXPECT_TRUE(window.Doc().SpeedDial.Number[0].Empty());
    EXPECT_FALSE(window.Dirty());
}
