// The document as JSON: what a document cannot hold is refused with its
// path, what it holds but the editors would not make is kept with a note,
// and every document that loads exports and imports back to the very same
// bytes.
#include "document/zelfile.h"
#include "exchange/documentjson.h"
#include "support/any_document.h"
#include "support/random_document.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The outcome of one import. Error is set when the text does not parse or the document refuses it.
// Notes gathers what was kept though an editor would refuse it. Document stays default-built when
// parsing fails.
struct Imported {
    std::optional<JsonError> Error;
    std::vector<JsonError> Notes;
    TBoardData Document;
};

// Parsing comes first, and a parse failure returns at once, so Notes stays empty and Document
// untouched. Otherwise DocumentFromJson fills Document and Notes, and its result becomes Error.
Imported Import(std::string_view text) {
    Imported imported;
    JsonError error;
    const auto json = ParseDocumentJson(text, error);
    if (!json) {
        imported.Error = error;
        return imported;
    }
    imported.Error = DocumentFromJson(*json, imported.Document, &imported.Notes);
    return imported;
}

// Encodes with the key 0x1234, the same value Contained writes into its header. It uses EXPECT
// rather than ASSERT because gtest's fatal assertions need a function returning void, so a failed
// encode is reported and the test goes on.
std::vector<std::uint8_t> Saved(const TBoardData& document) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(EncodeDocument(document, 0x1234, bytes), ZelResult::Ok);
    return bytes;
}

// The document's bytes once exported as JSON text and imported again.
std::vector<std::uint8_t> ThroughJson(const TBoardData& document) {
    // dump(2) turns the JSON into indented text, so the round trip also passes through
    // ParseDocumentJson, not only through the in-memory value.
    const Imported back = Import(DocumentToJson(document).dump(2));
    // gtest builds the streamed message only when the expectation fails, which is when Error holds
    // a value, so Path and Rule are read only then.
    EXPECT_FALSE(back.Error) << back.Error->Path << ": " << back.Error->Rule;
    // The re-imported document is encoded, to be compared with the bytes of the same document
    // encoded directly.
    return Saved(back.Document);
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes: istreambuf_iterator skips no whitespace, and the
    // default-built iterator marks the end of the stream. A file that cannot be opened gives an
    // empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

// A plain object stream in a correct container, as the load fuzzer tries it.
std::vector<std::uint8_t> Contained(const std::vector<std::uint8_t>& stream) {
    // The header is six bytes: the two bytes 34 12, the stream length low byte first, then two
    // check bytes that are filled in below. A stream of 300 bytes gives the length bytes 0x2C and
    // 0x01.
    std::vector<std::uint8_t> file = {0x34,
                                      0x12,
                                      static_cast<std::uint8_t>(stream.size() & 0xFF),
                                      static_cast<std::uint8_t>(stream.size() >> 8),
                                      0,
                                      0};
    file.insert(file.end(), stream.begin(), stream.end());
    // The check covers only the stream bytes after the six-byte header, so it is computed after
    // the insert and written into bytes 4 and 5 last, low byte first.
    const std::uint16_t check = Scramble(0x1234, {file.data() + 6, stream.size()});
    file[4] = static_cast<std::uint8_t>(check & 0xFF);
    file[5] = static_cast<std::uint8_t>(check >> 8);
    return file;
}

} // namespace

