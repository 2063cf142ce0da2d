// What every verb shares: usage, bad input paths, outputs, the password gate
// and the version.
#include "document/zelfile.h"
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zeltooltest;

// An unknown verb and a verb missing its argument both exit with 64; a file that is not a document
// exits with 66 and the message says it cannot be opened.
TEST(Zeltool, UsageAndUnreadableFiles) {
    EXPECT_EQ(Zeltool("frobnicate").status, 64);
    EXPECT_EQ(Zeltool("program").status, 64);
    const auto junk = Temp("junk.zel");
    std::ofstream(junk) << "not a document at all";
    const Outcome outcome = Zeltool("show " + junk.string());
    EXPECT_EQ(outcome.status, 66);
    EXPECT_NE(outcome.output.find("Unable to open file"), std::string::npos);
}

// Every verb that reads a file answers each kind of bad path with a message
// and its documented status: never an abort, never a wait.
TEST(ZeltoolBadInput, EveryVerbAnswersEveryKindOfBadPath) {
    const fs::path folder = Temp("bad-paths");
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A FIFO with no writer would block a plain open for reading, and /dev/zero never ends, so
    // these kinds catch any verb that reads a path without first checking that it is a regular
    // file.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::ofstream(folder / "empty");
    std::ofstream(folder / "garbage") << "this is neither a document nor JSON";
    std::ofstream(folder / "unreadable") << "{}";
    // Mode 0 makes the file unreadable to everyone but root, which is why the unreadable kind is
    // added only for other users.
    chmod((folder / "unreadable").c_str(), 0);
    struct Kind {
        std::string name;
        std::string path;
    };
    std::vector<Kind> kinds = {{"missing", (folder / "missing.zel").string()},
                               {"directory", folder.string()},
                               {"FIFO", (folder / "fifo").string()},
                               {"device", "/dev/zero"}, // read, never written
                               {"empty", (folder / "empty").string()},
                               {"garbage", (folder / "garbage").string()}};
    if (geteuid() != 0)
        kinds.push_back({"unreadable", (folder / "unreadable").string()});
    const std::string out = (folder / "out").string();
    const std::vector<std::string> verbs = {"show X",
                                            "export X",
                                            "image X",
                                            "report X -o " + out + ".html",
                                            "program X",
                                            "verify X",
                                            "diff X " + kDemo,
                                            "diff " + kDemo + " X",
                                            "import X -o " + out + ".zel"};
    for (const auto& verb : verbs)
        for (const auto& kind : kinds) {
            std::string command = verb;
            // The first X in the verb is replaced by the bad path; the two diff verbs put the bad
            // path on each side.
            command.replace(command.find('X'), 1, kind.path);
            // The run itself must end: a hang shows as timeout's 124.
            const Outcome outcome = Zeltool(command, "TARVO_COM1=sim timeout 20");
            // Only import reads JSON, so only for import are an empty or garbled file a data fault
            // (65); every other verb, and import for the other kinds, must give 66.
            const bool json = verb.starts_with("import");
            const bool jsonText = kind.name == "empty" || kind.name == "garbage";
            EXPECT_EQ(outcome.status, json && jsonText ? 65 : 66)
                << command << " (" << kind.name << ")\n"
                << outcome.output;
            // Every message begins with the program's name, so this also proves that a message was
            // printed.
            EXPECT_NE(outcome.output.find("zeltool: "), std::string::npos) << command;
        }
    // Two kinds are also checked for their exact wording: the missing file and the FIFO.
    const Outcome missing = Zeltool("show " + (folder / "missing.zel").string());
    EXPECT_NE(missing.output.find("missing.zel: no such file"), std::string::npos)
        << missing.output;
    const Outcome fifo = Zeltool("show " + (folder / "fifo").string());
    EXPECT_NE(fifo.output.find("not a regular file"), std::string::npos) << fifo.output;
}

