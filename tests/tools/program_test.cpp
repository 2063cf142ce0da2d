// zeltool program: one board over tarvo-sim on a pseudo-terminal, its backup,
// the device given for one run and the sheet of the board programmed.
#include "document/zelfile.h"
#include "programming/sha256.h"
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>

using namespace zeltooltest;

TEST(Zeltool, ProgramsAndVerifiesOverThePseudoTerminal) {
    // The image built here from the demo document is what the board must hold once programming
    // ends; it is compared with the simulator's memory below.
    const fs::path image = Temp("demo.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    // The simulator starts erased, 2256 bytes of 0xFF as the backup check below expects, and
    // answers with the ESN given here, which the run must print.
    Simulator simulator({"--esn", "PTY0000007"});
    const auto backups = Temp("backups");
    // Exit 0 needs both the write and the --verify read-back to succeed; --backup reads the board
    // before writing and stores its bytes in the given folder.
    const Outcome outcome =
        Zeltool("program " + kDemo + " --port 2 --verify --backup " + backups.string(),
                simulator.Environment());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Radio ESN: PTY0000007"), std::string::npos);
    // The progress line counts bytes written against the image's size, so a complete write ends at
    // "2256 of 2256".
    EXPECT_NE(outcome.output.find("2256 of 2256"), std::string::npos);
    EXPECT_NE(outcome.output.find("Success: Programming completed"), std::string::npos);
    EXPECT_NE(outcome.output.find("Verified"), std::string::npos);
    EXPECT_EQ(simulator.Memory(), Bytes(image));
    ASSERT_TRUE(fs::exists(backups));
    // Only the folder's first entry is taken, so this expects the run to have made exactly one
    // backup file there.
    const auto backup = fs::directory_iterator(backups)->path();
    EXPECT_EQ(Bytes(backup), std::vector<char>(2256, static_cast<char>(0xFF)))
        << "the backup holds the board as it was: erased";
}

TEST(Zeltool, VerifyCatchesASilentlyCorruptedByte) {
    // --corrupt 300 has the simulator spoil the byte at address 300 without reporting it, so the
    // write itself succeeds and only the read-back can notice.
    Simulator simulator({"--corrupt", "300"});
    const Outcome outcome =
        Zeltool("program " + kDemo + " --port 2 --verify", simulator.Environment());
    // Exit 75 marks a failed verification; the write's success line is still expected, because the
    // write finished before the read-back.
    EXPECT_EQ(outcome.status, 75) << outcome.output;
    EXPECT_NE(outcome.output.find("Success: Programming completed"), std::string::npos);
    // The report gives the bad byte's address in decimal and hex (300 = 0x12C) and names the field
    // of the image at that address.
    EXPECT_NE(outcome.output.find("address 300 (0x12C): bank record 3, receive groups"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("1 byte(s)"), std::string::npos);
}

TEST(Zeltool, RadioFailuresExitWithTheirCode) {
    // The fault makes the simulator refuse acknowledgement after 20 exchanges, so part of the
    // image may already be on the board when the run stops.
    Simulator simulator({"--fault", "nak", "--after", "20"});
    const Outcome outcome = Zeltool("program " + kDemo + " --port 2", simulator.Environment());
    // The exit status equals the error number the message shows, 11 here.
    EXPECT_EQ(outcome.status, 11) << outcome.output;
    EXPECT_NE(outcome.output.find("Error 11: No ACK from option board"), std::string::npos);
    EXPECT_NE(outcome.output.find("may hold a partial image"), std::string::npos);
    // A port mapped to a device that does not exist fails before anything is written, so the
    // partial-image warning must not appear.
    const Outcome missing =
        Zeltool("program " + kDemo + " --port 3", "TARVO_COM3=/dev/nonexistent");
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("Error 2: Serial port configuration error"), std::string::npos);
    // The line names both the port and the device TARVO_COM3 maps it to.
    EXPECT_NE(missing.output.find("COM3 -> /dev/nonexistent: cannot be found"), std::string::npos)
        << "the reason follows the code's text\n"
        << missing.output;
    EXPECT_EQ(missing.output.find("partial image"), std::string::npos)
        << "nothing was written, so nothing is partial";
}

// A backup restores: its name carries the board's ESN, programming it
// writes its bytes as they are, and decode turns it into a document.
TEST(ZeltoolRestore, ABackupProgramsBackByteForByteAndDecodes) {
    const fs::path backups = Temp("restore-backups");
    // Removing the folder first means the one entry found below can only be this run's backup.
    fs::remove_all(backups);
    {
        // The block ends this simulator before the fresh one starts; its memory is loaded from
        // golden.bin, so the backup must equal that file.
        Simulator old({"--esn", "OLD0000042", "--memory-in", DataFile("golden.bin")});
        const Outcome programmed = Zeltool(
            "program " + kDemo + " --port 2 --backup " + backups.string(), old.Environment());
        ASSERT_EQ(programmed.status, 0) << programmed.output;
    }
    ASSERT_TRUE(fs::exists(backups));
    const fs::path backup = fs::directory_iterator(backups)->path();
    // rfind at position 0 only matches at the start, so this checks that the name begins with the
    // port and ESN, board-COM2-OLD0000042-.
    EXPECT_EQ(backup.filename().string().rfind("board-COM2-OLD0000042-", 0), 0u) << backup;
    EXPECT_EQ(Bytes(backup), Bytes(DataFile("golden.bin")));

    Simulator fresh({});
    // Programming a .bin backup writes its bytes unchanged, so the fresh board ends up holding
    // golden.bin exactly.
    const Outcome restored =
        Zeltool("program " + backup.string() + " --port 2 --verify", fresh.Environment());
    EXPECT_EQ(restored.status, 0) << restored.output;
    EXPECT_EQ(fresh.Memory(), Bytes(DataFile("golden.bin")));

    const fs::path document = Temp("restored.zel"), rebuilt = Temp("restored.bin");
    fs::remove(document);
    // Decoding the backup and building the document back into an image must give golden.bin again,
    // so decode loses nothing the image holds.
    ASSERT_EQ(
        Zeltool("decode " + backup.string() + " -o " + document.string() + kGivenRadio).status, 0);
    ASSERT_EQ(Zeltool("image " + document.string() + " -o " + rebuilt.string()).status, 0);
    EXPECT_EQ(Bytes(rebuilt), Bytes(DataFile("golden.bin")));

    // A file of one repeated byte is not what any document builds, so decode refuses it with 76
    // and creates no output file.
    const fs::path garbage = Filled("decode-garbage.bin", 0x5A), refused = Temp("garbage.zel");
    fs::remove(refused);
    const Outcome decoded = Zeltool("decode " + garbage.string() + " -o " + refused.string());
    EXPECT_EQ(decoded.status, 76) << decoded.output;
    EXPECT_NE(decoded.output.find("The image holds bytes that no document makes"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(refused));
    // A .zel document given to decode is refused with 66.
    EXPECT_EQ(Zeltool("decode " + kDemo + " -o " + refused.string()).status, 66)
        << "a document is no image";
}

// The user's preferences can make a backup before every write the default;
// --no-backup skips it for one run.
TEST(ZeltoolRestore, ThePreferencesMakeABackupBeforeEveryWrite) {
    const fs::path config = Temp("preferences-config"), backups = Temp("preferred-backups");
    fs::remove_all(config);
    fs::remove_all(backups);
    // The preferences file lives under XDG_CONFIG_HOME/quarvelin; a backup-folder entry there
    // makes a backup the default for every program run.
    fs::create_directories(config / "quarvelin");
    std::ofstream(config / "quarvelin" / "preferences")
        << "backup-folder=" << backups.string() << "\n";
    Simulator simulator({"--esn", "PREF000001"});
    // Environment entries are joined by spaces, so the config home is set alongside the
    // simulator's port mapping.
    const std::string environment =
        "XDG_CONFIG_HOME=" + config.string() + " " + simulator.Environment();
    // The first run programs the erased board with --no-backup, and no backup folder may appear
    // even though the preferences name one.
    ASSERT_EQ(Zeltool("program " + kDemo + " --port 2 --no-backup", environment).status, 0);
    EXPECT_FALSE(fs::exists(backups));
    // The second run follows the preference and backs up the board as the first run left it: the
    // demo image, not erased memory.
    const Outcome outcome = Zeltool("program " + kDemo + " --port 2", environment);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    ASSERT_TRUE(fs::exists(backups));
    const fs::path backup = fs::directory_iterator(backups)->path();
    EXPECT_EQ(backup.filename().string().rfind("board-COM2-PREF000001-", 0), 0u) << backup;
    const fs::path image = Temp("preferences-demo.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    EXPECT_EQ(Bytes(backup), Bytes(image)) << "the board held the first run's image";
}

// --device maps the chosen port to a device for one run, in place of
// TARVO_COMn; a fleet run refuses it.
TEST(ZeltoolDevice, ADeviceGivenForOneRunStandsInForThePortsMapping) {
    Simulator simulator({"--esn", "DEVICE0001"});
    // Device() gives the simulator's device path, which --device uses in place of the TARVO_COM3
    // mapping that leads nowhere.
    const std::string device = simulator.Device();
    const Outcome outcome = Zeltool("program " + kDemo + " --port 3 --verify --device " + device,
                                    "TARVO_COM3=/dev/nonexistent");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Radio ESN: DEVICE0001"), std::string::npos);
    // --device may also come before the subcommand as a global option, and it then maps the port
    // given to detect.
    const Outcome detected = Zeltool("--device " + device + " detect --port 4");
    EXPECT_EQ(detected.status, 0) << detected.output;
    // Two --port options make a fleet run, and a single device cannot stand for several ports, so
    // the run fails with 64.
    EXPECT_EQ(Zeltool("program " + kDemo + " --port 1 --port 2 --device " + device).status, 64);
}

// program --sheet records each board programmed: its ESN, the time and the
// image's checksum; with several boards each sheet is named by its ESN.
TEST(ZeltoolSheet, EachProgrammedBoardGetsItsSheet) {
    const fs::path image = Temp("sheet.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    const auto bytes = Bytes(image);
    // The SHA-256 of the image built from the same document, in hex, is the checksum each sheet
    // must show.
    const std::string digest =
        Sha256Hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});

    Simulator simulator({"--esn", "SHEETPTY01"});
    const fs::path pdf = Temp("board-sheet.pdf");
    fs::remove(pdf);
    const Outcome single = Zeltool(
        "program " + kDemo + " --port 2 --verify --sheet " + pdf.string(), simulator.Environment());
    ASSERT_EQ(single.status, 0) << single.output;
    const fs::path text = Temp("board-sheet.txt");
    // pdftotext must be on the path; it extracts the PDF's text so its words can be searched.
    ASSERT_EQ(std::system(("pdftotext " + pdf.string() + " " + text.string()).c_str()), 0);
    // "Page 1 of " is matched without the total, so the check holds whatever page count the sheet
    // has.
    for (const char* shown : {"Programmed Board", "SHEETPTY01", "on COM2", "Page 1 of "})
        EXPECT_NE(Text(text).find(shown), std::string::npos) << shown << "\n" << Text(text);

    const fs::path html = Temp("fleet-sheet.html");
    // The sim: mappings need no Simulator object here; each port answers with the ESN written
    // after esn=.
    const Outcome fleet =
        Zeltool("program " + kDemo + " --port 1 --port 3 --sheet " + html.string(),
                "TARVO_COM1=sim:esn=SHEETSIM01 TARVO_COM3=sim:esn=SHEETSIM03");
    ASSERT_EQ(fleet.status, 0) << fleet.output;
    for (const std::string esn : {"SHEETSIM01", "SHEETSIM03"}) {
        // With several boards the sheet path gets "-" and the ESN before its extension, so
        // fleet-sheet.html becomes fleet-sheet-SHEETSIM01.html.
        const std::string sheet = Text(Temp("fleet-sheet-" + esn + ".html"));
        EXPECT_NE(sheet.find("<td>" + esn + "</td>"), std::string::npos) << sheet;
        EXPECT_NE(sheet.find("<td>" + digest + "</td>"), std::string::npos);
    }

    // Programming a raw image with --sheet is refused with 64.
    const Outcome refused = Zeltool(
        "program " + image.string() + " --port 1 --sheet " + html.string(), "TARVO_COM1=sim");
    EXPECT_EQ(refused.status, 64) << refused.output;
}

namespace {

// The names backups of the board on COMn with `esn` get in the next
// `seconds` seconds.
std::vector<std::string> NextBackupNames(int port, const std::string& esn, int seconds) {
    // Each name follows board-COM<port>-<ESN>-<YYYYMMDD-HHMMSS>.bin, one per second from now, so a
    // run that starts within the window finds its name already taken.
    std::vector<std::string> names;
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < seconds; ++s) {
        const std::time_t at = now + s;
        // The stamp is 15 characters long, so 32 bytes leave room for the terminator.
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&at));
        names.push_back("board-COM" + std::to_string(port) + "-" + esn + "-" + stamp + ".bin");
    }
    return names;
}

} // namespace

