// zeltool export and import: the document as JSON, its channels as CSV.
#include "document/zelfile.h"
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zeltooltest;

// Export and import together must lose nothing that the image uses: the demo and its round-tripped
// copy have to build byte-identical images of the expected size.
TEST(Zeltool, JsonRoundTripBuildsTheSameImage) {
    const auto json = Temp("demo.json"), again = Temp("again.zel");
    const auto first = Temp("first.bin"), second = Temp("second.bin");
    ASSERT_EQ(Zeltool("export " + kDemo + " -o " + json.string()).status, 0);
    // import refuses to replace an existing document without --force, so a file left by an earlier
    // run is removed first.
    fs::remove(again);
    ASSERT_EQ(Zeltool("import " + json.string() + " -o " + again.string()).status, 0);
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + first.string()).status, 0);
    ASSERT_EQ(Zeltool("image " + again.string() + " -o " + second.string()).status, 0);
    EXPECT_EQ(Bytes(first), Bytes(second));
    EXPECT_EQ(Bytes(first).size(), 2256u);
}

// Each case pairs bad JSON with text that must appear in the message; a refused import ends with
// status 65 and leaves no output file.
TEST(Zeltool, InvalidJsonIsRefusedNamingThePathAndWritesNothing) {
    // Among the cases, 4294967297 is 2^32+1. Wrapped to 32 bits it would become 1, a valid index
    // into the two sites, so only a range check can refuse it.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"banks":[{"site":0}]})", "/banks/0/site"},
        {R"({"general":{"verifyESN":true}})", "/general/verifyESN: is not a field here"},
        {R"({"banks": [)", "not valid JSON"},
        // Numbers beyond a field's type are refused, not wrapped.
        {R"({"speedDial":[{"route":4294967299}]})", "/speedDial/0/route"},
        {R"({"speedDial":[{"route":-4294967295}]})", "/speedDial/0/route"},
        {R"({"sites":[{"name":"A"},{"name":"B"}],"banks":[{"site":4294967297}]})", "/banks/0/site"},
        {R"({"sites":[{"name":"A"}],"banks":[{"site":18446744073709551615}]})", "/banks/0/site"},
        // A key given twice is refused wherever it stands.
        {R"({"sites":[{"name":"A"},{"name":"B","name":"C"}]})",
         "/sites/1/name: is given more than once"},
        {R"({"banks":[],"banks":[]})", "/banks: is given more than once"},
        // A character that no byte of the document stands for.
        {R"({"sites":[{"name":"Hafen \u0436"}]})", "/sites/0/name: character 7"},
        {"{\"banks\":[{\"name\":\"\xD0\xB6\"}]}", "/banks/0/name: character 1"},
    };
    for (const auto& c : cases) {
        const auto input = Temp("bad.json"), output = Temp("bad.zel");
        std::ofstream(input) << c.json;
        // Removing the output first means the exists check below proves that this import wrote
        // nothing.
        fs::remove(output);
        const Outcome outcome = Zeltool("import " + input.string() + " -o " + output.string());
        EXPECT_EQ(outcome.status, 65) << c.json;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        EXPECT_FALSE(fs::exists(output)) << c.json;
    }
}

