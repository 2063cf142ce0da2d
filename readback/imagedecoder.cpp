/*
 * Decodes a board option image back into a document, recording findings as it goes: Unproducible
 * findings for bytes the builder could not have written, and NotCarried findings for what no image
 * holds. Decoder::Run reads the header and model bit, the speed dial, the checksum header, the
 * channel table and the banks, in that order. The checksum header must precede the banks because
 * it sets bankCount_, and the channel table must precede them because bank indices are checked
 * against stored_. Each problem is recorded and decoding continues with a fallback value, so one
 * pass reports every finding. The free functions at the end name decoded sites after another
 * document and sum up a board's content.
 */
#include "readback/imagedecoder.h"
#include "programming/routes.h"

#include "document/limits.h"
#include "programming/encodings.h"
#include "radiolink/modeltable.h"
#include "radios/boardrecords.h"
#include "readback/imagefields.h"
#include "readback/sites.h"
#include "resources/stringtable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

using namespace boardmemory;

std::string DecodeFinding::Text() const {
    return Where + ": " + What;
}

// NotCarried findings do not count, and Run always adds them, so an image can be Clean and still
// carry notes.
bool DecodedImage::Clean() const {
    return Problems().empty();
}

std::vector<const DecodeFinding*> DecodedImage::Problems() const {
    std::vector<const DecodeFinding*> problems;
    for (const auto& finding : Findings)
        if (finding.Kind == DecodeFinding::Type::Unproducible)
            problems.push_back(&finding);
    return problems;
}

namespace {

unsigned Nibble(const std::uint8_t* bytes, int n) {
    // The high nibble comes first: for the byte 5F, nibble 0 is 5 and nibble 1 is F.
    return n % 2 == 0 ? bytes[n / 2] >> 4 : bytes[n / 2] & 0x0F;
}

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    char hex[4];
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes are printed in uppercase and separated by spaces, so {0A, FF} gives "0A FF". The
        // four-character buffer fits a space, two digits and the terminator.
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += hex;
    }
    return text;
}

bool AllAre(const std::uint8_t* bytes, std::size_t count, std::uint8_t value) {
    // This is true for a count of 0.
    return std::all_of(bytes, bytes + count, [value](std::uint8_t b) { return b == value; });
}

// Digits right-aligned in the first `nibbles` nibbles, F before them.
std::optional<std::string> PackedDigits(const std::uint8_t* bytes, int nibbles) {
    int n = 0;
    // Leading F nibbles are skipped and every nibble after them must be 0 to 9. With 4 nibbles, F1
    // 23 gives "123" and FF FF gives "". An A to E digit, or an F after a digit, gives nullopt.
    while (n < nibbles && Nibble(bytes, n) == 0x0F)
        ++n;
    std::string digits;
    for (; n < nibbles; ++n) {
        const unsigned digit = Nibble(bytes, n);
        if (digit > 9)
            return std::nullopt;
        digits += static_cast<char>('0' + digit);
    }
    return digits;
}

// The shortest text of at most nine characters that encodes to `units` of
// 125 Hz: the value rounded up to d decimals lies inside the unit for some
// d <= 5, since a unit is wider than 10 Hz.
std::string FrequencyText(std::uint32_t units) {
    // For each count of decimals, the units are converted to MHz and rounded up. The text is
    // returned only if it fits the document's frequency length and EncodeFrequency maps it back to
    // the same units. For 1,200,001 units: 0 decimals gives 1208000/8000 = 151, "151"; 3 decimals
    // gives 1200008999/8000 = 150001, "150.001". The %0* format pads the fraction to the decimal
    // count, so a remainder of 1 at 3 decimals prints as "001".
    for (int decimals = 0; decimals <= 6; ++decimals) {
        std::uint64_t scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        // MHz = units / 8000; ceil(units * scale / 8000) in 1/scale MHz.
        const std::uint64_t value = (std::uint64_t{units} * scale + 7999) / 8000;
        char text[64];
        if (decimals == 0)
            std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
        else
            std::snprintf(text, sizeof text, "%llu.%0*llu",
                          static_cast<unsigned long long>(value / scale), decimals,
                          static_cast<unsigned long long>(value % scale));
        if (std::string_view(text).size() <= limits::kFrequency && EncodeFrequency(text) == units)
            return text;
    }
    // If no text fits, the result is empty, and Frequency then reports the raw bytes in hex.
    return {};
}

