// The Help menu: the technician's guide shipped with the program, and a
// problem report a shop can send.
#include "app/zelwindow.h"
#include "gui/fakeui.h"
#include "gui/window_support.h"
#include "gui/windows.h"
#include "ports/ports.h"
#include "programminglog/programminglog.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <fstream>

using namespace guitest;

namespace fs = std::filesystem;

// The handler queued on ui.Dialogs receives the guide dialog when the action opens it. It copies
// the plain text of the browser named "guide" and rejects the dialog, so by the time trigger
// returns, shown holds the whole guide.
TEST(HelpMenu, TheUserGuideIsShownWithoutANetwork) {
    FakeUi ui;
    TZelWindow window;
    QString shown;
    ui.Dialogs.push_back([&shown](QDialog& dialog) {
        shown = Child<QTextBrowser>(dialog, "guide")->toPlainText();
        dialog.reject();
    });
    window.findChild<QAction*>("helpUserGuide")->trigger();
    for (const char* part : {"A day at the bench", "The programming log", "What the errors mean",
                             "Serial port configuration error"})
        EXPECT_TRUE(shown.contains(part)) << part;
    EXPECT_FALSE(shown.contains("make test")) << "no build steps for technicians";
}

namespace {

// What python's zipfile reads of an archive: each member's name and size,
// after checking every member's CRC.
std::string ZipListing(const QString& zip) {
    const QString listing = Temp("zip-listing.txt");
    // The script writes one "name size" line per member to a temporary file, and RunHostTool reads
    // that file back. A failed CRC check or a missing python3 yields an empty string, so the
    // caller's finds then fail.
    return RunHostTool(QStringLiteral("python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                       "assert z.testzip() is None; "
                                       "open(sys.argv[2], 'w').write(''.join("
                                       "f'{i.filename} {i.file_size}\\n' for i in z.infolist()))"),
                        HostPath(zip), HostPath(listing)},
                       listing)
        .value_or("");
}

std::string ZipMember(const QString& zip, const std::string& member) {
    const QString out = Temp("zip-member");
    // Writes one member's bytes, looked up by name, to a temporary file opened in binary mode. A
    // name the archive lacks makes zipfile raise, python exits non-zero, and the result is an
    // empty string.
    return RunHostTool(QStringLiteral("python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import sys, zipfile; open(sys.argv[3], 'wb').write("
                                       "zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                        HostPath(zip), QString::fromStdString(member), HostPath(out)},
                       out)
        .value_or("");
}

} // namespace

TEST(HelpMenu, AProblemReportHoldsWhatAShopNeedsAndTheDocumentOnlyWhenAsked) {
    // The log is held in an optional so that it ends at data.reset(), after both reports are
    // written, rather than at the end of the test.
    std::optional<FreshLog> data(std::in_place, "report-data");
    {
        // The inner block ends this ProgrammingLog before the window is made and the reports read
        // the log.
        ProgrammingLog log(ProgrammingLog::DefaultLocation());
        // 25 runs, RUN0 to RUN24, so that the report's cut to the last 20 shows: RUN5 to RUN24
        // stay and RUN4 goes.
        for (int run = 0; run < 25; ++run) {
            const auto row = log.Begin({"zeltool", "COM1", "sim", "/bench/site.zel",
                                        std::string(64, 'a'), "KX720 / TQR41VBL2XC7PD"});
            ASSERT_TRUE(row);
            log.Finish(*row, {"RUN" + std::to_string(run), 0, "Success", "verified"});
        }
    }
    std::string error;
    // The map's entries are COM1 to COM4 in order, so only COM2 is mapped here, which is the
    // single line the report's ports member is expected to hold.
    ASSERT_TRUE(ports::WriteMap({"", "sim:esn=REPORT0002", "", ""}, error)) << error;
    FakeUi ui;
    auto window = WindowWithSitesAndBanks({"Harbour"}, 1);

    const QString withDocument = Temp("report-with.zip"), without = Temp("report-without.zip");
    // Each pass queues the save name and a dialog handler for exactly one trigger. The zip is
    // removed first so the size comparison sees only this run's file.
    for (const QString& zip : {withDocument, without}) {
        QFile::remove(zip);
        ui.ReportNames.push_back(zip);
        ui.Dialogs.push_back([&zip, &withDocument](QDialog& dialog) {
            auto* include = Child<QCheckBox>(dialog, "includeDocument");
            EXPECT_FALSE(include->isChecked()) << "never unless the user asks";
            if (zip == withDocument)
                QTest::mouseClick(include, Qt::LeftButton, {}, QPoint(4, include->height() / 2));
            Press(dialog, QDialogButtonBox::Ok);
        });
        window->findChild<QAction*>("helpReportProblem")->trigger();
        EXPECT_EQ(ui.LastText(), "The problem report was saved to " + zip + ".");
    }
    data.reset();
    fs::remove(ports::MapLocation());
    // This comparison runs even where host tools are unreachable. There the test stops after it,
    // and the zips are left in the tests' folder.
    EXPECT_GT(QFileInfo(withDocument).size(), QFileInfo(without).size());
    if (!kHostToolsReachable)
        return;

    const std::string listing = ZipListing(withDocument);
    for (const char* member :
         {"about.txt", "zel.ini", "ports", "preferences", "programming-log.csv", "document.zel"})
        EXPECT_NE(listing.find(std::string(member) + " "), std::string::npos) << listing;
    EXPECT_EQ(ZipListing(without).find("document.zel"), std::string::npos);
    EXPECT_NE(ZipMember(withDocument, "about.txt").find("Version 1.0"), std::string::npos);
    EXPECT_EQ(ZipMember(withDocument, "ports"), "COM2=sim:esn=REPORT0002\n");
    const std::string runs = ZipMember(withDocument, "programming-log.csv");
    // 20 rows plus the heading make 21 newline-ended lines.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 21) << "the heading and the last 20";
    EXPECT_NE(runs.find("RUN24"), std::string::npos);
    EXPECT_EQ(runs.find("RUN4,"), std::string::npos);
    const std::string document = ZipMember(withDocument, "document.zel");
    // The document member must decode back to the window's data, whose first site was named
    // Harbour by WindowWithSitesAndBanks.
    std::unique_ptr<TBoardData> sent;
    ASSERT_EQ(DecodeDocument(
                  {reinterpret_cast<const std::uint8_t*>(document.data()), document.size()}, sent),
              ZelResult::Ok);
    EXPECT_EQ(sent->Sites[0].Name.View(), "Harbour");
}