// Names of any bytes go out as UTF-8 JSON and come back as the same bytes.
TEST(ZeltoolJson, EveryByteOfTheNamesRoundTrips) {
    TBoardData document;
    // Site s gets bytes 1 + (s*20+i) % 255. Over 13 sites s*20+i runs from 0 to 259, so the names
    // cover every byte from 1 to 255 and zero never appears; for example s=12, i=19 gives 5.
    for (int s = 0; s < 13; ++s) {
        auto site = std::make_unique<TRfSite>();
        std::string name;
        for (int i = 0; i < 20; ++i)
            name += static_cast<char>(1 + (s * 20 + i) % 255);
        site->SetName(name);
        document.Sites.Append(site);
    }
    auto bank = std::make_unique<TBankData>();
    bank->Name.Set("\x80\x81\x8D\x8F\x90\x9D\x9F\xFF");
    bank->Site = &document.Sites[0];
    document.Banks.Append(bank);
    // The password makes export require --password, which is given below.
    document.Product.Password.Set("\xE9\x80\x01");
    const fs::path path = Temp("bytes.zel"), json = Temp("bytes.json"), again = Temp("bytes2.zel");
    // The document is saved through the library, so making the input does not depend on zeltool.
    ASSERT_EQ(SaveDocument(document, path, 4), ZelResult::Ok);
    const Outcome exported = Zeltool("export " + path.string() +
                                     " --password \xC3\xA9\xE2\x82\xAC\x01 -o " + json.string());
    ASSERT_EQ(exported.status, 0) << exported.output;
    fs::remove(again);
    ASSERT_EQ(Zeltool("import " + json.string() + " -o " + again.string()).status, 0);
    // Names and password are compared as stored bytes, so any byte changed on the way out or back
    // fails the test.
    std::unique_ptr<TBoardData> back;
    ASSERT_EQ(LoadDocument(again, back), ZelResult::Ok);
    for (int s = 0; s < 13; ++s)
        EXPECT_EQ(back->Sites[s].Name.View(), document.Sites[s].Name.View()) << s;
    EXPECT_EQ(back->Banks[0].Name.View(), document.Banks[0].Name.View());
    EXPECT_EQ(back->Product.Password.View(), document.Product.Password.View());
}

// The channels exported as CSV, edited by another program's CSV writer (all
// fields quoted, LF line ends), merge back into the document; a fault is
// named by row and column and nothing is written.
TEST(ZeltoolCsv, ChannelsEditedByAnotherCsvWriterImportBack) {
    // The Python script reads with utf-8-sig, so a byte order mark at the start is accepted. It
    // edits row 1 at column index 3, appends two channels for a new site and, when given a third
    // argument, puts it in row 2 at column index 1. It writes every field quoted, with LF line
    // ends.
    const fs::path csv = Temp("channels.csv"), edited = Temp("edited.csv");
    const fs::path merged = Temp("merged.zel"), script = Temp("edit-channels.py");
    fs::remove(merged);
    ASSERT_EQ(Zeltool("export " + kDemo + " --csv -o " + csv.string()).status, 0);
    std::ofstream(script) << R"(import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
rows[1][3] = "456.025"
rows.append(["Nordkapp \u00d8", "440.5", "71.9", "445.5", "None", "25", "yes"])
rows.append(["Nordkapp \u00d8", "440.75", "", "445.75", "", "20 kHz", ""])
if len(sys.argv) > 3:
    rows[2][1] = sys.argv[3]
with open(sys.argv[2], "w", newline="", encoding="utf-8") as f:
    csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator="\n").writerows(rows)
)";
    // With an empty extra, the script gets only two arguments and leaves every cell valid.
    const auto edit = [&](const std::string& extra) {
        return std::system(("python3 " + script.string() + " " + csv.string() + " " +
                            edited.string() + " " + extra)
                               .c_str());
    };
    ASSERT_EQ(edit(""), 0);
    // --into merges the CSV's channels into the demo document and writes the result to merged.
    const Outcome imported =
        Zeltool("import " + edited.string() + " --csv --into " + kDemo + " -o " + merged.string());
    ASSERT_EQ(imported.status, 0) << imported.output;
    const std::string back = Zeltool("export " + merged.string() + " --csv").output;
    // Expected rows after the merge: the row with the edited cell, both appended channels (the
    // empty last field reads back as no) and an untouched row.
    for (const char* row : {"Harbour,451.0125,None,456.025,67.0,12.5 kHz,no",
                            "Nordkapp \xC3\x98,440.5,71.9,445.5,None,25 kHz,yes",
                            "Nordkapp \xC3\x98,440.75,,445.75,,20 kHz,no",
                            "Depot,460.125,None,465.125,None,12.5 kHz,no"})
        EXPECT_NE(back.find(row), std::string::npos) << row << "\n" << back;

    // merged is removed first so the refused import can be shown to write nothing.
    fs::remove(merged);
    // The bad value lands in the script's row index 2 at column index 1. The message calls that
    // row 3, column B: rows are counted from one and columns are given as letters.
    ASSERT_EQ(edit("451.0375.5"), 0);
    const Outcome refused =
        Zeltool("import " + edited.string() + " --csv --into " + kDemo + " -o " + merged.string());
    EXPECT_EQ(refused.status, 65) << refused.output;
    EXPECT_NE(refused.output.find("row 3, column B (Receive (MHz)): \"451.0375.5\" is not a "
                                  "frequency"),
              std::string::npos)
        << refused.output;
    EXPECT_FALSE(fs::exists(merged));
}

