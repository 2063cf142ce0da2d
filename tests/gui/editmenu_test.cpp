// The Edit menu: Undo and Redo of each OK of an editing dialog, each import
// of channels and each password change, with the changed state following.
#include "app/zelwindow.h"
#include "gui/fakeui.h"
#include "gui/window_support.h"
#include "gui/windows.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

using namespace guitest;

namespace {

// Renames the first bank on the Channel Banks page, as a user would.
void RenameFirstBank(TZelWindow& window, FakeUi& ui, const QString& name) {
    ui.Dialogs.push_back([name](QDialog& sheet) {
        OpenBanksPage(sheet);
        TypeOver(Child<QLineEdit>(sheet, "name"), name);
        Press(sheet, QDialogButtonBox::Ok);
    });
    window.CmConfiguration();
}

std::string FirstBank(const TZelWindow& window) {
    return std::string(window.Doc().Banks[0].Name.View());
}

} // namespace

TEST(EditMenu, UndoAndRedoWalkTheStepsAndTheChangedStateFollows) {
    FakeUi ui;
    auto window = WindowWithSitesAndBanks({"Harbour"}, 1);
    window->show();
    ASSERT_TRUE(Activate(*window));
    auto* undo = window->findChild<QAction*>("editUndo");
    auto* redo = window->findChild<QAction*>("editRedo");
    EXPECT_FALSE(undo->isEnabled());
    RenameFirstBank(*window, ui, "Yard");
    RenameFirstBank(*window, ui, "Dock");
    ASSERT_EQ(FirstBank(*window), "Dock");
    EXPECT_TRUE(window->Dirty());

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FirstBank(*window), "Yard");
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FirstBank(*window), "Bank 1");
    EXPECT_FALSE(window->Dirty()) << "back where it was opened";
    EXPECT_FALSE(undo->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(FirstBank(*window), "Yard");
    EXPECT_TRUE(window->Dirty());

    // Saved at "Yard": undoing leaves the saved state, redoing comes back to it.
    ui.SaveNames.push_back(Temp("undo.zel"));
    ASSERT_TRUE(window->CmFileSaveAs());
    EXPECT_FALSE(window->Dirty());
    undo->trigger();
    EXPECT_TRUE(window->Dirty());
    redo->trigger();
    EXPECT_FALSE(window->Dirty()) << "the saved document again";
    EXPECT_TRUE(redo->isEnabled()) << "\"Dock\" can still be redone";

    // A step made after an undo drops what could be redone.
    undo->trigger();
    RenameFirstBank(*window, ui, "Quay");
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(window->Dirty());
}

TEST(EditMenu, ImportsAndPasswordsAreStepsAndNewAndOpenClearTheHistory) {
    FakeUi ui;
    auto window = WindowWithSitesAndBanks({"Harbour"}, 1);
    const QString csv = Temp("undo.csv");
    std::ofstream(csv.toStdString()) << "Site,Receive (MHz),Transmit (MHz)\nNew site,450.1,460.1\n";
    ui.CsvNames = {csv};
    window->findChild<QAction*>("fileImportChannels")->trigger();
    ASSERT_EQ(window->Doc().Sites.Count(), 2);
    EditPassword(*window, ui, "lock");
    ASSERT_EQ(window->Doc().Product.Password.View(), "lock");
    auto* undo = window->findChild<QAction*>("editUndo");
    undo->trigger();
    EXPECT_TRUE(window->Doc().Product.Password.Empty());
    EXPECT_EQ(window->Doc().Sites.Count(), 2);
    undo->trigger();
    EXPECT_EQ(window->Doc().Sites.Count(), 1);
    EXPECT_FALSE(window->Dirty());

    window->findChild<QAction*>("editRedo")->trigger();
    ui.Answers.push_back(IUiServices::Answer::No); // not saved
    window->CmFileNew();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(window->findChild<QAction*>("editRedo")->isEnabled());
}