class Decoder {
  public:
    explicit Decoder(const TOptionImage& image) : image_(image) {}

    DecodedImage Run() {
        result_.Document = std::make_unique<TBoardData>();
        TBoardData& d = *result_.Document;
        // The header's model bit is handed to ChooseProduct, because the image names no product.
        const bool modelBit = DecodeHeader(d.Global);
        ChooseProduct(d.Product, modelBit);
        DecodeSpeedDial(d.SpeedDial);
        DecodeChecksumHeader(d.Global);
        DecodeChannels();
        DecodeBanks(d);
        // RebuildSites receives the decoded channels and each bank's list of channel records. The
        // site count it returns is checked against the document's limit.
        const int sites = RebuildSites(d, channels_, lists_);
        Check(sites <= limits::kMaxSites, "channel indices",
              "the channels need " + std::to_string(sites) + " sites; a document holds at most " +
                  std::to_string(limits::kMaxSites));
        // The reserved area runs from Reserved up to the speed dial copy and must be all 00.
        Check(AllAre(&image_[Reserved], SpeedDialCopy - Reserved, 0x00), "reserved",
              "holds bytes other than 00");
        // The notes are added last, after every problem found.
        NoteWhatIsNotCarried();
        return std::move(result_);
    }

  private:
    // Every Unproducible finding passes through here. The callers continue with a fallback value,
    // typically through value_or.
    void Problem(std::string where, std::string what) {
        result_.Findings.push_back(
            {DecodeFinding::Type::Unproducible, std::move(where), std::move(what)});
    }
    void Check(bool holds, const std::string& where, const std::string& what) {
        if (!holds)
            Problem(where, what);
    }
    std::string At(std::size_t address) const { return FieldAt(address).Describe(); }

    // A flag of two bytes, `on on` (1) or 00 00 (0).
    std::int32_t Flag(const RecordView<const std::uint8_t>& view, std::size_t base,
                      const PairFlag& flag) {
        // An unreadable flag is noted and decodes as 0. The "on" pattern is the On byte twice, so
        // it is printed twice.
        const auto value = view.Get(flag);
        Check(value.has_value(), At(base + flag.Where),
              Hex(view.At(flag.Where), 2) + " is neither " + Hex(&flag.On, 1) + " " +
                  Hex(&flag.On, 1) + " nor 00 00");
        return value.value_or(false) ? 1 : 0;
    }
    // A flag of one byte, `on` (1) or `off` (0).
    std::int32_t Flag(const RecordView<const std::uint8_t>& view, const std::string& where,
                      const ByteFlag& flag) {
        const auto value = view.Get(flag);
        Check(value.has_value(), where,
              Hex(view.At(flag.Where), 1) + " is neither " + Hex(&flag.On, 1) + " nor " +
                  Hex(&flag.Off, 1));
        return value.value_or(false) ? 1 : 0;
    }