// Values a document holds though the editors would refuse them are kept,
// each with a note naming it, as read tells of a board's: every document
// that loads exports and imports back to the same document.
TEST(ZeltoolJson, WhatTheEditorsWouldRefuseIsImportedWithANote) {
    // Each case holds a value the editors would refuse. Import still succeeds with status 0,
    // writes the document and prints a note naming the value's JSON path.
    const struct {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({"banks":[{"ptt":{"pagingCode":"40-1234"}}]})", "/banks/0/ptt/pagingCode"},
        {R"({"sites":[{"name":"A","channels":[{"receiveFrequency":"1200","transmitFrequency":"450"}]}]})",
         "/sites/0/channels/0/receiveFrequency"},
        {R"({"speedDial":[{"route":5}]})", "/speedDial/0/route"},
        {R"({"product":{"productName":"KX720","modelNumber":"NOPE"}})", "/product"},
        {R"({"sites":[{"name":"x","channels":[{"receiveFrequency":"450","transmitFrequency":"450","transmitCtcss":"68.0"}]}]})",
         "/sites/0/channels/0/transmitCtcss"},
    };
    for (const auto& c : cases) {
        const auto input = Temp("kept.json"), output = Temp("kept.zel");
        std::ofstream(input) << c.json;
        fs::remove(output);
        const Outcome outcome = Zeltool("import " + input.string() + " -o " + output.string());
        EXPECT_EQ(outcome.status, 0) << c.json << "\n" << outcome.output;
        EXPECT_NE(
            outcome.output.find("note (" + input.string() + "): " + c.path + ": kept as it is"),
            std::string::npos)
            << outcome.output;
        EXPECT_TRUE(fs::exists(output)) << c.json;
    }
    // golden.zel holds such a value, as the speedDial/7 note shows. Its export must survive import
    // unchanged, compared as the full JSON text.
    const fs::path golden = DataFile("golden.zel"), json = Temp("golden.json"),
                   again = Temp("golden-again.zel");
    ASSERT_EQ(Zeltool("export " + golden.string() + " -o " + json.string()).status, 0);
    fs::remove(again);
    const Outcome imported = Zeltool("import " + json.string() + " -o " + again.string());
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("/speedDial/7/number: kept as it is"), std::string::npos);
    EXPECT_EQ(Zeltool("export " + again.string()).output,
              Zeltool("export " + golden.string()).output);
}

namespace {

// LibreOffice Calc opens `csv` (cells apart by `separator`) in a locale
// and saves it again as CSV, as a technician's spreadsheet would; the file
// it saved, or empty when it could not.
fs::path OpenedAndSavedByCalc(const fs::path& csv, char separator, const std::string& locale,
                              const std::string& language) {
    // A separate profile folder keeps the spreadsheet from using or changing the user's own
    // profile.
    const fs::path out = Temp("calc-" + locale), profile = Temp("calc-profile");
    fs::remove_all(out);
    // The filter options begin with the separator's character code: ',' gives "44" and ';' gives
    // "59".
    const std::string options =
        std::to_string(static_cast<int>(separator)) + ",34,76,1,," + language;
    // LANG and LC_ALL set the locale in which the spreadsheet reads and writes numbers; its output
    // goes to calc.log.
    const std::string command = "LANG=" + locale + " LC_ALL=" + locale +
                                " soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --infilter=CSV:" + options +
                                " --convert-to 'csv:Text - txt - csv (StarCalc):" + options +
                                ",false,true,true' --outdir " + out.string() + " " + csv.string() +
                                " >" + Temp("calc.log").string() + " 2>&1";
    // A failed run returns an empty path, which fails the caller's exists check.
    if (std::system(command.c_str()) != 0)
        return {};
    // The converted file keeps the input's name, which already ends in .csv, inside out.
    return out / csv.filename();
}

// Keeps the export only from the "sites" key on, so documents that differ in settings a CSV does
// not carry still compare equal.
std::string SitesOf(const fs::path& document) {
    const std::string json = Zeltool("export " + document.string()).output;
    return json.substr(json.find("\"sites\""));
}

} // namespace

