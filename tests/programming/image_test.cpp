/*
 * Builds the board's option image from documents assembled in memory and checks its bytes: the
 * header, channel records, the bank table with its address and dial fields, the PTT number table
 * and the checksum area. The helpers append sites, channels and banks to a document, then read
 * back slices at the layout offsets from boardmemory. BuildImage returns 0 on success, and on a
 * rejected product or too many channels it returns a nonzero code and leaves the image as
 * ClearImage makes it. The last test compares a full build against a stored binary byte by byte.
 */
#include "document/zelfile.h"
#include "programming/image.h"
#include "support/full_document.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>

namespace {

using namespace boardmemory;

// Copies size bytes starting at offset, and the caller keeps offset+size within the image.
std::vector<std::uint8_t> Slice(const TOptionImage& image, std::size_t offset, std::size_t size) {
    return {image.begin() + static_cast<long>(offset),
            image.begin() + static_cast<long>(offset + size)};
}

std::unique_ptr<TRfChannel> Channel(const char* tx, const char* rx, const char* txTone = "None",
                                    const char* rxTone = "None") {
    auto channel = std::make_unique<TRfChannel>();
    channel->TxFrequency.Set(tx);
    channel->RxFrequency.Set(rx);
    channel->TxCtcss.Set(txTone);
    channel->RxCtcss.Set(rxTone);
    return channel;
}

TRfSite& AddSite(TBoardData& document, const char* name) {
    auto site = std::make_unique<TRfSite>();
    site->SetName(name);
    // The raw pointer is taken before Append receives the owning pointer, so the returned
    // reference does not depend on what Append leaves in it.
    TRfSite* raw = site.get();
    document.Sites.Append(site);
    return *raw;
}

TBankData& AddBank(TBoardData& document, TRfSite* site = nullptr) {
    auto bank = std::make_unique<TBankData>();
    bank->Site = site;
    TBankData* raw = bank.get();
    document.Banks.Append(bank);
    return *raw;
}

std::uint8_t* BankRecord(TOptionImage& image, int bank) {
    // Bank records lie back to back from Banks, BankSize bytes each.
    return image.data() + Banks + BankSize * static_cast<std::size_t>(bank);
}

unsigned ChecksumAreaSum(const TOptionImage& image) {
    // The bytes from ChecksumHeader up to but not including Reserved must sum to a multiple of
    // 256.
    return std::accumulate(image.begin() + ChecksumHeader, image.begin() + Reserved, 0u) % 256;
}

// This is the reference for a failed build, because BuildImage is expected to leave exactly this
// image.
TOptionImage EmptyImage() {
    TOptionImage image;
    ClearImage(image);
    return image;
}

} // namespace

TEST(Image, NewDocumentByteForByte) {
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, TBoardData{}), 0);
    TOptionImage expected{};
    const std::uint8_t header[] = {0xFF, 0xFF, 0,    0,    0, 0x01, 0,    0,
                                   0,    0,    0x03, 0x03, 0, 0,    0xC3, 0xC3};
    std::copy(std::begin(header), std::end(header), expected.begin());
    // Ten speed-dial entries of eight bytes appear in two copies. Each empty entry is seven 0xFF
    // bytes then 0xF1, the same bytes PackDialString gives for an empty number with route 1.
    for (int i = 0; i < 10; ++i)
        for (const std::size_t base : {SpeedDial, SpeedDialCopy}) {
            std::fill_n(expected.begin() + static_cast<long>(base + 8 * i), 7, 0xFF);
            expected[base + 8 * i + 7] = 0xF1;
        }
    // The PTT number table is 32 bytes of 0xFF when no bank has a connect number.
    std::fill_n(expected.begin() + PttNumbers, 32, 0xFF);
    expected[128] = 0x0A;
    expected[143] = 0xF6;
    EXPECT_EQ(image, expected);
}