    // Returns the model bit: the model number begins with 'P'.
    bool DecodeHeader(TGlobalData& g) {
        const HeaderView<const std::uint8_t> h(&image_[Header]);
        g.BusyDetectCtcss = Flag(h, Header, header::BusyDetectCtcss);
        // The image holds one busy-detect bit, so carrier detect is always the opposite of CTCSS.
        g.BusyDetectCarrier = 1 - g.BusyDetectCtcss;
        g.ConventionalOperation = Flag(h, Header, header::ConventionalOn);
        const std::uint8_t options = h.MicrophoneAndModel();
        // Only the delayed-microphone bit and the model bit are defined; any other set bit is a
        // problem.
        Check((options & ~(header::kMicrophoneDelayed | header::kModelBeginsWithP)) == 0,
              At(Header + header::MicrophoneAndModel),
              Hex(&options, 1) + " sets bits no option uses");
        g.ExtMicDelayed = (options & header::kMicrophoneDelayed) != 0 ? 1 : 0;
        g.ExtMicStandard = 1 - g.ExtMicDelayed;
        // The image stores whether the disconnect beep sounds, while the document stores whether
        // it is disabled, hence the 1 minus.
        g.DisableDisconnectBeep =
            1 - Flag(h, At(Header + header::DisconnectBeep), header::DisconnectBeepSounds);
        g.ClearChannelAlert = Flag(h, Header, header::ClearChannelAlertOn);
        g.DisableRadioKill = Flag(h, Header, header::RadioKillDisabled);
        const auto user = h.UserProgramming();
        Check(user.has_value(), At(Header + header::UserProgramming),
              Hex(h.At(header::UserProgramming), 2) + " is not one value twice, bits 0 and 1 only");
        // A clear bit means disabled or restricted. An unreadable value falls back to 0, so it
        // decodes as both disabled and restricted.
        g.DisableUserProgramming =
            (user.value_or(0) & header::kUserProgrammingAllowed) != 0 ? 0 : 1;
        g.RestrictKeypadCalls = (user.value_or(0) & header::kKeypadCallsUnrestricted) != 0 ? 0 : 1;
        Check(h.Holds(header::Spare, 0x00), At(Header + header::Spare),
              Hex(h.At(header::Spare), 2) + " is not 00 00");
        Check(h.EndMarked(), At(Header + header::EndMark),
              Hex(h.At(header::EndMark), 2) + " is not " + Hex(&header::kEndMark, 1) + " " +
                  Hex(&header::kEndMark, 1));
        return (options & header::kModelBeginsWithP) != 0;
    }

    void ChooseProduct(TProductData& product, bool modelBit) {
        // New documents hold the portable radio; its model number does not
        // begin with 'P', nor does the mobile one's.
        if (!modelBit)
            return;
        // The first row of the model table whose model number begins with P is taken. When no row
        // does, this is a problem, and the product keeps the new document's default.
        for (const auto& row : tarvo::LoadModelTable())
            if (row.ModelNumber.starts_with('P')) {
                product.ProductName.Set(row.ProductName);
                product.ModelNumber.Set(row.ModelNumber);
                return;
            }
        Problem(At(Header + header::MicrophoneAndModel),
                "marks a model number beginning with P, and no radio of the model table "
                "has one");
    }

