// What the board would not keep of a document: each value the image builder
// shortens, drops or changes is listed with what the board holds, and
// nothing else is.
#include "programming/image.h"
#include "radios/builtin.h"
#include "readback/boardcheck.h"
#include "readback/imagedecoder.h"
#include "sheet/sheethtml.h"
#include "support/any_document.h"
#include "support/random_document.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Lines(const TBoardData& document) {
    const BoardCheck check = CheckWhatTheBoardKeeps(document);
    EXPECT_EQ(check.BuildResult, buildresult::Ok);
    std::vector<std::string> lines;
    for (const BoardChange& change : check.Changes)
        lines.push_back(change.Text());
    return lines;
}

std::unique_ptr<TBankData> Bank(const char* name) {
    auto bank = std::make_unique<TBankData>();
    bank->Name.Set(name);
    bank->SystemId.Set("12");
    bank->PttGroup = 0;
    bank->PttConnect = 1;
    bank->PttNone = 0;
    bank->ButtonGroup = 0;
    bank->ButtonConnect = 1;
    bank->ButtonNone = 0;
    return bank;
}

} // namespace

// What the editors admit and the board does not hold: six receive groups
// (four reach the board), numbers of 29 characters (15 digits kept), a PTT
// number of 8 digits (its last four kept), a dial string of punctuation
// alone (an empty entry).
TEST(BoardCheck, ListsEachValueTheBoardShortensWithWhatItHolds) {
    TBoardData document;
    document.SpeedDial.Number[0].Set("(555)123-4567-8901-2345-67890");
    document.SpeedDial.Number[1].Set("--()--");
    document.SpeedDial.Number[2].Set("(555)123-4567"); // punctuation is for people
    auto bank = Bank("Yard");
    bank->ReceiveGroups.Set("0001;0002;0003;0004;0005;0006");
    bank->ButtonNumber.Set("12345678901234567890123456789");
    bank->PttNumber.Set("55501420");
    document.Banks.Append(bank);
    auto kept = Bank("Kept");
    kept->ReceiveGroups.Set("0001;12-0002");
    kept->PttNumber.Set("0142");
    kept->ButtonNumber.Set("(555)201-7788");
    document.Banks.Append(kept);

    EXPECT_EQ(
        Lines(document),
        (std::vector<std::string>{
            "speed dial 0: number (555)123-4567-8901-2345-67890 \xE2\x86\x92 the board holds "
            "555123456789012",
            "speed dial 1: number --()-- \xE2\x86\x92 the board holds nothing",
            "bank 1 (Yard): receive groups 0001;0002;0003;0004;0005;0006 \xE2\x86\x92 the board "
            "holds 12-0001;12-0002;12-0003;12-0004",
            "bank 1 (Yard): PTT number 55501420 \xE2\x86\x92 the board holds 1420",
            "bank 1 (Yard): button number 12345678901234567890123456789 \xE2\x86\x92 the board "
            "holds 123456789012345",
        }));
}

// A field that the radio does not use is no loss: the number of an action
// that is not chosen, the ESN while it is not verified.
TEST(BoardCheck, WhatTheRadioDoesNotUseIsNotListed) {
    TBoardData document;
    document.Global.EsnText.Set("ESN WITH SPACES AND MORE");
    document.Global.VerifyEsn = 0;
    auto bank = Bank("Group");
    bank->PttGroup = 1;
    bank->PttConnect = 0;
    bank->PttNumber.Set("55501420");
    document.Banks.Append(bank);
    EXPECT_TRUE(Lines(document).empty()) << testing::PrintToString(Lines(document));

    document.Banks[0].PttConnect = 1; // Group and Connect: the board takes Group
    EXPECT_EQ(Lines(document), (std::vector<std::string>{
                                   "bank 1 (Group): PTT action Group and Connect \xE2\x86\x92 the "
                                   "board holds Group"}));
}

// What a board reads back it keeps as it stands: a document decoded from
// the image of any document, as the editors make it or as a file may hold
// it, checks clean.
TEST(BoardCheck, WhatABoardReadsBackItKeeps) {
    sample::RandomDocuments editors(11);
    sample::AnyDocuments files(12);
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
        TBoardData document = i % 2 == 0 ? editors.Next() : files.Next();
        document.Product.ProductName.Set(radios::kMobile.ProductName);
        document.Product.ModelNumber.Set(radios::kMobile.ModelNumber);
        TOptionImage image;
        if (BuildImage(image, document) != buildresult::Ok)
            continue; // more distinct channels than the board holds
        const DecodedImage decoded = DecodeImage(image);
        const auto lines = Lines(*decoded.Document);
        EXPECT_TRUE(lines.empty()) << "document " << i << ": " << testing::PrintToString(lines);
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// The configuration sheet shows each value the board does not keep with
// what it holds beside it, and nothing beside a value it keeps.
TEST(BoardCheck, TheSheetShowsWhatTheBoardHoldsBesideTheValue) {
    TBoardData document;
    document.SpeedDial.Number[1].Set("--()--");
    document.SpeedDial.Number[2].Set("555-0100");
    auto bank = Bank("Yard");
    bank->PttNumber.Set("5550142");
    bank->ButtonNumber.Set("555-0100");
    document.Banks.Append(bank);
    const std::string html = ConfigurationSheetHtml(document, {});
    EXPECT_NE(html.find("<td>5550142 <em>(the board holds 0142)</em></td>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<td>--()-- <em>(the board holds nothing)</em></td>"), std::string::npos);
    EXPECT_NE(html.find("<td>555-0100</td>"), std::string::npos) << "punctuation is kept";
    document.Banks[0].PttNumber.Set("0142");
    document.SpeedDial.Number[1].Set("");
    EXPECT_EQ(ConfigurationSheetHtml(document, {}).find("the board holds"), std::string::npos);
}
