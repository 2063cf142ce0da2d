// The one description of the document's fields: every view reads a group of
// radio buttons alike and names every described field.
#include "description/documentfields.h"
#include "exchange/documentjson.h"
#include "readback/documentdiff.h"
#include "sheet/sheethtml.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TBoardData WithOneChannel(const TRfChannel& channel) {
    TBoardData document;
    auto site = std::make_unique<TRfSite>();
    site->SetName("Harbour");
    auto copy = std::make_unique<TRfChannel>(channel);
    site->Channels.Append(copy);
    document.Sites.Append(site);
    return document;
}

} // namespace

// A channel whose record has two spacing flags set, or none, is said as it
// is stored in the JSON, on the sheet and in the diff; the editor and the
// image builder read the group as one button (the last of those set).
TEST(DocumentFields, WhatAGroupHoldsIsSaidAsItIsStored) {
    TRfChannel both;
    both.Spacing12k5 = 0;
    both.Spacing20k = 1;
    both.Spacing25k = 1;
    TRfChannel only25 = both;
    only25.Spacing20k = 0;
    TRfChannel none = only25;
    none.Spacing25k = 0;
    const TBoardData twoSet = WithOneChannel(both);
    const TBoardData oneSet = WithOneChannel(only25);
    const TBoardData noneSet = WithOneChannel(none);
    // JSON keeps what is stored, so that the document comes back as it was.
    EXPECT_EQ(DocumentToJson(twoSet)["sites"][0]["channels"][0]["spacing"],
              nlohmann::ordered_json::array({"20 kHz", "25 kHz"}));
    EXPECT_EQ(DocumentToJson(oneSet)["sites"][0]["channels"][0]["spacing"], "25 kHz");
    EXPECT_NE(ConfigurationSheetHtml(twoSet, {}).find("<td>20 kHz and 25 kHz</td>"),
              std::string::npos);
    EXPECT_NE(ConfigurationSheetHtml(noneSet, {}).find("<td>none</td>"), std::string::npos);
    const auto lines = DiffDocuments(noneSet, oneSet, DiffScope::Everything);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("spacing none \xE2\x86\x92 25 kHz"), std::string::npos) << lines[0];
    EXPECT_EQ(fields::ChoiceText(fields::Described(fields::ChannelFields(), "spacing"), both),
              "25 kHz")
        << "the editor shows one";

    TBankData bank;
    bank.PttGroup = bank.PttConnect = 1;
    bank.PttNone = 0;
    EXPECT_EQ(buttons::PttAction(bank), buttons::Group);
}

// Each described field has its own JSON key in its object, and the sheet
// names every one.
TEST(DocumentFields, EveryFieldIsKeyedAndShown) {
    const auto check = [](const auto& list, const std::string& html) {
        std::set<std::string> keys;
        for (const auto& field : list) {
            const std::string key =
                std::string(field.Group != nullptr ? field.Group : "") + "/" + field.Key;
            EXPECT_TRUE(keys.insert(key).second) << key;
            EXPECT_NE(html.find(">" + fields::Capitalized(field.Label) + "<"), std::string::npos)
                << field.Label;
        }
    };
    TBoardData document = WithOneChannel(TRfChannel{});
    auto bank = std::make_unique<TBankData>();
    document.Banks.Append(bank);
    const std::string html = ConfigurationSheetHtml(document, {});
    check(fields::ProductFields(), html);
    check(fields::GeneralFields(), html);
    check(fields::ChannelFields(), html);
    check(fields::BankFields(), html);
}
