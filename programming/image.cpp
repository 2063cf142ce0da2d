/*
 * Builds the option-board image from a document. BuildImage clears the image, asks the radio link
 * library to accept the product, and then fills the header, the speed dials and their copy, the
 * PTT number table and the ESN. It stores each distinct channel once, builds each bank record, and
 * writes the checksum last. Banks refer to channels by slot, so the channel pass must finish
 * before BuildBank finds those slots again with FindChannel. Either failure returns a cleared
 * image with a buildresult code, never a partly built one.
 */
#include "programming/image.h"
#include "programming/routes.h"

#include "document/buttongroups.h"
#include "document/limits.h"
#include "programming/encodings.h"
#include "radiolink/tarvodll.h"
#include "radios/boardrecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace boardmemory;

namespace {

void BuildHeader(std::uint8_t* bytes, const TBoardData& document) {
    const TGlobalData& g = document.Global;
    HeaderView<std::uint8_t> h(bytes);
    // Flags are compared with 1, so any other stored value reads as off. DisableDisconnectBeep and
    // the two user-programming fields are inverted to match the image's names, while
    // DisableRadioKill maps straight to RadioKillDisabled.
    h.Set(header::BusyDetectCtcss, g.BusyDetectCtcss == 1);
    h.Set(header::ConventionalOn, g.ConventionalOperation == 1);
    h.SetMicrophoneAndModel(g.ExtMicDelayed == 1,
                            document.Product.ModelNumber.View().starts_with('P'));
    h.Set(header::DisconnectBeepSounds, g.DisableDisconnectBeep != 1);
    h.Set(header::ClearChannelAlertOn, g.ClearChannelAlert == 1);
    h.Set(header::RadioKillDisabled, g.DisableRadioKill == 1);
    h.SetUserProgramming(g.DisableUserProgramming == 0, g.RestrictKeypadCalls == 0);
    h.Fill(header::Spare, 0x00);
    h.SetEndMark();
}

// The last four characters of the PTT number, right-aligned in nibbles 0..3
// of two bytes that start as FF FF.
void PackPttNumber(std::uint8_t* dest, std::string_view number) {
    std::copy(kNoPttNumber.begin(), kNoPttNumber.end(), dest);
    // For example "5551234" keeps "1234" in nibbles 0..3, while "12" lands in nibbles 2 and 3 and
    // nibbles 0 and 1 keep the no-number value.
    const std::string_view last = number.substr(number.size() > 4 ? number.size() - 4 : 0);
    const int first = 4 - static_cast<int>(last.size());
    for (std::size_t i = 0; i < last.size(); ++i)
        SetNibble(dest, first + static_cast<int>(i), static_cast<unsigned>(last[i] - '0') & 0x0F);
}

unsigned BankSystemId(const TBankData& bank) {
    unsigned systemId = 0;
    // An unreadable or too-large system ID becomes system 0 for every code of the bank.
    if (std::sscanf(bank.SystemId.c_str(), "%u", &systemId) != 1 || systemId > limits::kMaxSystemId)
        return 0;
    return systemId;
}

// The secure-speech mode of a stored line: a value outside the list (the
// page stores -1 with nothing selected) means none, a larger one counts on.
int SecureSpeechMode(std::int32_t scrambler) {
    if (scrambler < 0)
        return 0;
    // With a list of n codes, a stored value of n + 1 gives mode 1.
    return static_cast<int>(static_cast<std::size_t>(scrambler) % std::size(kSecureSpeechCodes));
}

void BuildBank(std::uint8_t* record, const TBankData& bank, const TOptionImage& image,
               int storedChannels) {
    const unsigned sid = BankSystemId(bank);
    BankView<std::uint8_t> view(record);
    view.SetName(bank.Name.View());

    std::uint8_t* button = view.At(bank::ButtonData);
    const buttons::Action buttonAction = buttons::ButtonAction(bank);
    if (buttonAction == buttons::Group) {
        view.SetButtonAction(bank::kButtonGroup);
        PackAddressCode(button, sid, addresskind::GroupAction, bank.ButtonPagingCode.View());
        // A group code fills only 3 bytes; the rest of the field is zeroed.
        std::memset(button + 3, 0x00, bank::ButtonData.Width - 3);
    } else if (buttonAction == buttons::Connect) {
        // The route's low byte, clamped, is stored as the action and then reused as the dial
        // string's type digit.
        view.SetButtonAction(static_cast<std::uint8_t>(ClampRoute(bank.ButtonRoute & 0xFF)));
        PackDialString(button, bank.ButtonNumber.View(), view.ButtonAction());
    } else {
        view.SetButtonAction(bank::kButtonNone);
        view.Fill(bank::ButtonData, bank::kNoButtonData);
    }
    view.Set(bank::EmergencyOverrideOn, bank.EmergencyOverride == 1);
    view.Set(bank::PriorityOverrideOn, bank.PriorityOverride == 1);
    view.SetSecureSpeech(SecureSpeechMode(bank.Scrambler));
    PackAddressCode(view.At(bank::PrimaryAddress), sid, addresskind::PrimaryAddress,
                    bank.PagingCode.View());

    std::uint8_t* ptt = view.At(bank::PttAction);
    const buttons::Action pttAction = buttons::PttAction(bank);
    if (pttAction == buttons::Group) {
        PackAddressCode(ptt, sid, addresskind::GroupAction, bank.PttPagingCode.View());
    } else if (pttAction == buttons::Connect) {
        // The clamped route's low nibble goes in the first byte and the number in the two bytes
        // after it.
        ptt[0] = static_cast<std::uint8_t>(ClampRoute(bank.PttRoute & 0xFF) & 0x0F);
        PackPttNumber(ptt + 1, bank.PttNumber.View());
    } else {
        view.SetPttNone();
    }

    // Receive groups: the first entry highest, then downwards.
    std::string_view groups = bank.ReceiveGroups.View();
    // Each call consumes one entry, so the next call gets the rest of the list; once the list runs
    // out, the remaining slots pack as empty, 3 zero bytes each.
    for (std::size_t entry = 0; entry < bank::ReceiveGroups.Width / 3; ++entry) {
        const int consumed = PackAddressCode(record + bank::FirstReceiveGroup - 3 * entry, sid,
                                             addresskind::ReceiveGroup, groups);
        groups.remove_prefix(std::min(groups.size(), static_cast<std::size_t>(consumed)));
    }
    // The horn flag is ORed in after the groups are packed, because packing the first group
    // rewrites that byte.
    if (bank.HornAlert == 1)
        record[bank::FirstReceiveGroup] |= bank::kHornAlert;

    if (bank.Site != nullptr) {
        for (const auto& channel : bank.Site->Channels) {
            // Indices stop at the field's width; further channels of the site are left out.
            if (view.ChannelCount() == bank::ChannelIndices.Width)
                break;
            const int slot = FindChannel(image, EncodeChannel(*channel), storedChannels);
            // Stores the slot number plus one.
            view.AddChannelIndex(static_cast<std::uint8_t>(slot + 1));
        }
    }
}

} // namespace