    void DecodeSpeedDial(TSdData& speedDial) {
        for (int i = 0; i < TSdData::kLocations; ++i) {
            // Within an entry, the first 15 nibbles hold the number, right-aligned after F fill,
            // and nibble 15 holds the route. So at most 15 digits come back.
            const std::size_t at = SpeedDial + SpeedDialEntry * static_cast<std::size_t>(i);
            const auto digits = PackedDigits(&image_[at], 15);
            Check(digits.has_value(), At(at),
                  Hex(&image_[at], SpeedDialEntry) + " is not a packed dial string");
            speedDial.Number[static_cast<std::size_t>(i)].Set(digits.value_or(""));
            const unsigned route = Nibble(&image_[at], 15);
            Check(IsRouteDigit(route), At(at),
                  "route " + std::to_string(route) + " is not one of the route list");
            speedDial.Route[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(route);
        }
        // The copy must match the table byte for byte over SpeedDialSize.
        Check(std::equal(&image_[SpeedDial], &image_[SpeedDial] + SpeedDialSize,
                         &image_[SpeedDialCopy]),
              "speed dial copy", "differs from the speed dial table");
    }

    void DecodeChecksumHeader(TGlobalData& g) {
        const std::uint8_t* area = &image_[ChecksumHeader];
        const ChecksumHeaderView<const std::uint8_t> head(area);
        Check(head.Marked(), At(ChecksumHeader + checksumheader::Mark),
              Hex(area + checksumheader::Mark, 1) + " is not " + Hex(&checksumheader::kMark, 1));
        const std::uint8_t* esn = area + checksumheader::Esn;
        const std::size_t width = checksumheader::Esn.Width;
        // The ESN ends at its first 00 byte, or fills the whole width when it has none. Every byte
        // after the end must also be 00.
        const std::size_t length =
            static_cast<std::size_t>(std::find(esn, esn + width, 0x00) - esn);
        Check(AllAre(esn + length, width - length, 0x00), At(ChecksumHeader + checksumheader::Esn),
              "characters follow the end of the ESN");
        // From 0x20 to 0x5F, so lowercase letters are rejected.
        Check(std::all_of(esn, esn + length, [](std::uint8_t c) { return c >= 0x20 && c <= 0x5F; }),
              At(ChecksumHeader + checksumheader::Esn),
              "holds characters outside space..underscore");
        g.EsnText.Set(std::string(reinterpret_cast<const char*>(esn), length));
        // A non-empty ESN is what turns ESN verification on in the decoded document.
        g.VerifyEsn = length > 0 ? 1 : 0;
        Check(AllAre(area + checksumheader::Spare, checksumheader::Spare.Width, 0x00),
              At(ChecksumHeader + checksumheader::Spare), "is not 00 00 00");
        // A count above the limit is noted here, and DecodeBanks then caps it at the limit.
        bankCount_ = head.BankCount();
        Check(bankCount_ <= limits::kMaxBanks, At(ChecksumHeader + checksumheader::BankCount),
              std::to_string(bankCount_) + " banks; a document holds at most " +
                  std::to_string(limits::kMaxBanks));
        unsigned sum = 0;
        // All bytes from ChecksumHeader up to Reserved, checksum byte included, must sum to 0
        // modulo 256. If the other bytes sum to 0x1234, the checksum byte must be 0xCC, since 0x34
        // + 0xCC = 0x100.
        for (std::size_t i = ChecksumHeader; i < Reserved; ++i)
            sum += image_[i];
        Check(sum % 256 == 0, At(ChecksumHeader + checksumheader::Checksum),
              "wrong: the checksum area sums to " + std::to_string(sum % 256) + ", not 0");
    }

    void DecodeChannels() {
        const std::uint8_t* table = &image_[Channels];
        auto record = [&](int slot) {
            return table + ChannelSize * static_cast<std::size_t>(slot);
        };
        // stored_ stops at the first all-zero record. Any nonzero record after it is reported but
        // not decoded.
        while (stored_ < ChannelSlots && !AllAre(record(stored_), ChannelSize, 0x00))
            ++stored_;
        for (int slot = stored_; slot < ChannelSlots; ++slot)
            Check(AllAre(record(slot), ChannelSize, 0x00), At(Channels + ChannelSize * slot),
                  "a channel after a free record (the table fills from the start)");
        // The map is keyed by the record's bytes and keeps the first slot seen. A duplicate is
        // still decoded and pushed, so index i of channels_ stays record i, which bank channel
        // indices depend on.
        std::map<TChannelRecord, int> seen;
        for (int slot = 0; slot < stored_; ++slot) {
            const std::uint8_t* r = record(slot);
            const std::string where = Numbered("channel record", slot);
            TChannelRecord bytes;
            std::copy_n(r, ChannelSize, bytes.begin());
            if (const auto [it, fresh] = seen.emplace(bytes, slot); !fresh)
                Problem(where, "the same as channel record " + std::to_string(it->second + 1) +
                                   " (the builder stores each channel once)");
            TRfChannel channel;
            const ChannelView<const std::uint8_t> view(r);
            const auto part = [&where](const Field& field) { return where + ", " + field.Name; };
            channel.TxFrequency.Set(
                Frequency(view.Transmit(), view.At(channel::Transmit), part(channel::Transmit)));
            channel.RxFrequency.Set(
                Frequency(view.Receive(), view.At(channel::Receive), part(channel::Receive)));
            channel.TxCtcss.Set(Tone(view.TransmitTone(), part(channel::TransmitTone)));
            channel.RxCtcss.Set(Tone(view.ReceiveTone(), part(channel::ReceiveTone)));
            const std::uint8_t flags = view.SpacingAndQLift();
            Check(view.SpacingAndQLiftKnown(), part(channel::SpacingAndQLift),
                  Hex(&flags, 1) + " is not one spacing with or without Q-Lift");
            // 20 kHz wins over 25 kHz, and 12.5 kHz applies when neither is set, so exactly one
            // spacing is set.
            channel.Spacing20k = view.Spacing20k() ? 1 : 0;
            channel.Spacing25k = view.Spacing25k() && channel.Spacing20k == 0 ? 1 : 0;
            channel.Spacing12k5 = channel.Spacing20k == 0 && channel.Spacing25k == 0 ? 1 : 0;
            channel.QLift = view.QLift() ? 1 : 0;
            Check(view.Holds(channel::Spare, 0x00), part(channel::Spare), "is not 00 00 00 00");
            channels_.push_back(channel);
        }
    }

    static std::string Numbered(const char* what, int index) {
        return std::string(what) + " " + std::to_string(index + 1);
    }

    std::string Frequency(std::uint32_t units, const std::uint8_t* bytes,
                          const std::string& where) {
        const std::string text = FrequencyText(units);
        // CheckFreqSpec returning 0 is taken as a valid frequency. The text is returned even when
        // invalid, and may be empty.
        Check(!text.empty() && CheckFreqSpec(text, 1, nullptr, 0) == 0, where,
              (text.empty() ? Hex(bytes, 3) : text + " MHz") +
                  " is not a frequency above 10 and below 1000 MHz");
        return text;
    }

    // Zero tenths means no tone, shown as "None". Otherwise the first tone of the CTCSS list whose
    // encoding matches is returned; the list is built once, on the first call.
    std::string Tone(unsigned tenths, const std::string& where) {
        if (tenths == 0)
            return "None";
        static const std::vector<std::string> kTones = StringsFrom(strings::kTones);
        for (const auto& tone : kTones)
            if (EncodeTone(tone) == tenths)
                return tone;
        // An unlisted value is still written in Hz, so 1035 tenths becomes "103.5", and a problem
        // is recorded.
        const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        Problem(where, text + " Hz is not a tone of the CTCSS list");
        return text;
    }

    // An address code of the given kind; the bank's own system ID is left out
    // of the text ("1234"), any other is written ("05-1234").
    std::string AddressCode(const std::uint8_t* code, int kind, unsigned systemId,
                            const std::string& where) {
        // Three zero bytes mean no code: empty text and no problem.
        if (AllAre(code, 3, 0x00))
            return {};
        if ((code[0] & kAddressKindMask) != kAddressKindBits[kind]) {
            Problem(where, Hex(code, 3) + " is not an address code of this kind");
            return {};
        }
        // The kind and system share the first byte, and the two bytes after it hold four BCD
        // digits. A shorter digit string after F fill is rejected as well.
        const auto digits = PackedDigits(code + 1, 4);
        if (!digits || digits->size() != 4) {
            Problem(where, Hex(code, 3) + " does not hold four BCD digits");
            return {};
        }
        const unsigned system = code[0] & kAddressSystemMask;
        if (system == systemId)
            return *digits;
        char text[16];
        // The system is padded to two digits: system 5 with digits 1234 gives "05-1234".
        std::snprintf(text, sizeof text, "%02u-%s", system, digits->c_str());
        return text;
    }

    void DecodeBanks(TBoardData& d) {
        // All MaxBanks records are visited. Those past the decoded count must be 00, and their PTT
        // entries must equal the no-number entry. lists_ gets one entry for each decoded bank, in
        // document order.
        const int banks = std::min(bankCount_, limits::kMaxBanks);
        for (int i = 0; i < MaxBanks; ++i) {
            const std::size_t at = Banks + BankSize * static_cast<std::size_t>(i);
            const std::size_t ptt = PttNumbers + PttNumberEntry * static_cast<std::size_t>(i);
            if (i >= banks) {
                Check(AllAre(&image_[at], BankSize, 0x00), Numbered("bank record", i),
                      "holds bytes beyond the bank count");
                Check(std::equal(kNoPttNumber.begin(), kNoPttNumber.end(), &image_[ptt]), At(ptt),
                      "set beyond the bank count");
                continue;
            }
            auto bank = std::make_unique<TBankData>();
            lists_.push_back(DecodeBank(*bank, &image_[at], &image_[ptt], i));
            d.Banks.Append(bank);
        }
    }

    std::vector<int> DecodeBank(TBankData& b, const std::uint8_t* r, const std::uint8_t* pttEntry,
                                int index) {
        const std::string record = Numbered("bank record", index) + ", ";
        const auto where = [&record](const Field& field) { return record + field.Name; };
        const BankView<const std::uint8_t> view(r);
        // The name, padded with blanks.
        const std::string_view name = view.Name();
        Check(name.find('\0') == std::string_view::npos, where(bank::Name), "holds a 00 byte");
        b.Name.Set(std::string(name));

        // The system ID is in the primary address, which is always of the
        // bank's own system.
        const std::uint8_t* primary = r + bank::PrimaryAddress;
        // A missing primary code, or one of another kind, leaves the system ID at 0 and the
        // document's field empty. AddressCode then writes codes of system 0 without a prefix.
        unsigned systemId = 0;
        if (!AllAre(primary, 3, 0x00) &&
            (primary[0] & kAddressKindMask) == kAddressKindBits[addresskind::PrimaryAddress])
            systemId = primary[0] & kAddressSystemMask;
        b.SystemId.Set(systemId > 0 ? std::to_string(systemId) : "");
        b.PagingCode.Set(AddressCode(primary, addresskind::PrimaryAddress, systemId,
                                     where(bank::PrimaryAddress)));

        DecodeButton(b, r, systemId, record);
        b.EmergencyOverride = Flag(view, where(bank::EmergencyOverride), bank::EmergencyOverrideOn);
        b.PriorityOverride = Flag(view, where(bank::PriorityOverride), bank::PriorityOverrideOn);
        const auto mode = view.SecureSpeech();
        Check(mode.has_value(), where(bank::SecureSpeech),
              Hex(r + bank::SecureSpeech, 1) + " is not a secure speech code");
        b.Scrambler = mode.value_or(0);
        DecodePtt(b, r + bank::PttAction, pttEntry, systemId, record);
        DecodeReceiveGroups(b, r + bank::ReceiveGroups, systemId, where(bank::ReceiveGroups));

        std::vector<int> slots;
        const int count = view.ChannelCount();
        Check(count <= limits::kMaxChannelsPerSite, where(bank::ChannelCount),
              std::to_string(count) + " channels; a site holds at most " +
                  std::to_string(limits::kMaxChannelsPerSite));
        // Entries are 1-based indices into the stored channel records and must be 0 past the
        // channel count. With a count of 2 and entries 3, 1, the slots are {2, 0}. An entry naming
        // no stored record is reported and left out of the list.
        for (std::size_t k = 0; k < bank::ChannelIndices.Width; ++k) {
            const int entry = view.ChannelIndex(k);
            if (static_cast<int>(k) >= count) {
                Check(entry == 0, where(bank::ChannelIndices), "set beyond the channel count");
                continue;
            }
            if (entry < 1 || entry > stored_) {
                Problem(where(bank::ChannelIndices),
                        "index " + std::to_string(entry) + " names no stored channel record");
                continue;
            }
            slots.push_back(entry - 1);
        }
        return slots;
    }

    void DecodeButton(TBankData& b, const std::uint8_t* r, unsigned systemId,
                      const std::string& where) {
        // The three choices are cleared first, so exactly one is set below, the fallback included.
        b.ButtonGroup = b.ButtonConnect = b.ButtonNone = 0;
        const std::uint8_t action = BankView<const std::uint8_t>(r).ButtonAction();
        const std::uint8_t* data = r + bank::ButtonData;
        const std::size_t width = bank::ButtonData.Width;
        // where already ends in ", ", so this reads "bank record 1, " followed by the field's
        // name.
        const std::string dataWhere = where + bank::ButtonData.Name;
        if (action == bank::kButtonGroup) {
            b.ButtonGroup = 1;
            b.ButtonPagingCode.Set(
                AddressCode(data, addresskind::GroupAction, systemId, dataWhere));
            Check(AllAre(data + 3, width - 3, 0x00), dataWhere,
                  "bytes after the group's code are not 00");
        } else if (action == bank::kButtonNone) {
            b.ButtonNone = 1;
            Check(AllAre(data, width, bank::kNoButtonData), dataWhere,
                  "set although the button has no action");
        } else if (IsRouteDigit(action)) {
            b.ButtonConnect = 1;
            b.ButtonRoute = action;
            const auto digits = PackedDigits(data, 15);
            Check(digits && Nibble(data, 15) == action, dataWhere,
                  Hex(data, width) + " is not a dial string with route " + std::to_string(action));
            b.ButtonNumber.Set(digits.value_or(""));
        } else {
            // An unknown action decodes as no action, so the bank still has exactly one choice
            // set.
            b.ButtonNone = 1;
            Problem(where + bank::ButtonAction.Name, Hex(&action, 1) + " is no button action");
        }
    }

    void DecodePtt(TBankData& b, const std::uint8_t* p, const std::uint8_t* entry,
                   unsigned systemId, const std::string& where) {
        b.PttGroup = b.PttConnect = b.PttNone = 0;
        // A PTT table entry counts as set when it differs from the no-number entry.
        const bool tableSet = !std::equal(kNoPttNumber.begin(), kNoPttNumber.end(), entry);
        const std::string actionWhere = where + bank::PttAction.Name;
        if (std::equal(bank::kPttNone.begin(), bank::kPttNone.end(), p)) {
            b.PttNone = 1;
            Check(!tableSet, actionWhere, "a PTT number is listed for a bank without one");
            return;
        }
        // A Connect action keeps its number in the PTT number table too; a
        // Group code holds no F nibble.
        const bool connect =
            tableSet || std::equal(kNoPttNumber.begin(), kNoPttNumber.end(), p + 1);
        if (!connect) {
            b.PttGroup = 1;
            b.PttPagingCode.Set(AddressCode(p, addresskind::GroupAction, systemId, actionWhere));
            return;
        }
        b.PttConnect = 1;
        b.PttRoute = p[0];
        Check(IsRouteDigit(p[0]), actionWhere, Hex(p, 1) + " is not a route of the route list");
        const auto digits = PackedDigits(p + 1, 4);
        // The four digits must be right in the action, and the same two bytes must appear in the
        // PTT number table.
        Check(digits.has_value() && std::equal(p + 1, p + 3, entry), actionWhere,
              Hex(p + 1, 2) + " is not the PTT number of the PTT number table (" + Hex(entry, 2) +
                  ")");
        b.PttNumber.Set(digits.value_or(""));
    }

    void DecodeReceiveGroups(TBankData& b, const std::uint8_t* groups, unsigned systemId,
                             const std::string& where) {
        // The first entry is the highest of the four codes.
        const std::size_t highest = bank::FirstReceiveGroup - bank::ReceiveGroups;
        // A copy is made so the Horn Alert bits can be removed without touching the image.
        std::uint8_t first[3] = {groups[highest], groups[highest + 1], groups[highest + 2]};
        // Horn Alert sets the top bits of the first group's code: with the
        // group present they read as its kind, with none as a bare E0.
        if ((first[0] & bank::kHornAlert) == bank::kHornAlert) {
            b.HornAlert = 1;
            // With no system bits and zero digit bytes, the code becomes 00 00 00, meaning no
            // group. Otherwise the receive-group kind bits are put back in place of the Horn Alert
            // bits.
            first[0] = (first[0] & kAddressSystemMask) == 0 && first[1] == 0 && first[2] == 0
                           ? 0x00
                           : static_cast<std::uint8_t>(kAddressKindBits[addresskind::ReceiveGroup] |
                                                       (first[0] & kAddressSystemMask));
        }
        std::vector<std::string> entries;
        for (int k = 0; k < 4; ++k) {
            // Codes are stored downward from the highest: entry k lies 3·k bytes below it.
            const std::uint8_t* code = k == 0 ? first : groups + highest - 3 * k;
            entries.push_back(AddressCode(code, addresskind::ReceiveGroup, systemId, where));
        }
        // Only trailing empty entries are dropped; empty ones in between stay. So the codes 1234,
        // none, 05-0001, none give "1234;;05-0001".
        while (!entries.empty() && entries.back().empty())
            entries.pop_back();
        std::string text;
        for (std::size_t k = 0; k < entries.size(); ++k)
            text += (k == 0 ? "" : ";") + entries[k];
        b.ReceiveGroups.Set(text);
    }

    void NoteWhatIsNotCarried() {
        // These four notes are added for every decoded image, whatever it holds.
        const std::pair<const char*, const char*> notes[] = {
            {"sites", "the image holds no site names; the sites are named Site 1, Site 2, ..."},
            {"password", "the image holds no document password; the document has none"},
            {"product", "the image holds only whether the model number begins with P; the "
                        "product is the default radio of that kind"},
            {"texts", "dial strings and numbers hold only their digits, a PTT number only its "
                      "last four, and fields of actions that are not chosen are empty"},
        };
        for (const auto& [where, what] : notes)
            result_.Findings.push_back({DecodeFinding::Type::NotCarried, where, what});
    }

    const TOptionImage& image_;
    DecodedImage result_;
    // Set from the checksum header, and may exceed the limit; DecodeBanks caps it.
    int bankCount_ = 0;
    // The count of stored channel records, set by DecodeChannels and used by DecodeBank to bound
    // channel indices.
    int stored_ = 0;
    std::vector<TRfChannel> channels_;
    std::vector<std::vector<int>> lists_; // each bank's channel records, 0-based
};

} // namespace