TEST(Image, ChannelRecord) {
    auto channel = Channel("450.0125", "455.0125", "67.0", "None");
    channel->Spacing12k5 = 0;
    channel->Spacing25k = 1;
    // Bytes 0-2 hold the transmit frequency in 125 Hz units (0x36EEE4) and bytes 3-5 the receive
    // frequency (455.0125 MHz gives 0x378B24). Bytes 6-7 hold the transmit tone in tenths (670),
    // bytes 8-9 the receive tone (0 for None), and byte 10 is 0x04 for 25 kHz spacing.
    EXPECT_EQ(EncodeChannel(*channel), (TChannelRecord{0x36, 0xEE, 0xE4, 0x37, 0x8B, 0x24, 0x02,
                                                       0x9E, 0x00, 0x00, 0x04, 0, 0, 0, 0}));
    channel->Spacing25k = 0;
    channel->Spacing20k = 1;
    channel->QLift = 1;
    // 20 kHz spacing with QLift set gives 0x03 in the same byte.
    EXPECT_EQ(EncodeChannel(*channel)[10], 0x03);
}

TEST(Image, IdenticalChannelsShareASlot) {
    TBoardData document;
    TRfSite& north = AddSite(document, "North");
    TRfSite& south = AddSite(document, "South");
    auto a = Channel("450.0125", "455.0125");
    auto b = Channel("451", "456");
    auto c = Channel("451", "456");
    auto d = Channel("452", "457");
    north.Channels.Append(a);
    north.Channels.Append(b);
    south.Channels.Append(c);
    south.Channels.Append(d);
    AddBank(document, &north);
    AddBank(document, &south);
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, document), 0);
    EXPECT_EQ(Slice(image, Banks + 14, 1), std::vector<std::uint8_t>{2});
    // Channel lists hold 1-based slot numbers ending in 0. Channel c equals b, so the south bank
    // reuses slot 2 and only three slots are taken.
    EXPECT_EQ(Slice(image, Banks + 45, 3), (std::vector<std::uint8_t>{1, 2, 0}));
    EXPECT_EQ(Slice(image, Banks + BankSize + 45, 3), (std::vector<std::uint8_t>{2, 3, 0}));
    // The fourth slot stays all zero because the duplicate took no slot of its own.
    EXPECT_EQ(Slice(image, Channels + 3 * ChannelSize, ChannelSize),
              std::vector<std::uint8_t>(ChannelSize, 0));
}

TEST(Image, SixtyFourDistinctChannelsAndNoMore) {
    TBoardData document;
    // Transmit texts 400 to 463 make 64 distinct channels. No site is in a bank, so every site's
    // channels take slots, not only banked ones.
    for (int s = 0; s < 4; ++s) {
        TRfSite& site = AddSite(document, "S");
        for (int c = 0; c < 16; ++c) {
            auto channel = Channel(std::to_string(400 + s * 16 + c).c_str(), "460");
            site.Channels.Append(channel);
        }
    }
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, document), 0);
    TRfSite& extra = AddSite(document, "Extra");
    auto sixtyFifth = Channel("470", "460");
    extra.Channels.Append(sixtyFifth);
    // A 65th distinct channel makes the build return 3 and resets the image to the cleared state
    // instead of keeping the earlier build.
    EXPECT_EQ(BuildImage(image, document), 3);
    EXPECT_EQ(image, EmptyImage());
}

TEST(Image, StoredChannelsThatReadAsZeroKeepTheirOwnSlot) {
    // A channel whose texts are not numbers encodes as all zeros; it must
    // not be taken for the free slot after it.
    TBoardData document;
    TRfSite& site = AddSite(document, "S");
    auto zero = Channel("abc", "def");
    auto real = Channel("450", "455");
    site.Channels.Append(zero);
    site.Channels.Append(real);
    AddBank(document, &site);
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, document), 0);
    EXPECT_EQ(Slice(image, Banks + 45, 3), (std::vector<std::uint8_t>{1, 2, 0}));
    // 450 MHz is 3600000 units, or 0x36EE80, so the second slot starts with 0x36.
    EXPECT_EQ(image[Channels + ChannelSize], 0x36);
    // The third argument bounds the search: over zero slots the all-zero record is not found, and
    // over two slots it matches the first.
    EXPECT_EQ(FindChannel(image, TChannelRecord{}, 0), -1);
    EXPECT_EQ(FindChannel(image, TChannelRecord{}, 2), 0);
}