void ClearImage(TOptionImage& image) {
    // Everything starts at zero; the speed dials and their copy start as FF, each bank's PTT entry
    // starts as the no-number value, and the checksum header gets its mark.
    image.fill(0x00);
    std::fill_n(image.begin() + SpeedDial, SpeedDialSize, 0xFF);
    for (int i = 0; i < MaxBanks; ++i)
        std::copy(kNoPttNumber.begin(), kNoPttNumber.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(PttNumbers + PttNumberEntry * i));
    ChecksumHeaderView<std::uint8_t>(image.data() + ChecksumHeader).SetMark();
    std::fill_n(image.begin() + SpeedDialCopy, SpeedDialSize, 0xFF);
}

TChannelRecord EncodeChannel(const TRfChannel& channel) {
    TChannelRecord record{};
    ChannelView<std::uint8_t> view(record.data());
    view.SetTransmit(EncodeFrequency(channel.TxFrequency.View()));
    view.SetReceive(EncodeFrequency(channel.RxFrequency.View()));
    view.SetTransmitTone(EncodeTone(channel.TxCtcss.View()));
    view.SetReceiveTone(EncodeTone(channel.RxCtcss.View()));
    view.SetSpacingAndQLift(channel.Spacing20k == 1, channel.Spacing25k == 1, channel.QLift == 1);
    return record;
}

