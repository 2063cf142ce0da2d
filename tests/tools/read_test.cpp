// zeltool read, detect and diff: what a board holds, and what differs.
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace zeltooltest;

// A board holding an image the builder made reads back into a document
// that builds the very same bytes.
TEST(ZeltoolRead, TheGoldenBoardReadsIntoADocumentThatBuildsItAgain) {
    // The board's memory is loaded from golden.bin, and kGivenRadio names the radio for the read.
    Simulator simulator({"--memory-in", DataFile("golden.bin")});
    const fs::path read = Temp("golden-read.zel"), image = Temp("golden-read.bin");
    fs::remove(read);
    const Outcome outcome =
        Zeltool("read --port 2 -o " + read.string() + kGivenRadio, simulator.Environment());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // The board's bytes carry no site names, so the read reports their absence in a note.
    EXPECT_NE(outcome.output.find("note (board): sites: the image holds no site names"),
              std::string::npos);
    ASSERT_EQ(Zeltool("image " + read.string() + " -o " + image.string()).status, 0);
    EXPECT_EQ(Bytes(image), Bytes(DataFile("golden.bin")));
    // port:2 as a diff operand reads the board on COM2; exit 0 means no differences.
    const Outcome same = Zeltool("diff " + read.string() + " port:2", simulator.Environment());
    EXPECT_EQ(same.status, 0) << same.output;
}

TEST(ZeltoolRead, ABoardOfGarbageIsRefusedUnlessForced) {
    Simulator simulator({"--memory-in", Filled("garbage.bin", 0x5A).string()});
    const fs::path document = Temp("garbage.zel"), raw = Temp("garbage-raw.bin");
    fs::remove(document);
    const Outcome refused =
        Zeltool("read --port 2 -o " + document.string(), simulator.Environment());
    // The refusal only summarises; the per-field listing appears only with --details.
    EXPECT_EQ(refused.status, 76) << refused.output;
    EXPECT_NE(refused.output.find("holds bytes that no document makes (--details lists them)"),
              std::string::npos);
    EXPECT_EQ(refused.output.find("header, busy channel detect"), std::string::npos);
    const Outcome detailed =
        Zeltool("read --port 2 --details -o " + document.string(), simulator.Environment());
    EXPECT_EQ(detailed.status, 76);
    // Each field no document makes is listed with its bytes, here the header field as 5A 5A.
    EXPECT_NE(detailed.output.find("header, busy channel detect: 5A 5A"), std::string::npos)
        << detailed.output;
    EXPECT_FALSE(fs::exists(document));
    // --force writes the document in spite of the bytes no document makes.
    const Outcome forced = Zeltool("read --port 2 --force -o " + document.string() + kGivenRadio,
                                   simulator.Environment());
    EXPECT_EQ(forced.status, 0) << forced.output;
    EXPECT_TRUE(fs::exists(document));
    // This read, to garbage-raw.bin, succeeds without --force and stores the board's 2256 bytes
    // unchanged.
    ASSERT_EQ(Zeltool("read --port 2 -o " + raw.string(), simulator.Environment()).status, 0);
    EXPECT_EQ(Bytes(raw), std::vector<char>(2256, 0x5A));
}

// detect says what the board on the bench holds, and resets nothing.
TEST(ZeltoolDetect, NamesAnErasedAConfiguredAndAGarbageBoard) {
    // Each case pairs simulator options with a piece of text detect must print; a new simulator is
    // started per case.
    const struct {
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {{}, "the option board holds an erased memory (every byte FF)"},
        {{"--memory-in", DataFile("golden.bin")},
         "the option board holds a configuration: 3 site(s), 6 bank(s), checksum good\n  "
         "product: the image names none; it holds only that the model number does not begin "
         "with P"},
        {{"--memory-in", Filled("detect-garbage.bin", 0x5A).string()},
         "the option board holds bytes that no document makes: "},
    };
    for (const auto& c : cases) {
        Simulator simulator(c.options);
        const Outcome outcome = Zeltool("detect --port 2", simulator.Environment());
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        // Without --esn the simulator answers SIM0000001.
        EXPECT_NE(outcome.output.find("Radio ESN SIM0000001 on COM2: "), std::string::npos);
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
        // The word "reset" must not appear anywhere in detect's output.
        EXPECT_EQ(outcome.output.find("reset"), std::string::npos) << "nothing is reset";
    }
}