TEST(Image, ReceiveGroupsInReverseOrderAndHornAlert) {
    TBoardData document;
    TBankData& bank = AddBank(document);
    bank.SystemId.Set("7");
    bank.ReceiveGroups.Set("0001;02-0002");
    TBankData& horn = AddBank(document);
    horn.HornAlert = 1;
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, document), 0);
    // The twelve bytes are four three-byte receive-group entries filled from the end. The first
    // group 0001 takes the last entry with the bank's system id 7 (0x87), 02-0002 precedes it with
    // its own id (0x82), and unused entries stay zero.
    EXPECT_EQ(Slice(image, Banks + 33, 12),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x82, 0x00, 0x02, 0x87, 0x00, 0x01}));
    // Horn alert shows as 0xE0 in the last receive-group entry of its bank, with system id 0
    // because that bank sets no id.
    EXPECT_EQ(Slice(image, Banks + BankSize + 42, 3), (std::vector<std::uint8_t>{0xE0, 0, 0}));
}

TEST(Image, BankActionsAndAddresses) {
    TBoardData document;
    TBankData& group = AddBank(document);
    group.Name.Set("Dispatch");
    group.SystemId.Set("3");
    group.PagingCode.Set("1234");
    group.ButtonNone = 0;
    group.ButtonGroup = 1;
    group.ButtonPagingCode.Set("05-0777");
    group.PttNone = 0;
    group.PttGroup = 1;
    group.PttPagingCode.Set("42");
    group.EmergencyOverride = 1;
    group.Scrambler = 2;
    TBankData& connect = AddBank(document);
    connect.SystemId.Set("45");
    connect.ButtonNone = 0;
    connect.ButtonConnect = 1;
    connect.ButtonRoute = 5;
    connect.ButtonNumber.Set("555-1234");
    connect.PttNone = 0;
    connect.PttConnect = 1;
    connect.PttRoute = 9;
    connect.PttNumber.Set("123");
    connect.Scrambler = -1;
    connect.PriorityOverride = 1;
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, document), 0);

    const auto* g = BankRecord(image, 0);
    // The name is padded with blanks to 14 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g), 14), "Dispatch      ");
    // The button's code 05-0777 keeps its own system id 5, giving C5 07 77.
    EXPECT_EQ(Slice(image, Banks + 15, 12),
              (std::vector<std::uint8_t>{0x0A, 0xC5, 0x07, 0x77, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x04}));
    // Paging code 1234 is packed as a primary address with the bank's system id 3 (0xE3). PTT
    // group code 42 takes the same id with the group-action prefix (0xC3) and is padded to 0042.
    EXPECT_EQ(Slice(image, Banks + 27, 6),
              (std::vector<std::uint8_t>{0xE3, 0x12, 0x34, 0xC3, 0x00, 0x42}));

    const std::size_t c = Banks + BankSize;
    // Button route 5 is clamped to 1, so 555-1234 ends in the nibble 1, as in the dial-string
    // test.
    EXPECT_EQ(Slice(image, c + 15, 12),
              (std::vector<std::uint8_t>{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x55, 0x51, 0x23, 0x41, 0x00,
                                         0xFF, 0x01}));
    // System id 45 is out of range and no paging code is set, so the paging entry is zero. The PTT
    // field holds route 9 and then the number 123 packed right-aligned.
    EXPECT_EQ(Slice(image, c + 27, 6), (std::vector<std::uint8_t>{0, 0, 0, 0x09, 0xF1, 0x23}));
    // The PTT number table has two bytes per bank: the group bank's entry stays FF FF, and the
    // connect bank's entry holds F1 23.
    EXPECT_EQ(Slice(image, PttNumbers, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xF1, 0x23}));
}