int FindChannel(const TOptionImage& image, const TChannelRecord& record, int stored) {
    // Searches the first `stored` slots in order, never past ChannelSlots; returns -1 when the
    // record is not there.
    for (int slot = 0; slot < stored && slot < ChannelSlots; ++slot)
        if (std::equal(record.begin(), record.end(),
                       image.begin() + static_cast<std::ptrdiff_t>(Channels + slot * ChannelSize)))
            return slot;
    return -1;
}

int BuildImage(TOptionImage& image, const TBoardData& document) {
    ClearImage(image);
    // Both packet sizes passed are limits::kPacketSize; a nonzero return rejects the product.
    if (TarvoDllInit(document.Product.ProductName.c_str(), document.Product.ModelNumber.c_str(),
                     limits::kPacketSize, limits::kPacketSize) != 0) {
        // Clears again so the failed build leaves the same image as ClearImage.
        ClearImage(image);
        return buildresult::ProductRejected;
    }

    BuildHeader(image.data() + Header, document);

    for (int i = 0; i < TSdData::kLocations; ++i) {
        const auto n = static_cast<std::size_t>(i);
        PackDialString(image.data() + SpeedDial + SpeedDialEntry * n,
                       document.SpeedDial.Number[n].View(),
                       static_cast<unsigned>(document.SpeedDial.Route[n]));
    }
    // The copy is taken after all speed dials are packed, so both areas match byte for byte.
    std::copy_n(image.begin() + SpeedDial, SpeedDialSize, image.begin() + SpeedDialCopy);

    const int banks = std::min(document.Banks.Count(), MaxBanks);
    // Only the first MaxBanks banks get PTT entries and records.
    for (int i = 0; i < banks; ++i)
        // The table lists the number of a bank whose PTT connects, as its
        // PTT action reads; a group action lists none.
        if (buttons::PttAction(document.Banks[i]) == buttons::Connect)
            PackPttNumber(image.data() + PttNumbers + PttNumberEntry * static_cast<std::size_t>(i),
                          document.Banks[i].PttNumber.View());

    if (document.Global.VerifyEsn == 1) {
        // The ESN is cut to the field's width; a shorter one leaves the field's tail as ClearImage
        // set it.
        const auto esn = document.Global.EsnText.View().substr(0, checksumheader::Esn.Width);
        std::memcpy(image.data() + ChecksumHeader + checksumheader::Esn, esn.data(), esn.size());
    }
    ChecksumHeaderView<std::uint8_t>(image.data() + ChecksumHeader)
        .SetBankCount(document.Banks.Count());

    int stored = 0;
    for (const auto& site : document.Sites) {
        for (const auto& channel : site->Channels) {
            const TChannelRecord record = EncodeChannel(*channel);
            // Identical encoded channels share one slot, so a channel repeated on two sites is
            // stored once.
            if (FindChannel(image, record, stored) >= 0)
                continue;
            // Only a new channel can hit the limit, so repeats never fail the build.
            if (stored == ChannelSlots) {
                ClearImage(image);
                return buildresult::TooManyChannels;
            }
            std::copy(record.begin(), record.end(),
                      image.begin() + static_cast<std::ptrdiff_t>(Channels + stored * ChannelSize));
            ++stored;
        }
    }

    for (int i = 0; i < banks; ++i)
        BuildBank(image.data() + Banks + BankSize * static_cast<std::size_t>(i), document.Banks[i],
                  image, stored);

    unsigned sum = 0;
    // The sum runs from ChecksumHeader up to Reserved, checksum byte included, after every other
    // field is final.
    for (std::size_t i = ChecksumHeader; i < Reserved; ++i)
        sum += image[i];
    // The two's complement of the sum's low byte: a sum of 0x1234 gives 0x100 - 0x34 = 0xCC, and a
    // multiple of 256 gives 0 rather than 256.
    image[ChecksumHeader + checksumheader::Checksum] =
        static_cast<std::uint8_t>((256 - sum % 256) % 256);
    return buildresult::Ok;
}
