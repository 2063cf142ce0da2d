// The Options and Help menus: the serial port dialog with its device map,
// and the About box.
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
#include <QLocale>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace guitest;

TEST(PortDialog, OkStoresTheChoiceCancelKeepsIt) {
    FakeUi ui;
    TZelWindow window;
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
    EXPECT_EQ(AppSettings().Port, 3);
    ui.Dialogs.push_back([](QDialog& dialog) {
        auto* ports = dialog.findChild<QComboBox*>("port");
        ports->setFocus();
        QTest::keyClick(ports, Qt::Key_Home);
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmSerialPort();
    EXPECT_EQ(AppSettings().Port, 1);
    EXPECT_FALSE(window.Dirty());
}

// The device boxes of the port dialog keep the user's mapping in the port
// map, which the next run uses; bad options keep the dialog open and the map
// as it was; a TARVO_COMn variable shows and cannot be changed here.
TEST(PortDialog, MapsEachPortToADeviceThatTheRunsUse) {
    FakeUi ui;
    TZelWindow window;
    window.SetProgrammingOptions({[](std::chrono::milliseconds) {}, {}});
    AppSettings().Port = 1;
    qputenv("TARVO_COM3", "sim:esn=FROMENV001");
    ui.Dialogs.push_back([&ui](QDialog& dialog) {
        auto* com3 = dialog.findChild<QComboBox*>("deviceCOM3");
        EXPECT_FALSE(com3->isEnabled());
        // Whole in its tip; in the box, whole or cut at its end where the
        // platform's font is wider.
        EXPECT_EQ(com3->toolTip(), "TARVO_COM3: built-in simulator (esn=FROMENV001)");
        EXPECT_TRUE(com3->currentText().startsWith("TARVO_COM3: built-in simulator"))
            << com3->currentText().toStdString();
        auto* com4 = dialog.findChild<QComboBox*>("deviceCOM4");
        TypeOver(com4->lineEdit(), "sim:nonsense=1");
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(ui.LastText().startsWith("COM4: ")) << ui.LastText().toStdString();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open on a bad entry";
        // The simulator is the last entry of the list, chosen by keyboard.
        com4->setFocus();
        for (int step = 0; step < com4->count(); ++step)
            QTest::keyClick(com4, Qt::Key_Down);
        EXPECT_EQ(com4->currentText(), "sim  (built-in simulator)");
        TypeOver(dialog.findChild<QComboBox*>("deviceCOM2")->lineEdit(), "/dev/serial/by-id/usb-X");
        auto* ports = dialog.findChild<QComboBox*>("port");
        ports->setFocus();
        QTest::keyClick(ports, Qt::Key_End);
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmSerialPort();
    qunsetenv("TARVO_COM3");
    EXPECT_EQ(AppSettings().Port, 4);
    const ports::Map map = ports::ReadMap();
    EXPECT_EQ(map, (ports::Map{"", "/dev/serial/by-id/usb-X", "", "sim"}));

    // The mapped simulator answers the next run on COM4.
    radioserver::SimulatedBoard("COM4")->Load(GoldenImage());
    window.CmIdentifyBoard();
    EXPECT_TRUE(ui.LastText().startsWith("The option board holds a configuration"))
        << ui.LastText().toStdString();

    // Reopened, the dialog shows the mapping; clearing a box unmaps the port,
    // which then goes where the machine's map says, as its empty box shows.
    const fs::path machine = fs::path(testing::TempDir()) / "portdialog-machine";
    fs::create_directories(machine);
    qputenv("QUARVELIN_MACHINE_CONFIG",
            QFile::encodeName(QString::fromStdString(machine.string())));
    std::ofstream(ports::MachineMapLocation()) << "COM2=sim:esn=MACHINE002\n";
    ui.Dialogs.push_back([](QDialog& dialog) {
        auto* com2 = dialog.findChild<QComboBox*>("deviceCOM2");
        EXPECT_EQ(com2->currentText(), "/dev/serial/by-id/usb-X");
        EXPECT_EQ(dialog.findChild<QComboBox*>("deviceCOM4")->currentText(),
                  "sim  (built-in simulator)");
        EXPECT_EQ(com2->lineEdit()->placeholderText(), "sim:esn=MACHINE002 (this machine's)");
        EXPECT_TRUE(dialog.findChild<QComboBox*>("deviceCOM1")
                        ->lineEdit()
                        ->placeholderText()
                        .endsWith(" (default)"));
        TypeOver(com2->lineEdit(), "");
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmSerialPort();
    EXPECT_EQ(ports::ReadMap(), (ports::Map{"", "", "", "sim"}));
    EXPECT_EQ(ports::Resolve(2).Options, "esn=MACHINE002");
    qunsetenv("QUARVELIN_MACHINE_CONFIG");
    fs::remove_all(machine);
    fs::remove(ports::MapLocation());
}

TEST(SmallDialogs, AboutTextAndCentring) {
    FakeUi ui;
    EXPECT_TRUE(TAboutDlg::Text().startsWith("Quarvelin II PRO-ZEL\nVersion 1.0\n"));
    EXPECT_EQ(CenterPosition(QRect(100, 50, 800, 600), QSize(201, 101)), QPoint(399, 299));
    EXPECT_EQ(CenterPosition(QRect(100, 50, 100, 100), QSize(301, 201)), QPoint(0, 0));
}