// A bank whose record sets two PTT buttons is built as its action reads
// (the first set, Group): its number is not listed in the PTT number table,
// which would make the board read the action as a connect call.
TEST(Image, APttGroupReadsAsOneActionEverywhere) {
    TBoardData document;
    TBankData& both = AddBank(document);
    both.PttNone = 0;
    both.PttGroup = 1;
    both.PttConnect = 1;
    both.PttPagingCode.Set("1234");
    both.PttNumber.Set("5550142");
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, document), 0);
    EXPECT_EQ(Slice(image, PttNumbers, 2), (std::vector<std::uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(Slice(image, Banks + bank::PttAction, 3),
              (std::vector<std::uint8_t>{0xC0, 0x12, 0x34}));
}

TEST(Image, EsnOnlyWhenVerifiedAndBankCountBeyondSixteen) {
    TBoardData document;
    document.Global.EsnText.Set("ESN1234567");
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, document), 0);
    // Bytes 129 to 138 hold the ESN text only when VerifyEsn is set, and otherwise they stay zero.
    EXPECT_EQ(Slice(image, 129, 10), std::vector<std::uint8_t>(10, 0));
    document.Global.VerifyEsn = 1;
    ASSERT_EQ(BuildImage(image, document), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 129), 10), "ESN1234567");

    for (int i = 0; i < 17; ++i) {
        TBankData& bank = AddBank(document);
        bank.Name.Set("B" + std::to_string(i));
        bank.PttNone = 0;
        bank.PttConnect = 1;
        bank.PttNumber.Set("1");
    }
    ASSERT_EQ(BuildImage(image, document), 0);
    // Byte 142 counts all 17 banks even though the PTT number table has room for only 16.
    EXPECT_EQ(image[142], 17);
    // The sixteenth bank's number 1 fills the last two-byte entry, and nothing is written past it,
    // so the byte before Channels stays zero.
    EXPECT_EQ(Slice(image, PttNumbers + 30, 2), (std::vector<std::uint8_t>{0xFF, 0xF1}));
    EXPECT_EQ(Slice(image, Channels - 1, 1), std::vector<std::uint8_t>{0});
    EXPECT_EQ(image[Banks + 15 * BankSize], 'B');
}

TEST(Image, RejectedProductLeavesTheImageEmpty) {
    TBoardData document = sample::FullDocument();
    TOptionImage image;
    // The sample document's product is rejected with code 1, and the image is reset.
    EXPECT_EQ(BuildImage(image, document), 1);
    EXPECT_EQ(image, EmptyImage());
    document.Product.ProductName.Set("KX720");
    document.Product.ModelNumber.Set("TQR41VBL2XC7PD");
    EXPECT_EQ(BuildImage(image, document), 0);
    EXPECT_EQ(image[4] & 0x02, 0) << "model number does not start with P";
}

TEST(Image, ChecksumAreaSumsToZero) {
    // The three documents are a default document, the full sample with product defaults, and one
    // with high character codes in the ESN and bank name, so each gives a different sum to
    // balance.
    std::vector<TBoardData> documents(3);
    documents[1] = sample::FullDocument();
    documents[1].Product.SetDefaults();
    documents[2].Global.VerifyEsn = 1;
    documents[2].Global.EsnText.Set("~~~~~~~~~~");
    AddBank(documents[2]).Name.Set("zzzzzzzzzzzzzz");
    for (const auto& document : documents) {
        TOptionImage image;
        ASSERT_EQ(BuildImage(image, document), 0);
        EXPECT_EQ(ChecksumAreaSum(image), 0u);
    }
}

TEST(Image, GoldenImage) {
    std::unique_ptr<TBoardData> document;
    ASSERT_EQ(LoadDocument(TestData("golden.zel"), document), ZelResult::Ok);
    std::ifstream file(TestData("golden.bin"), std::ios::binary);
    // The whole file is read as raw bytes, and its size is checked against kImageSize before the
    // comparison.
    const std::vector<std::uint8_t> golden{std::istreambuf_iterator<char>(file), {}};
    TOptionImage image;
    ASSERT_EQ(BuildImage(image, *document), 0);
    ASSERT_EQ(golden.size(), kImageSize);
    // Comparing byte by byte reports the exact address of each mismatch.
    for (std::size_t i = 0; i < kImageSize; ++i)
        EXPECT_EQ(image[i], golden[i]) << "address " << i;
}
