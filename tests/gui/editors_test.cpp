// The editors as a technician drives them with keyboard and mouse: the
// channel editor's keys and spacing buttons, the order of the sites, the
// last bank removed, copying channels between sites, renaming and
// duplicating sites, and dialogs that keep their size.
#include "dialogs/dialoghelpers.h"
#include "dialogs/editchdlg.h"
#include "dialogs/sitesdlg.h"
#include "dialogs/uiservices.h"
#include "document/limits.h"
#include "document/records.h"
#include "gui/everydialog.h"
#include "gui/fakeui.h"
#include "gui/windows.h"
#include "resources/stringtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The channel editor on a stored channel, driven by `script`.
void EditChannel(TRfChannel& channel, const std::function<void(QDialog&)>& script) {
    FakeUi ui;
    TEditChDlg editor(nullptr, "Edit Channel", channel, 0);
    ui.Dialogs.push_back(script);
    Ui().Exec(editor);
}

TRfChannel Stored(bool spacing12k5 = true) {
    TRfChannel channel;
    channel.RxFrequency.Set("450.0125");
    channel.TxFrequency.Set("455.0125");
    channel.Spacing12k5 = spacing12k5 ? 1 : 0;
    return channel;
}

} // namespace

// The spacing buttons are one group of automatic radio buttons: clicking or
// pressing Space on the checked one keeps it, Down moves to the next.
TEST(ChannelEditorKeys, TheCheckedSpacingStaysAndTheArrowsMoveAlong) {
    TRfChannel channel = Stored();
    EditChannel(channel, [](QDialog& dialog) {
        ASSERT_TRUE(Activate(dialog));
        auto* narrow = Child<QRadioButton>(dialog, "spacing12k5");
        auto* wide = Child<QRadioButton>(dialog, "spacing20k");
        QTest::mouseClick(narrow, Qt::LeftButton);
        EXPECT_TRUE(narrow->isChecked()) << "a second click keeps it";
        narrow->setFocus();
        QTest::keyClick(narrow, Qt::Key_Space);
        EXPECT_TRUE(narrow->isChecked()) << "Space keeps it";
        QTest::keyClick(narrow, Qt::Key_Down);
        EXPECT_TRUE(wide->isChecked()) << "Down checks the next";
        EXPECT_EQ(QApplication::focusWidget(), wide);
        EXPECT_FALSE(narrow->isChecked());
        Press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(channel.Spacing12k5, 0);
    EXPECT_EQ(channel.Spacing20k, 1);
    EXPECT_EQ(channel.Spacing25k, 0);
}

// A group's mnemonic leads to its first control, the frequency; Tab runs in
// the order the controls stand; Up and Down step a frequency as its arrows.
TEST(ChannelEditorKeys, MnemonicsTabOrderAndStepping) {
    TRfChannel channel = Stored();
    EditChannel(channel, [](QDialog& dialog) {
        ASSERT_TRUE(Activate(dialog));
        auto* rx = Child<QLineEdit>(dialog, "rxFrequency");
        auto* tx = Child<QLineEdit>(dialog, "txFrequency");
        QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), tx) << "Alt+T";
        QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), rx) << "Alt+R";

        std::vector<QString> order;
        for (int i = 0; i < 13; ++i) {
            order.push_back(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(order,
                  (std::vector<QString>{"rxFrequency", "rxUp", "rxDown", "rxCtcss", "txFrequency",
                                        "txUp", "txDown", "txCtcss", "spacing12k5", "qLift", "ok",
                                        "cancel", "rxFrequency"}));

        rx->setFocus();
        QTest::keyClick(rx, Qt::Key_Up);
        EXPECT_EQ(rx->text(), "450.01875") << "one step of the raster up";
        QTest::keyClick(rx, Qt::Key_Down);
        QTest::keyClick(rx, Qt::Key_Down);
        EXPECT_EQ(rx->text(), "450.00625");
        Press(dialog, QDialogButtonBox::Cancel);
    });
}

// The sites sort by the user's collation, accents beside their letters (a
// locale of no language sorts by Unicode's own collation, not by bytes),
// and the longest name fits the list without a scroll bar.
TEST(SortedSites, AccentsSortBesideTheirLettersAndLongNamesFit) {
    FakeUi ui;
    const std::string longest(limits::kSiteName, 'W');
    auto window = WindowWithSitesAndBanks({"Zulu", "\xE9mile",
                                           "\xE9"
                                           "cluse",
                                           "alpha", longest},
                                          0);
    ui.Dialogs.push_back([&longest](QDialog& dialog) {
        auto* sites = Child<QListWidget>(dialog, "sites");
        QStringList lines;
        for (int i = 0; i < sites->count(); ++i)
            lines << sites->item(i)->text();
        EXPECT_EQ(lines, (QStringList{"alpha",
                                      QString::fromUtf8("\xC3\xA9"
                                                        "cluse"),
                                      QString::fromUtf8("\xC3\xA9mile"),
                                      QString::fromStdString(longest), "Zulu"}));
        EXPECT_FALSE(sites->horizontalScrollBar()->isVisible());
        EXPECT_LE(sites->visualItemRect(sites->item(3)).width(), sites->viewport()->width());
        EXPECT_GE(sites->viewport()->width(),
                  sites->fontMetrics().horizontalAdvance(QString::fromStdString(longest)));
        Press(dialog, QDialogButtonBox::Cancel);
    });
    window->CmRfSites();
}