// In a folder others may write, names the program will choose can be taken
// beforehand: links to someone's file, empty files for later. A backup is
// always a new file of its own, and nothing planted is written.
TEST(ZeltoolBackup, NamesPlantedInASharedFolderAreNeverWritten) {
    const fs::path shared = Temp("shared-backups"), victim = Temp("victim.conf");
    fs::remove_all(shared);
    fs::create_directories(shared);
    // All permissions plus the sticky bit make the folder writable by anyone, as a shared
    // temporary folder is.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    std::ofstream(victim) << "root's secret";
    // The victim file is readable and writable only by its owner, and its text must be unchanged
    // after the run.
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    // Forty seconds of names cover the run; even-indexed names become links to the victim, odd
    // ones empty files.
    const auto names = NextBackupNames(2, "PLANT00001", 40);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i % 2 == 0)
            fs::create_symlink(victim, shared / names[i]);
        else
            std::ofstream(shared / names[i]);
    }
    Simulator simulator({"--esn", "PLANT00001"});
    const Outcome outcome = Zeltool("program " + kDemo + " --port 2 --backup " + shared.string(),
                                    simulator.Environment());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // A write through any planted link would have replaced this text.
    EXPECT_EQ(Text(victim), "root's secret");
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(shared)) {
        // symlink_status looks at the link itself rather than its target, so planted links are
        // skipped even though they point at a regular file.
        if (fs::is_symlink(entry.symlink_status()))
            continue;
        if (fs::file_size(entry.path()) == 0)
            continue; // a planted file, left empty
        ++backups;
        EXPECT_NE(entry.path().stem().string().find("-2"), std::string::npos) << entry.path();
        // The one real backup holds the board as it was, erased.
        EXPECT_EQ(Bytes(entry.path()), std::vector<char>(2256, static_cast<char>(0xFF)));
        // The printed path must be the file actually written, not one of the planted names.
        EXPECT_NE(outcome.output.find("Backup of the board: " + entry.path().string()),
                  std::string::npos)
            << outcome.output;
    }
    // Exactly one file is neither a link nor empty, so the run made one new file and wrote to
    // nothing planted.
    EXPECT_EQ(backups, 1);
}