TEST(DocumentJson, WhatNoDocumentHoldsIsRefusedAtItsPath) {
    const struct {
        const char* json;
        const char* path;
        const char* rule;
    } cases[] = {
        {R"([1])", "/", "must be an object"},
        {R"({"general":{"verifyESN":true}})", "/general/verifyESN", "is not a field here"},
        {R"({"general":{"verifyEsn":1}})", "/general/verifyEsn", "must be true or false"},
        {R"({"sites":[{"name":"A","channels":[{"transmitFrequency":"450"}]}]})",
         "/sites/0/channels/0/receiveFrequency", "is required"},
        {R"({"sites":[{"name":"Twenty-one characters"}]})", "/sites/0/name",
         "at most 20 characters"},
        {R"({"banks":[{"pagingCode":"12345678"}]})", "/banks/0/pagingCode", "at most 7 characters"},
        {R"({"product":{"password":"\u0000secret"}})", "/product/password", "character 1"},
        {R"({"sites":[{"name":"ab\u0000c"}]})", "/sites/0/name", "character 3"},
        {R"({"sites":[{"name":"\u0436"}]})", "/sites/0/name", "character 1"},
        {R"({"speedDial":[{"route":65536}]})", "/speedDial/0/route", "from 0 to 65535"},
        {R"({"speedDial":[{"route":1e400}]})", "/speedDial/0/route", "beyond the range"},
        {R"({"speedDial":[{"route":2.5}]})", "/speedDial/0/route", "route digit"},
        {R"({"banks":[{"ptt":{"route":2147483648}}]})", "/banks/0/ptt/route", "route digit"},
        {R"({"banks":[{"secureSpeech":-2147483649}]})", "/banks/0/secureSpeech", "one of"},
        {R"({"banks":[{"ptt":{"action":["Group","Group"]}}]})", "/banks/0/ptt/action", "once"},
        {R"({"general":{"busyChannelDetect":["CTCSS"]}})", "/general/busyChannelDetect", "one of"},
        {R"({"sites":[{"name":"A"}],"banks":[{"site":1}]})", "/banks/0/site", "position of a site"},
        {R"({"sites":[{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]})", "/sites",
         "at most 17 entries"},
        {R"({"banks":[],"banks":[]})", "/banks", "given more than once"},
    };
    // The rule is matched as a substring, and the JSON is streamed with each failure to tell the
    // cases apart. Eighteen sites are refused here, while the next test keeps seventeen with a
    // note, so the format's limit and the editor's differ.
    for (const auto& c : cases) {
        const Imported imported = Import(c.json);
        ASSERT_TRUE(imported.Error) << c.json;
        EXPECT_EQ(imported.Error->Path, c.path) << c.json;
        EXPECT_NE(imported.Error->Rule.find(c.rule), std::string::npos) << c.json << "\n"
                                                                        << imported.Error->Rule;
    }
}

// What a document holds though its editor would refuse it is imported as
// it is, with a note naming the field and the rule.
TEST(DocumentJson, WhatTheEditorsWouldRefuseIsKeptWithANote) {
    // Shorthand for the first bank, the only one each bank case gives.
    const auto bank = [](const TBoardData& d) -> const TBankData& { return d.Banks[0]; };
    const struct {
        const char* json;
        const char* path;
        const char* rule;
        // Tells whether the value the editor would refuse was stored exactly as given.
        std::function<bool(const TBoardData&)> kept;
    } cases[] = {
        {R"({"speedDial":[{"number":"44 20 7946 0958"}]})", "/speedDial/0/number",
         "digits, parentheses and hyphens",
         [](const TBoardData& d) { return d.SpeedDial.Number[0].View() == "44 20 7946 0958"; }},
        {R"({"speedDial":[{"route":5}]})", "/speedDial/0/route", "route digit",
         [](const TBoardData& d) { return d.SpeedDial.Route[0] == 5; }},
        {R"({"banks":[{"pagingCode":"1234567"}]})", "/banks/0/pagingCode", "at most 4 characters",
         [&](const TBoardData& d) { return bank(d).PagingCode.View() == "1234567"; }},
        {R"({"banks":[{"ptt":{"pagingCode":"40-1234"}}]})", "/banks/0/ptt/pagingCode",
         "a system up to 31",
         [&](const TBoardData& d) { return bank(d).PttPagingCode.View() == "40-1234"; }},
        {R"({"banks":[{"ptt":{"action":[]}}]})", "/banks/0/ptt/action", "exactly one of",
         [&](const TBoardData& d) {
             // An empty action list leaves all three action flags at zero.
             return bank(d).PttGroup + bank(d).PttConnect + bank(d).PttNone == 0;
         }},
        {R"({"banks":[{"button":{"action":["Group","None"]}}]})", "/banks/0/button/action",
         "the editor shows \"Group\"",
         [&](const TBoardData& d) { return bank(d).ButtonGroup == 1 && bank(d).ButtonNone == 1; }},
        {R"({"banks":[{"secureSpeech":-7}]})", "/banks/0/secureSpeech", "one of",
         [&](const TBoardData& d) { return bank(d).Scrambler == -7; }},
        {R"({"sites":[{"name":"A","channels":[{"receiveFrequency":"1200",)"
         R"("transmitFrequency":"450","transmitCtcss":"68.0"}]}]})",
         "/sites/0/channels/0/receiveFrequency", "a frequency in MHz",
         [](const TBoardData& d) {
             return d.Sites[0].Channels[0].RxFrequency.View() == "1200" &&
                    d.Sites[0].Channels[0].TxCtcss.View() == "68.0";
         }},
        {R"({"sites":[{"name":""}]})", "/sites/0/name", "a name of 1 to 20 characters",
         [](const TBoardData& d) { return d.Sites[0].Name.Empty(); }},
        {R"({"general":{"esn":"abc"}})", "/general/esn", "characters from space to underscore",
         [](const TBoardData& d) { return d.Global.EsnText.View() == "abc"; }},
        {R"({"product":{"productName":"KX720","modelNumber":"NOPE"}})", "/product",
         "not a supported radio",
         [](const TBoardData& d) { return d.Product.ModelNumber.View() == "NOPE"; }},
        {R"({"sites":[{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{"name":"17"}]})", "/sites",
         "at most 16 entries", [](const TBoardData& d) { return d.Sites.Count() == 17; }},
    };
    for (const auto& c : cases) {
        // This works on a copy because the placeholder sites are rewritten. Each "{}," becomes a
        // named site, and a final site with no comma after it is left alone. In the 17-site case,
        // sixteen are replaced and {"name":"17"} stays.
        std::string json = c.json;
        // Sites given as {} are named, as a site must be.
        for (std::size_t at; (at = json.find("{},")) != std::string::npos;)
            json.replace(at, 3, R"({"name":"S"},)");
        const Imported imported = Import(json);
        ASSERT_FALSE(imported.Error) << json << "\n"
                                     << imported.Error->Path << ": " << imported.Error->Rule;
        // An import may note more than one field, so the note is looked up by this case's path,
        // and the first match is checked.
        const auto note = std::find_if(imported.Notes.begin(), imported.Notes.end(),
                                       [&](const JsonError& n) { return n.Path == c.path; });
        ASSERT_NE(note, imported.Notes.end()) << json;
        EXPECT_NE(note->Rule.find(c.rule), std::string::npos) << json << "\n" << note->Rule;
        EXPECT_TRUE(c.kept(imported.Document)) << json;
    }
}