// "-" removes the last bank; when that is the bank shown, nothing of its
// fields is kept, so none of them blocks it.
TEST(BankPageMinus, TheShownLastBankGoesWhateverItsFieldsHold) {
    FakeUi ui;
    auto window = WindowWithSitesAndBanks({"Harbour"}, 2);
    ui.Dialogs.push_back([&ui](QDialog& sheet) {
        OpenBanksPage(sheet);
        auto* selector = Child<QListWidget>(sheet, "selector");
        ClickRow(*selector, 1);
        TypeOver(Child<QLineEdit>(sheet, "systemId"), "45");
        QTest::mouseClick(Child<QPushButton>(sheet, "removeBank"), Qt::LeftButton);
        EXPECT_TRUE(ui.Messages.empty()) << ui.LastText().toStdString();
        EXPECT_EQ(selector->count(), 1);
        EXPECT_EQ(Child<QLineEdit>(sheet, "name")->text(), "Bank 1");
        Press(sheet, QDialogButtonBox::Ok);
    });
    window->CmConfiguration();
    EXPECT_EQ(window->Doc().Banks.Count(), 1);
}

// The program's dialogs keep the size their contents ask for: no edge to
// drag, no minimise or maximise button; the Configuration sheet may grow,
// from its minimum, and the User Guide, which is read, not filled in.
// Message boxes keep theirs too.
TEST(DialogSizes, EveryDialogKeepsItsSize) {
    guitest::ForEveryDialog([](const std::string& name, QDialog& dialog) {
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << name;
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << name;
        if (name == "configuration") {
            EXPECT_GT(dialog.minimumSize().width(), 0);
            return;
        }
        if (name == "user guide") {
            EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());
            return;
        }
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << name;
        EXPECT_EQ(dialog.size(), dialog.sizeHint()) << name;
    });

    QtUiServices real;
    bool checked = false;
    QTimer::singleShot(0, [&checked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(box->minimumSize(), box->maximumSize());
        checked = true;
        box->accept();
    });
    real.Message(nullptr, "A message", QString(), IUiServices::Icon::Exclamation,
                 IUiServices::Buttons::Ok, QString());
    EXPECT_TRUE(checked);
}

// A port that a variable decides shows what it says from its start, and
// all of it in its tip.
TEST(DialogSizes, APortsOverrideIsShownFromItsStart) {
    FakeUi ui;
    qputenv("TARVO_COM4", "sim:esn=OVERRIDE04,fault=noanswer,after=12,count=3");
    int port = 1;
    TPortDlg dialog(nullptr, port);
    ui.Dialogs.push_back([](QDialog& shown) {
        auto* box = Child<QComboBox>(shown, "deviceCOM4");
        const QString whole = "TARVO_COM4: built-in simulator "
                              "(esn=OVERRIDE04,fault=noanswer,after=12,count=3)";
        EXPECT_EQ(box->toolTip(), whole);
        const QString text = box->lineEdit()->text();
        EXPECT_TRUE(text.startsWith("TARVO_COM4: built-in simulator")) << text.toStdString();
        EXPECT_TRUE(text == whole || text.endsWith(QChar(0x2026))) << text.toStdString();
        EXPECT_LE(box->lineEdit()->fontMetrics().horizontalAdvance(text),
                  box->lineEdit()->contentsRect().width());
        Press(shown, QDialogButtonBox::Cancel);
    });
    Ui().Exec(dialog);
    qunsetenv("TARVO_COM4");
}

namespace {

QStringList ChannelLines(QDialog& dialog) {
    auto* channels = Child<QListWidget>(dialog, "channels");
    QStringList lines;
    for (int i = 0; i < channels->count(); ++i)
        lines << channels->item(i)->text();
    return lines;
}

} // namespace