// A spreadsheet opens the export and saves it again: in an English locale
// the plain export, in a German one (decimal commas, ';') the export made
// for it. Each imports back to the very same sites and channels, names that
// a spreadsheet would run as formulas included.
TEST(ZeltoolCsv, ASpreadsheetOpensAndSavesTheExportAndItImportsBack) {
    // Names beginning with =, +, @, - or ' are ones a spreadsheet may take as formulas; the last
    // name holds the ';' that the German export uses as its separator.
    const fs::path json = Temp("formulas.json"), document = Temp("formulas.zel");
    std::ofstream(json) << R"({"sites":[)"
                        << R"({"name":"=cmd|\"/C calc\"!A0","channels":[{"receiveFrequency":)"
                        << R"("452.525","transmitFrequency":"460.125","receiveCtcss":"67.0",)"
                        << R"("transmitCtcss":"136.5","spacing":"12.5 kHz"}]},)"
                        << R"({"name":"+1+1","channels":[{"receiveFrequency":"451.0125",)"
                        << R"("transmitFrequency":"456.0125","spacing":"20 kHz","qLift":true}]},)"
                        << R"x({"name":"@SUM(1+1)"},{"name":"-minus"},{"name":"'quoted"},)x"
                        << R"({"name":"Ålesund; Øst"}]})";
    fs::remove(document);
    ASSERT_EQ(Zeltool("import " + json.string() + " -o " + document.string()).status, 0);
    const fs::path plain = Temp("plain.csv"), comma = Temp("comma.csv");
    ASSERT_EQ(Zeltool("export " + document.string() + " --csv -o " + plain.string()).status, 0);
    // The exported cell starts with an added ' so the spreadsheet keeps it as text, and its inner
    // quotes are doubled as CSV requires.
    EXPECT_NE(Text(plain).find("\"'=cmd|\"\"/C calc\"\"!A0\""), std::string::npos) << Text(plain);
    ASSERT_EQ(Zeltool("export " + document.string() + " --csv --decimal-comma -o " + comma.string())
                  .status,
              0);
    // The decimal-comma export writes 451,0125 and separates cells with ';'.
    EXPECT_NE(Text(comma).find("'+1+1;451,0125;;456,0125;;20 kHz;yes"), std::string::npos)
        << Text(comma);

    const struct {
        fs::path csv;
        char separator;
        const char* locale;
        const char* language;
    } spreadsheets[] = {{plain, ',', "en_US.UTF-8", "1033"}, {comma, ';', "de_DE.UTF-8", "1031"}};
    // Each export goes through the spreadsheet in its own locale and must import back to the same
    // sites as the document it came from.
    for (const auto& spreadsheet : spreadsheets) {
        const fs::path saved = OpenedAndSavedByCalc(spreadsheet.csv, spreadsheet.separator,
                                                    spreadsheet.locale, spreadsheet.language);
        // When it fails, the spreadsheet's log is printed.
        ASSERT_TRUE(fs::exists(saved)) << spreadsheet.locale << ": " << Text(Temp("calc.log"));
        const fs::path back = Temp(std::string("back-") + spreadsheet.locale + ".zel");
        fs::remove(back);
        const Outcome imported = Zeltool("import " + saved.string() + " --csv -o " + back.string());
        ASSERT_EQ(imported.status, 0) << spreadsheet.locale << "\n"
                                      << imported.output << Text(saved);
        EXPECT_EQ(SitesOf(back), SitesOf(document)) << spreadsheet.locale << "\n" << Text(saved);
    }
}