// What a board answers never leaves the folder asked for, and a folder that
// cannot take the files stops the run before a board is touched.
TEST(ZeltoolSheet, BoardDataNeverLeavesTheFolderAskedFor) {
    const fs::path root = Temp("sheets-root");
    fs::remove_all(root);
    const fs::path folder = root / "a" / "b";
    fs::create_directories(folder);
    // The ESNs carry slashes and dots, which checks that sheet names built from board data stay
    // inside the folder.
    const Outcome fleet =
        Zeltool("program " + kDemo + " --port 1 --port 3 --port 4 --sheet " +
                    (folder / "unit.html").string(),
                "TARVO_COM1=sim:esn=x/../../PW TARVO_COM3=sim:esn=a/b TARVO_COM4=sim:esn=AB");
    ASSERT_EQ(fleet.status, 0) << fleet.output;
    std::vector<std::string> made;
    // The scan starts at root, two levels above the folder, so a sheet that escaped upward would
    // be counted.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            made.push_back(fs::relative(entry.path(), root).string());
    std::sort(made.begin(), made.end());
    // Each / and . of an ESN becomes _, so x/../../PW turns into x_______PW (seven underscores)
    // and a/b into a_b, and every file stays in a/b.
    EXPECT_EQ(made, (std::vector<std::string>{"a/b/unit-AB.html", "a/b/unit-a_b.html",
                                              "a/b/unit-x_______PW.html"}));
    // The summary names each board's result, not its sheet.
    EXPECT_NE(fleet.output.find("COM1  ok      Success: Programming completed"), std::string::npos)
        << fleet.output;

    Simulator simulator({"--esn", "NOFOLDER01"});
    // The sheet's folder does not exist, so the run must stop with 73 before the board is
    // contacted.
    const Outcome refused = Zeltool("program " + kDemo + " --port 2 --sheet " +
                                        (root / "missing" / "unit.pdf").string(),
                                    simulator.Environment());
    EXPECT_EQ(refused.status, 73) << refused.output;
    EXPECT_NE(refused.output.find("nothing was written to the board"), std::string::npos);
    EXPECT_EQ(refused.output.find("Radio ESN"), std::string::npos) << "the board was not touched";
    // The memory is still all 0xFF, the erased state the simulator starts in.
    EXPECT_EQ(simulator.Memory(), std::vector<char>(2256, static_cast<char>(0xFF)));
}