// Every document the file format holds, made at random, saved and loaded:
// its JSON imports back to the very same bytes.
TEST(DocumentJson, EveryDocumentThatLoadsComesBackByteForByte) {
    // Fixed seeds make every run repeat the same 300 documents. Rounds 0, 3, 6 and so on take a
    // document from the editing generator; the rest come from the generator of anything the format
    // holds.
    sample::AnyDocuments any(20261212);
    sample::RandomDocuments edited(7);
    for (int round = 0; round < 300; ++round) {
        const TBoardData made = round % 3 == 0 ? edited.Next() : any.Next();
        std::unique_ptr<TBoardData> loaded;
        // The made document is saved and loaded first, so both sides of the comparison start from
        // what was decoded, not from the generated value itself.
        ASSERT_EQ(DecodeDocument(Saved(made), loaded), ZelResult::Ok) << round;
        // On failure the whole JSON is printed with an indent of one.
        ASSERT_EQ(ThroughJson(*loaded), Saved(*loaded)) << "round " << round << "\n"
                                                        << DocumentToJson(*loaded).dump(1);
    }
}

// ... and so does every document among the tests' files and the fuzzers'
// seeds, the example too.
TEST(DocumentJson, EveryLoadableFileComesBackByteForByte) {
    // The golden test file and the example are joined by every seed in the load fuzzer's corpus
    // directory.
    std::vector<fs::path> files = {TestData("golden.zel"), fs::path(EXAMPLES_DIR) / "demo.zel"};
    for (const auto& entry : fs::directory_iterator(fs::path(FUZZ_CORPUS_DIR) / "zel_load"))
        files.push_back(entry.path());
    int loaded = 0;
    for (const auto& file : files) {
        const auto bytes = FileBytes(file);
        // Each file is tried both as it stands and wrapped by Contained, since a seed may be a
        // whole file or a bare object stream. Candidates that do not decode are skipped.
        for (const auto& candidate : {bytes, Contained(bytes)}) {
            std::unique_ptr<TBoardData> document;
            if (DecodeDocument(candidate, document) != ZelResult::Ok)
                continue;
            ++loaded;
            EXPECT_EQ(ThroughJson(*document), Saved(*document)) << file;
        }
    }
    // The count adds up successful loads over both candidates of every file, and it must reach the
    // number of files.
    EXPECT_GE(loaded, static_cast<int>(files.size())) << "each file, or its stream, loads";
}