TEST(ZeltoolOutput, StandardOutputLinksAndTheInputItself) {
    const fs::path folder = Temp("outputs");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path image = folder / "demo.bin";
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    // "-" is standard output.
    const fs::path piped = folder / "piped.bin";
    // The command's own redirections send the image to piped and errors to a file; exit $? passes
    // zeltool's status on, because the redirections that Zeltool adds then apply to exit.
    const Outcome toOutput = Zeltool("image " + kDemo + " -o - >" + piped.string() + " 2>" +
                                     (folder / "errors").string() + "; exit $?");
    ASSERT_EQ(toOutput.status, 0) << toOutput.output;
    EXPECT_EQ(Bytes(piped), Bytes(image));
    // The path is relative to the test's working directory: writing to "-" must never create a
    // file of that name.
    EXPECT_FALSE(fs::exists("-"));
    // A link is written through and stays a link.
    fs::create_symlink("target.bin", folder / "link.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + (folder / "link.bin").string()).status, 0);
    EXPECT_TRUE(fs::is_symlink(folder / "link.bin"));
    EXPECT_EQ(Bytes(folder / "target.bin"), Bytes(image));
    // new does not replace a file unless told to.
    const fs::path document = folder / "new.zel";
    ASSERT_EQ(Zeltool("new " + document.string()).status, 0);
    // The document is overwritten with text that is not a document, so the check below proves that
    // new left it untouched.
    std::ofstream(document, std::ios::trunc) << "keep me";
    const Outcome again = Zeltool("new " + document.string());
    EXPECT_EQ(again.status, 73);
    EXPECT_NE(again.output.find("exists already; --force replaces it"), std::string::npos);
    EXPECT_EQ(Text(document), "keep me");
    // --force replaces it with a fresh document, whose bytes are kept below.
    EXPECT_EQ(Zeltool("new --force " + document.string()).status, 0);
    // An output that is the input is refused, and the input stays.
    const auto before = Bytes(document);
    // Each verb gets the same path as input and output and must refuse with 64 without writing.
    for (const std::string& command :
         {"image " + document.string() + " -o " + document.string(),
          "export " + document.string() + " -o " + document.string(),
          "report " + document.string() + " -o " + document.string()}) {
        const Outcome same = Zeltool(command);
        EXPECT_EQ(same.status, 64) << command;
        EXPECT_NE(same.output.find("is the input file itself"), std::string::npos) << command;
    }
    EXPECT_EQ(Bytes(document), before);
    if (geteuid() != 0)
        return; // a device node takes root to make
    // Makes a character device node from makedev(1, 3); the image must be written into it, not
    // replace it with a file.
    ASSERT_EQ(mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_EQ(Zeltool("image " + kDemo + " -o " + (folder / "null").string()).status, 0);
    EXPECT_TRUE(fs::is_character_file(folder / "null")) << "written, not replaced";
}

// The document password locks every command that shows the settings;
// building and programming stay open, as in the program.
TEST(ZeltoolPassword, CommandsThatShowSettingsNeedThePassword) {
    // Site names are settings, so the site name shows whether settings leak: no output without the
    // right password may contain its first letters.
    TBoardData document;
    document.Product.Password.Set("s\xE9"
                                  "cret");
    auto site = std::make_unique<TRfSite>();
    site->SetName("Caf\xE9");
    document.Sites.Append(site);
    const fs::path path = Temp("locked.zel");
    ASSERT_EQ(SaveDocument(document, path, 4), ZelResult::Ok);
    const std::string file = path.string();
    const std::string html = Temp("locked.html").string();
    // Each verb that shows settings runs three ways: without a password and with a wrong one, both
    // refused with 77, then with the right one.
    for (const std::string& command :
         {"show " + file, "export " + file, "report " + file + " -o " + html,
          "diff " + file + " " + kDemo}) {
        const Outcome none = Zeltool(command);
        EXPECT_EQ(none.status, 77) << command << "\n" << none.output;
        EXPECT_NE(none.output.find("is password protected; give its password with --password"),
                  std::string::npos)
            << none.output;
        EXPECT_EQ(none.output.find("Caf"), std::string::npos) << command;
        const Outcome wrong = Zeltool(command + " --password secret");
        EXPECT_EQ(wrong.status, 77) << command;
        EXPECT_NE(wrong.output.find("Incorrect password"), std::string::npos);
        const Outcome right = Zeltool(command + " --password s\xC3\xA9"
                                                "cret");
        // With the right password the run may still end nonzero, as diff does when documents
        // differ, so only the gate's 77 is ruled out.
        EXPECT_NE(right.status, 77) << command << "\n" << right.output;
    }
    const Outcome shown = Zeltool("show " + file +
                                  " --password s\xC3\xA9"
                                  "cret");
    EXPECT_NE(shown.output.find("Caf\xC3\xA9 (0 channels)"), std::string::npos)
        << "texts reach the terminal as UTF-8\n"
        << shown.output;
    EXPECT_EQ(Zeltool("image " + file + " -o " + Temp("locked.bin").string()).status, 0);
}

// Each program tells its version, and zel its usage without opening a window
// (no display is needed for either).
TEST(Programs, VersionAndUsageOnTheTerminal) {
    for (const std::string program : {"zel", "zeltool", "tarvo-sim"}) {
        const fs::path out = Temp(program + "-version.txt");
        // DISPLAY and QT_QPA_PLATFORM are removed so that any attempt to open a window would fail,
        // and standard input comes from kNoInput so nothing waits on a terminal.
        const int raw =
            std::system(("env -u DISPLAY -u QT_QPA_PLATFORM " + ProgramBesideThisOne(program) +
                         " --version >" + out.string() + " 2>&1 <" + kNoInput)
                            .c_str());
        // std::system returns a wait status, so the exit code is read through WIFEXITED and
        // WEXITSTATUS.
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << program;
        // rfind with position 0 checks that the output starts with the program name and version.
        EXPECT_EQ(Text(out).rfind(program + " 1.0.0", 0), 0u) << Text(out);
    }
    const fs::path usage = Temp("zel-help.txt");
    const int raw =
        std::system(("env -u DISPLAY -u QT_QPA_PLATFORM " + ProgramBesideThisOne("zel") +
                     " --help >" + usage.string() + " 2>&1 <" + kNoInput)
                        .c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    EXPECT_EQ(Text(usage).rfind("Usage: zel [FILE.zel]", 0), 0u) << Text(usage);
}

// A verb whose output cannot be written (a full disk, a closed standard
// output) never reports success.
TEST(ZeltoolOutput, OutputThatCannotBeWrittenIsNeverSuccess) {
    const fs::path data = FreshDataFolder("full-data");
    const std::string environment = "XDG_DATA_HOME=" + data.string() + " TARVO_COM1=sim";
    // Programming the demo once puts an entry in the log under the fresh data folder, so the log
    // verbs have something to write.
    ASSERT_EQ(Zeltool("program " + kDemo + " --port 1", environment).status, 0);
    const fs::path errors = Temp("full-errors.txt");
    const std::vector<std::string> verbs = {
        "show " + kDemo, "image " + kDemo,  "diff " + kDemo + " " + kDemo, "log", "log --csv",
        "ports",         "export " + kDemo, "report " + kDemo + " -o -"};
    for (const std::string& verb : verbs) {
        // /dev/full fails every write with ENOSPC, and >&- closes standard output so writes fail
        // with EBADF; both must give status 73 and a message naming that reason.
        for (const auto& [redirect, reason] : {std::pair{">/dev/full", "No space left on device"},
                                               std::pair{">&-", "Bad file descriptor"}}) {
            // The redirections that Zeltool adds apply to `exit`, not to zeltool.
            const Outcome outcome =
                Zeltool(verb + " " + redirect + " 2>" + errors.string() + "; exit $?", environment);
            EXPECT_EQ(outcome.status, 73) << verb << " " << redirect << "\n" << Text(errors);
            EXPECT_NE(Text(errors).find(std::string("cannot write standard output: ") + reason),
                      std::string::npos)
                << verb << " " << redirect << "\n"
                << Text(errors);
        }
    }
}

// Every verb that writes a document refuses to replace one unasked, as new
// does; --force replaces it.
TEST(ZeltoolOutput, NoVerbReplacesADocumentUnasked) {
    const fs::path folder = Temp("kept-documents");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path json = folder / "demo.json", csv = folder / "demo.csv",
                   image = folder / "demo.bin", kept = folder / "kept.zel";
    ASSERT_EQ(Zeltool("export " + kDemo + " -o " + json.string()).status, 0);
    ASSERT_EQ(Zeltool("export " + kDemo + " --csv -o " + csv.string()).status, 0);
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    const std::string environment = "TARVO_COM1=sim:esn=KEPT000001";
    for (const std::string& verb :
         {"read --port 1 -o " + kept.string() + kGivenRadio,
          "decode " + image.string() + " -o " + kept.string() + kGivenRadio,
          "import " + json.string() + " -o " + kept.string(),
          "import " + csv.string() + " --csv -o " + kept.string(), "new " + kept.string()}) {
        // The kept file is rewritten before each verb, so every refusal is checked against the
        // same content.
        std::ofstream(kept, std::ios::trunc) << "a locked document with its site names";
        const Outcome refused = Zeltool(verb, environment);
        EXPECT_EQ(refused.status, 73) << verb << "\n" << refused.output;
        EXPECT_NE(refused.output.find(kept.string() + " exists already; --force replaces it"),
                  std::string::npos)
            << verb << "\n"
            << refused.output;
        EXPECT_EQ(Text(kept), "a locked document with its site names") << verb;
        // With --force the same verb succeeds and leaves a file that LoadDocument accepts.
        const Outcome forced = Zeltool(verb + " --force", environment);
        EXPECT_EQ(forced.status, 0) << verb << "\n" << forced.output;
        std::unique_ptr<TBoardData> document;
        EXPECT_EQ(LoadDocument(kept, document), ZelResult::Ok) << verb << ": a document now";
    }
}

// The password locks every output that shows a locked document's settings:
// the annotated image, the fields a board differs in, the sheet of a
// programmed board. Writing the image and programming stay open, and so
// does whether the board holds the document.
TEST(ZeltoolPassword, EveryOutputOfTheSettingsPassesTheGate) {
    std::unique_ptr<TBoardData> demo;
    ASSERT_EQ(LoadDocument(kDemo, demo), ZelResult::Ok);
    demo->Product.Password.Set("lock");
    const fs::path locked = Temp("locked-demo.zel"), sheet = Temp("locked-sheet.html");
    ASSERT_EQ(SaveDocument(*demo, locked, 7), ZelResult::Ok);
    const std::string file = locked.string();

    // Without -o, image prints an annotated dump that shows the settings, so it needs the
    // password; no dump line at offset 0000 may appear.
    const Outcome dump = Zeltool("image " + file);
    EXPECT_EQ(dump.status, 77) << dump.output;
    EXPECT_EQ(dump.output.find("0000 "), std::string::npos) << "no byte of it";
    EXPECT_EQ(Zeltool("image " + file + " --password lock").status, 0);
    // Writing the raw image to a file needs no password.
    EXPECT_EQ(Zeltool("image " + file + " -o " + Temp("locked.bin").string()).status, 0);

    // A board holding another document: whether it differs is told, what
    // differs only with the password.
    Simulator other({"--memory-in", DataFile("golden.bin")});
    // verify reports 75 for a differing board; without the password it says that bytes differ but
    // lists no addresses.
    const Outcome blind = Zeltool("verify " + file + " --port 2", other.Environment());
    EXPECT_EQ(blind.status, 75) << blind.output;
    EXPECT_NE(blind.output.find("byte(s) of the board differ"), std::string::npos);
    EXPECT_NE(blind.output.find("--password lists the fields"), std::string::npos);
    EXPECT_EQ(blind.output.find("address "), std::string::npos) << blind.output;
    const Outcome seen =
        Zeltool("verify " + file + " --port 2 --password lock", other.Environment());
    EXPECT_EQ(seen.status, 75);
    EXPECT_NE(seen.output.find("address "), std::string::npos) << seen.output;
    // A wrong password is refused with 77 even though the board also differs.
    EXPECT_EQ(Zeltool("verify " + file + " --port 2 --password wrong", other.Environment()).status,
              77);

    // The sheet needs the password before the board is touched.
    fs::remove(sheet);
    Simulator board({"--esn", "LOCKED0001"});
    const Outcome refused =
        Zeltool("program " + file + " --port 2 --sheet " + sheet.string(), board.Environment());
    EXPECT_EQ(refused.status, 77) << refused.output;
    EXPECT_FALSE(fs::exists(sheet));
    EXPECT_EQ(refused.output.find("Radio ESN"), std::string::npos) << "nothing was written";
    const Outcome programmed = Zeltool("program " + file + " --port 2 --verify --sheet " +
                                           sheet.string() + " --password lock",
                                       board.Environment());
    EXPECT_EQ(programmed.status, 0) << programmed.output;
    EXPECT_TRUE(fs::exists(sheet));
    // Programming without a sheet needs no password.
    EXPECT_EQ(Zeltool("program " + file + " --port 2", board.Environment()).status, 0);
}

// What is printed for a person shows control characters as escapes: a name
// neither retitles nor clears the terminal, nor fakes lines; JSON keeps
// them as they are.
TEST(ZeltoolTerminal, ControlCharactersAreShownNeverSent) {
    const fs::path json = Temp("controls.json"), document = Temp("controls.zel");
    // The first name holds escape sequences, the second a newline that could fake a line of
    // output, and the bank name has code point 0x81.
    std::ofstream(json)
        << R"({"sites":[{"name":"\u001b]0;pwned\u0007\u001b[2J"},{"name":"A\nsite B: x"}],)"
        << R"("banks":[{"name":"\u0081bank","site":1}]})";
    fs::remove(document);
    ASSERT_EQ(Zeltool("import " + json.string() + " -o " + document.string()).status, 0);
    const Outcome shown = Zeltool("show " + document.string());
    ASSERT_EQ(shown.status, 0) << shown.output;
    // No raw ESC or BEL reaches the output; each is shown as a \x escape, and a newline as \n.
    EXPECT_EQ(shown.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.output.find('\x07'), std::string::npos);
    EXPECT_NE(shown.output.find("\\x1b]0;pwned\\x07\\x1b[2J (0 channels)"), std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("A\\nsite B: x (0 channels)"), std::string::npos);
    EXPECT_NE(shown.output.find("\\x81bank"), std::string::npos);
    const Outcome diff = Zeltool("diff " + kDemo + " " + document.string());
    // diff exits with 1 because the documents differ.
    EXPECT_EQ(diff.status, 1);
    EXPECT_EQ(diff.output.find('\x1b'), std::string::npos);
    EXPECT_NE(diff.output.find("A\\nsite B: x"), std::string::npos) << diff.output;
    EXPECT_NE(Zeltool("export " + document.string()).output.find(R"(A\nsite B: x)"),
              std::string::npos)
        << "JSON escapes it its own way";

    // What a board sends is shown the same way, and kept in the log.
    const fs::path data = FreshDataFolder("controls-data");
    // The simulated board reports an ESN that holds escape sequences; single quotes keep the shell
    // from acting on it.
    const std::string environment =
        "XDG_DATA_HOME=" + data.string() + " TARVO_COM1='sim:esn=\x1b[2J\x1b]0;x'";
    const Outcome detected = Zeltool("detect --port 1", environment);
    EXPECT_EQ(detected.status, 0) << detected.output;
    EXPECT_NE(detected.output.find("Radio ESN \\x1b[2J\\x1b]0;x"), std::string::npos)
        << detected.output;
    EXPECT_EQ(detected.output.find('\x1b'), std::string::npos);
    // Programming records the board under the fresh data folder, so log lists its ESN afterwards.
    ASSERT_EQ(Zeltool("program " + kDemo + " --port 1", environment).status, 0);
    const Outcome listed = Zeltool("log", environment);
    EXPECT_NE(listed.output.find("\\x1b[2J\\x1b]0;x"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find('\x1b'), std::string::npos);
}