// What the board will not keep of a document: `check` lists it (exit 1),
// `program` warns of it before writing and programs all the same, and of a
// locked document says only how many without the password.
TEST(ZeltoolCheck, ListsWhatTheBoardWillNotKeepAndProgramWarnsOfIt) {
    // Each value here exceeds what the board keeps: a 23-digit speed dial, one with no digits, six
    // receive groups, an eight-digit PTT number and a 29-digit button number.
    TBoardData document;
    document.Product.ProductName.Set("KX720");
    document.Product.ModelNumber.Set("TQR41VBL2XC7PD");
    document.SpeedDial.Number[3].Set("(555)123-4567-8901-2345-67890");
    document.SpeedDial.Number[4].Set("--()--");
    auto bank = std::make_unique<TBankData>();
    bank->Name.Set("Yard");
    bank->SystemId.Set("7");
    bank->ReceiveGroups.Set("0001;0002;0003;0004;0005;0006");
    bank->PttConnect = 1;
    bank->PttNone = 0;
    bank->PttNumber.Set("55501420");
    bank->ButtonConnect = 1;
    bank->ButtonNone = 0;
    bank->ButtonNumber.Set("12345678901234567890123456789");
    document.Banks.Append(bank);
    const fs::path shortened = Temp("check-shortened.zel"), locked = Temp("check-locked.zel"),
                   kept = Temp("check-kept.zel");
    ASSERT_EQ(SaveDocument(document, shortened, 4), ZelResult::Ok);
    // The same document is saved once unlocked and, with a password set, once locked.
    document.Product.Password.Set("bench");
    ASSERT_EQ(SaveDocument(document, locked, 4), ZelResult::Ok);

    // The expected lines show the board keeping digits only, at most 15 (speed dial 3's 23 digits
    // keep 555123456789012), nothing of --()--, the first four receive groups prefixed 07- from
    // system ID 7, and the PTT number's last four digits (55501420 keeps 1420).
    const std::vector<std::string> lines = {
        "speed dial 3: number (555)123-4567-8901-2345-67890 \xE2\x86\x92 the board holds "
        "555123456789012",
        "speed dial 4: number --()-- \xE2\x86\x92 the board holds nothing",
        "bank 1 (Yard): receive groups 0001;0002;0003;0004;0005;0006 \xE2\x86\x92 the board "
        "holds 07-0001;07-0002;07-0003;07-0004",
        "bank 1 (Yard): PTT number 55501420 \xE2\x86\x92 the board holds 1420",
        "bank 1 (Yard): button number 12345678901234567890123456789 \xE2\x86\x92 the board holds "
        "123456789012345",
    };
    const Outcome checked = Zeltool("check " + shortened.string());
    // check exits 1 when any value will change, and prints nothing but the listed lines.
    EXPECT_EQ(checked.status, 1) << checked.output;
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    EXPECT_EQ(checked.output, expected);

    Simulator simulator({});
    const Outcome programmed =
        Zeltool("program " + shortened.string() + " --port 2 --no-backup", simulator.Environment());
    EXPECT_EQ(programmed.status, 0) << programmed.output;
    // The warning quotes the document path and the first listed line, and must come before the
    // "Programming" line.
    const std::size_t warning =
        programmed.output.find("zeltool: warning: the board will not keep every value of " +
                               shortened.string() + " as it stands:\n  " + lines[0] + "\n");
    EXPECT_NE(warning, std::string::npos) << programmed.output;
    EXPECT_LT(warning, programmed.output.find("Programming " + shortened.string()))
        << "warned before writing";

    // check refuses a locked document with 77.
    EXPECT_EQ(Zeltool("check " + locked.string()).status, 77);
    const Outcome lockedRun =
        Zeltool("program " + locked.string() + " --port 2 --no-backup", simulator.Environment());
    EXPECT_EQ(lockedRun.status, 0) << lockedRun.output;
    // For a locked document the warning gives only a count, 5 here, one for each listed line.
    EXPECT_NE(lockedRun.output.find("the board will not keep 5 value(s) of " + locked.string()),
              std::string::npos)
        << lockedRun.output;
    // The PTT number must not appear, so no value of a locked document reaches the output.
    EXPECT_EQ(lockedRun.output.find("55501420"), std::string::npos) << "no value of a locked one";

    // With the password cleared and each value within what the board keeps, check must pass;
    // (555)123-4567 and 555-0100 still carry punctuation, so punctuation the board drops is not
    // listed.
    document.Product.Password.Set("");
    document.SpeedDial.Number[3].Set("(555)123-4567");
    document.SpeedDial.Number[4].Set("");
    document.Banks[0].ReceiveGroups.Set("0001;0002");
    document.Banks[0].PttNumber.Set("1420");
    document.Banks[0].ButtonNumber.Set("555-0100");
    ASSERT_EQ(SaveDocument(document, kept, 4), ZelResult::Ok);
    const Outcome clean = Zeltool("check " + kept.string());
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_EQ(clean.output, "The board keeps every value of " + kept.string() + " as it stands.\n");
}