TEST(ZeltoolDiff, NamesEachDifferenceAndExitsOneWhenTheyDiffer) {
    const fs::path json = Temp("diff.json"), changed = Temp("diff-changed.zel");
    // Exporting, changing one frequency in the JSON text and importing gives a document that
    // differs from the demo in one receive frequency.
    ASSERT_EQ(Zeltool("export " + kDemo + " -o " + json.string()).status, 0);
    std::ifstream in(json);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    const std::string from = "\"receiveFrequency\": \"451.0625\"";
    ASSERT_NE(text.find(from), std::string::npos) << text;
    // Only the first occurrence is replaced, so exactly one value changes.
    text.replace(text.find(from), from.size(), "\"receiveFrequency\": \"451.075\"");
    // trunc replaces the file's contents with the edited text.
    std::ofstream(json, std::ios::trunc) << text;
    fs::remove(changed);
    ASSERT_EQ(Zeltool("import " + json.string() + " -o " + changed.string()).status, 0);

    const Outcome documents = Zeltool("diff " + kDemo + " " + changed.string());
    EXPECT_EQ(documents.status, 1) << documents.output;
    // The arrow is UTF-8 →, with the first operand's value on its left.
    EXPECT_NE(documents.output.find(": receive 451.0625 \xE2\x86\x92 451.075"), std::string::npos)
        << documents.output;
    EXPECT_EQ(Zeltool("diff " + kDemo + " " + kDemo).status, 0);

    // Against a board: the board's sites are named after the document's.
    const fs::path image = Temp("diff-demo.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    Simulator simulator({"--memory-in", image.string()});
    // Against the board holding the demo image the direction flips: 451.075 on the document's
    // side, 451.0625 read from the board.
    const Outcome board = Zeltool("diff " + changed.string() + " port:2", simulator.Environment());
    EXPECT_EQ(board.status, 1) << board.output;
    EXPECT_NE(board.output.find(": receive 451.075 \xE2\x86\x92 451.0625"), std::string::npos)
        << board.output;
    // An image file can be an operand too, and it matches the document it was built from.
    EXPECT_EQ(Zeltool("diff " + kDemo + " " + image.string()).status, 0);
    // A file that is neither a document nor an image gives 66.
    EXPECT_EQ(Zeltool("diff " + kDemo + " /etc/hostname").status, 66);
}

// A board read back names the radio of the run that wrote its bytes; while
// that run's document still makes them, its site names and password come
// back too, so the read is the document again.
TEST(ZeltoolRead, ALoggedBoardNamesTheRadioItWasProgrammedFor) {
    const fs::path site = Temp("origin-site.zel"), unit = Temp("origin-unit7.zel"),
                   renamed = Temp("origin-unit7-renamed.zel"), backup = Temp("origin-backup.bin"),
                   decoded = Temp("origin-decoded.zel");
    // A copy is programmed so that it can be removed later without touching the demo.
    fs::copy_file(kDemo, site, fs::copy_options::overwrite_existing);
    for (const fs::path& made : {unit, renamed, decoded})
        fs::remove(made);
    Simulator simulator({"--esn", "ORIGIN0007"});
    // This run is the one the log records; detect and read then name the radio from it, with the
    // document's path.
    ASSERT_EQ(Zeltool("program " + site.string() + " --port 2 --no-backup", simulator.Environment())
                  .status,
              0);

    const Outcome detected = Zeltool("detect --port 2", simulator.Environment());
    EXPECT_NE(detected.output.find("product: KX720 / TQR41VBL2XC7PD (programmed from " +
                                   site.string() + " on "),
              std::string::npos)
        << detected.output;
    EXPECT_NE(detected.output.find(", COM2)"), std::string::npos) << detected.output;

    const Outcome read = Zeltool("read --port 2 -o " + unit.string(), simulator.Environment());
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_NE(read.output.find("note (board): product: KX720 / TQR41VBL2XC7PD, as the "
                               "programming log says: programmed from " +
                               site.string()),
              std::string::npos)
        << read.output;
    // What differs is only what the image keeps in part (the dial strings'
    // punctuation), never the radio, a site or the password.
    const Outcome compared = Zeltool("diff " + unit.string() + " " + site.string());
    // "roduct" and "assword" match both the capitalised and the lowercase spelling.
    EXPECT_EQ(compared.output.find("roduct"), std::string::npos) << compared.output;
    EXPECT_EQ(compared.output.find("site"), std::string::npos) << compared.output;
    EXPECT_EQ(compared.output.find("assword"), std::string::npos) << compared.output;
    // The board keeps dial digits only, so 555-0100 reads back as 5550100.
    EXPECT_NE(compared.output.find("speed dial 0: number 5550100 \xE2\x86\x92 555-0100"),
              std::string::npos)
        << compared.output;

    // The document changed since: the radio still comes from the log, the
    // sites are named anew.
    ASSERT_EQ(Zeltool("read --port 2 -o " + backup.string(), simulator.Environment()).status, 0);
    // With the document gone, the read still takes the radio from the log, but the site names no
    // longer come back.
    fs::remove(site);
    const Outcome later = Zeltool("read --port 2 -o " + renamed.string(), simulator.Environment());
    ASSERT_EQ(later.status, 0) << later.output;
    EXPECT_NE(later.output.find("note (board): sites: the image holds no site names"),
              std::string::npos)
        << later.output;
    EXPECT_NE(Zeltool("show " + renamed.string()).output.find("Product: KX720 / TQR41VBL2XC7PD"),
              std::string::npos);

    // A file of the board's bytes is known by them alone.
    const Outcome file = Zeltool("decode " + backup.string() + " -o " + decoded.string());
    EXPECT_EQ(file.status, 0) << file.output;
    EXPECT_NE(Zeltool("show " + decoded.string()).output.find("Product: KX720 / TQR41VBL2XC7PD"),
              std::string::npos);
}

// A board the log does not know is never given a radio silently: without
// --product and --model nothing is written, and a named radio must be one
// of the model table.
TEST(ZeltoolRead, AnUnloggedBoardNeedsItsRadioNamed) {
    Simulator simulator({"--esn", "UNLOGGED01", "--memory-in", DataFile("golden.bin")});
    const fs::path document = Temp("unlogged.zel");
    fs::remove(document);
    // A shop's model list with a radio whose model number begins with P.
    const fs::path config = Temp("unlogged-config");
    fs::create_directories(config / "quarvelin");
    // A one-line model table: radio KP900 with model number PQX41.
    std::ofstream(config / "quarvelin" / "tarvo-models.txt") << "KP900,PQX41\n";
    // The leading space is needed because this is appended to the simulator's environment string.
    const std::string shop = " XDG_CONFIG_HOME=" + config.string();
    // Each refusal must exit 65 and leave no document behind.
    const struct {
        std::string options;
        const char* says;
    } refusals[] = {
        {" --product KP900 --model PQX41",
         "KP900 / PQX41: the option board is of a radio whose model number does not begin with "
         "P; nothing was written"},
        {"", "The option board does not name its radio (it holds only whether the model number "
             "begins with P), and the programming log has no run that wrote these bytes to the "
             "board UNLOGGED01; give the radio with --product NAME --model NUMBER; nothing was "
             "written"},
        {" --product KX999 --model NOSUCHMODEL",
         "KX999 / NOSUCHMODEL: no radio of the model table; nothing was written"},
    };
    for (const auto& refusal : refusals) {
        const Outcome refused = Zeltool("read --port 2 -o " + document.string() + refusal.options,
                                        simulator.Environment() + shop);
        EXPECT_EQ(refused.status, 65) << refused.output;
        EXPECT_NE(refused.output.find(refusal.says), std::string::npos) << refused.output;
        EXPECT_FALSE(fs::exists(document));
    }
    // --product without --model is a usage error, 64.
    EXPECT_EQ(Zeltool("read --port 2 -o " + document.string() + " --product KX720",
                      simulator.Environment())
                  .status,
              64)
        << "--product needs --model";
    // With kGivenRadio the read succeeds and its note says the radio was given rather than found
    // in the log.
    const Outcome given =
        Zeltool("read --port 2 -o " + document.string() + kGivenRadio, simulator.Environment());
    EXPECT_EQ(given.status, 0) << given.output;
    EXPECT_NE(given.output.find("note (board): product: KX720 / TQR41VBL2XC7PD, as given"),
              std::string::npos)
        << given.output;
}