DecodedImage DecodeImage(const TOptionImage& image) {
    return Decoder(image).Run();
}

void NameSitesAfter(TBoardData& decoded, const TBoardData& original) {
    std::set<const TRfSite*> named;
    // Banks pair by position up to the shorter list. Each decoded site is named once, after the
    // first bank that reaches it, and banks without a site on either side are skipped.
    for (int i = 0; i < decoded.Banks.Count() && i < original.Banks.Count(); ++i) {
        TRfSite* site = decoded.Banks[i].Site;
        const TRfSite* source = original.Banks[i].Site;
        if (site == nullptr || source == nullptr || !named.insert(site).second)
            continue;
        site->SetName(source->Name.View());
    }
}

std::optional<std::uint8_t> ErasedFill(const TOptionImage& image) {
    // FF is tried before 00. Only an image made of one of these bytes throughout counts as erased.
    for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0x00}})
        if (std::all_of(image.begin(), image.end(), [fill](std::uint8_t b) { return b == fill; }))
            return fill;
    return std::nullopt;
}

std::vector<std::string> DescribeBoardContent(const TOptionImage& image) {
    // An erased memory is reported before decoding, so a blank board yields one line instead of a
    // list of problems.
    if (const auto fill = ErasedFill(image))
        return {std::string("an erased memory (every byte ") + (*fill == 0xFF ? "FF" : "00") + ")"};
    const DecodedImage decoded = DecodeImage(image);
    const auto problems = decoded.Problems();
    if (!problems.empty())
        return {"bytes that no document makes: " + std::to_string(problems.size()) + " field(s)",
                "first: " + problems.front()->Text()};
    const TBoardData& d = *decoded.Document;
    // The model bit is read again from the header, because the decoded product is only a default
    // of that kind.
    const bool modelBit =
        (HeaderView<const std::uint8_t>(image.data() + boardmemory::Header).MicrophoneAndModel() &
         boardmemory::header::kModelBeginsWithP) != 0;
    // "Checksum good" holds here, because a wrong checksum would have been a problem above.
    return {"a configuration: " + std::to_string(d.Sites.Count()) + " site(s), " +
                std::to_string(d.Banks.Count()) + " bank(s), checksum good",
            std::string("product: the image names none; it holds only that the model number ") +
                (modelBit ? "begins" : "does not begin") + " with P"};
}