// Channels are copied with Ctrl+C or the context menu and pasted into the
// shown site with Ctrl+V, up to the sixteen a site holds.
TEST(SitesClipboard, ChannelsAreCopiedBetweenSites) {
    TBoardData document;
    for (const char* name : {"Alpha", "Beta"}) {
        auto site = std::make_unique<TRfSite>();
        site->SetName(name);
        document.Sites.Append(site);
    }
    for (const char* frequency : {"451.0125", "452.5", "453.75"}) {
        auto channel = std::make_unique<TRfChannel>();
        channel->RxFrequency.Set(frequency);
        channel->TxFrequency.Set(frequency);
        document.Sites[0].Channels.Append(channel);
    }
    FakeUi ui;
    TSitesDlg dialog(nullptr, document, 0);
    ui.Dialogs.push_back([&ui](QDialog& shown) {
        ASSERT_TRUE(Activate(shown));
        auto* sites = Child<QListWidget>(shown, "sites");
        auto* channels = Child<QListWidget>(shown, "channels");
        ClickRow(*channels, 1);
        QTest::keyClick(channels, Qt::Key_C, Qt::ControlModifier);
        ClickRow(*sites, 1);
        ASSERT_TRUE(ChannelLines(shown).isEmpty());
        channels->setFocus();
        QTest::keyClick(channels, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ChannelLines(shown), (QStringList{"452.5 () 452.5 ()"}));
        // All of Alpha's channels, six times over: the site takes sixteen.
        ClickRow(*sites, 0);
        ChooseFromContextMenu(*channels, 0, "copyAllChannels");
        ClickRow(*sites, 1);
        channels->setFocus();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(channels, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ChannelLines(shown).size(), 16);
        EXPECT_EQ(ui.Beeps, 1) << "the seventeenth is refused as Add refuses it";
        ChooseFromContextMenu(*channels, 0, "pasteChannels");
        EXPECT_EQ(ui.Beeps, 2);
        Press(shown, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(Ui().Exec(dialog), QDialog::Accepted);
    ASSERT_EQ(document.Sites[1].Channels.Count(), 16);
    EXPECT_EQ(document.Sites[1].Channels[0].RxFrequency.View(), "452.5");
    EXPECT_EQ(document.Sites[1].Channels[1].RxFrequency.View(), "451.0125");
    EXPECT_EQ(document.Sites[1].Channels[15].RxFrequency.View(), "453.75");
    EXPECT_EQ(document.Sites[0].Channels.Count(), 3);
}

// The site list's context menu renames a site (the New Site dialog's rules)
// and duplicates one with its channels, within the sixteen sites.
TEST(SitesClipboard, SitesAreRenamedAndDuplicated) {
    TBoardData document;
    auto site = std::make_unique<TRfSite>();
    site->SetName("Harbour");
    auto channel = std::make_unique<TRfChannel>();
    channel->RxFrequency.Set("451.0125");
    channel->TxFrequency.Set("456.0125");
    site->Channels.Append(channel);
    document.Sites.Append(site);
    FakeUi ui;
    TSitesDlg dialog(nullptr, document, 0);
    ui.Dialogs.push_back([&ui](QDialog& shown) {
        auto* sites = Child<QListWidget>(shown, "sites");
        ui.Dialogs.push_back([&ui](QDialog& name) {
            EXPECT_EQ(name.windowTitle(), "Rename Site");
            auto* edit = Child<QLineEdit>(name, "siteName");
            EXPECT_EQ(edit->text(), "Harbour");
            TypeOver(edit, "");
            Press(name, QDialogButtonBox::Ok);
            EXPECT_EQ(ui.LastText(), StringText(strings::kInvalidSiteName)) << "a name is needed";
            TypeOver(edit, "Anchorage");
            Press(name, QDialogButtonBox::Ok);
        });
        ChooseFromContextMenu(*sites, 0, "renameSite");
        EXPECT_EQ(sites->item(0)->text(), "Anchorage");
        ui.Dialogs.push_back([](QDialog& name) {
            TypeOver(Child<QLineEdit>(name, "siteName"), "Breakwater");
            Press(name, QDialogButtonBox::Ok);
        });
        ChooseFromContextMenu(*sites, 0, "duplicateSite");
        ASSERT_EQ(sites->count(), 2);
        EXPECT_EQ(sites->currentItem()->text(), "Breakwater");
        EXPECT_EQ(ChannelLines(shown), (QStringList{"451.0125 () 456.0125 ()"}));
        Press(shown, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(Ui().Exec(dialog), QDialog::Accepted);
    ASSERT_EQ(document.Sites.Count(), 2);
    EXPECT_EQ(document.Sites[0].Name.View(), "Anchorage");
    EXPECT_EQ(document.Sites[1].Name.View(), "Breakwater");
    EXPECT_EQ(document.Sites[1].Channels.Count(), 1);

    // Sixteen sites take no seventeenth.
    for (int i = document.Sites.Count(); i < 16; ++i) {
        auto more = std::make_unique<TRfSite>();
        more->SetName("S" + std::to_string(i));
        document.Sites.Append(more);
    }
    TSitesDlg full(nullptr, document, 0);
    ui.Dialogs.push_back([&ui](QDialog& shown) {
        ChooseFromContextMenu(*Child<QListWidget>(shown, "sites"), 0, "duplicateSite");
        EXPECT_EQ(ui.Beeps, 1);
        EXPECT_EQ(ui.Dialogs.size(), 0u) << "no name asked for";
        Press(shown, QDialogButtonBox::Cancel);
    });
    Ui().Exec(full);
    EXPECT_EQ(document.Sites.Count(), 16);
}
