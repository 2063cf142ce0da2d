// The option board's records as values: views over the bytes of the memory
// map whose setters and getters write and read the same bytes, so that the
// image builder and the decoder share every byte value (a flag's "on", a
// mark, an action's code) and every layout of a number. A getter answers
// nothing where the bytes are none that a setter writes.
#pragma once

#include "radios/boardmemory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace boardmemory {

// A flag kept as one byte: `On`, or `Off`.
struct ByteFlag {
    Field Where;
    std::uint8_t On;
    std::uint8_t Off;
};
// A flag kept as two bytes: `On` twice, or 00 00.
struct PairFlag {
    Field Where;
    std::uint8_t On;
};

namespace header {
constexpr PairFlag BusyDetectCtcss{BusyDetect, 0xFF};
constexpr PairFlag ConventionalOn{Conventional, 0xFF};
constexpr PairFlag ClearChannelAlertOn{ClearChannelAlert, 0xFF};
constexpr PairFlag RadioKillDisabled{RadioKill, 0x03};
constexpr ByteFlag DisconnectBeepSounds{DisconnectBeep, 0x01, 0x00};
constexpr std::uint8_t kMicrophoneDelayed = 0x01;
constexpr std::uint8_t kModelBeginsWithP = 0x02;
constexpr std::uint8_t kUserProgrammingAllowed = 0x01;
constexpr std::uint8_t kKeypadCallsUnrestricted = 0x02;
constexpr std::uint8_t kEndMark = 0xC3;
} // namespace header

namespace checksumheader {
constexpr std::uint8_t kMark = 0x0A;
} // namespace checksumheader

namespace bank {
constexpr std::uint8_t kNamePad = ' ';
constexpr std::uint8_t kButtonGroup = 0x0A; // any other byte but kButtonNone: a connect's route
constexpr std::uint8_t kButtonNone = 0xFF;
constexpr std::uint8_t kNoButtonData = 0xFF; // the button data of a button without action
constexpr ByteFlag EmergencyOverrideOn{EmergencyOverride, 0xFF, 0x00};
constexpr ByteFlag PriorityOverrideOn{PriorityOverride, 0xFF, 0x00};
// A PTT without action: 0F 00 00; a connect call: its route's low nibble,
// then the PTT number as in the PTT number table.
constexpr std::array<std::uint8_t, 3> kPttNone = {0x0F, 0x00, 0x00};
// The horn alert: the top three bits of the first receive group's code.
constexpr std::uint8_t kHornAlert = 0xE0;
} // namespace bank

namespace channel {
constexpr std::uint8_t kQLift = 0x01;
constexpr std::uint8_t kSpacing20k = 0x02;
constexpr std::uint8_t kSpacing25k = 0x04; // neither: 12.5 kHz
} // namespace channel

// A PTT number table entry that lists no number.
constexpr std::array<std::uint8_t, PttNumberEntry> kNoPttNumber = {0xFF, 0xFF};

// A view of one record (or region) at `Byte*`: reading for a const byte,
// writing too otherwise.
template <typename Byte> class RecordView {
  public:
    explicit RecordView(Byte* record) : r_(record) {}
    Byte* At(const Field& field) const { return r_ + field.Offset; }

    std::optional<bool> Get(const ByteFlag& flag) const {
        const std::uint8_t byte = r_[flag.Where];
        if (byte == flag.On || byte == flag.Off)
            return byte == flag.On;
        return std::nullopt;
    }
    void Set(const ByteFlag& flag, bool on) requires(!std::is_const_v<Byte>) {
        r_[flag.Where] = on ? flag.On : flag.Off;
    }

    std::optional<bool> Get(const PairFlag& flag) const {
        const Byte* pair = At(flag.Where);
        if (pair[0] != pair[1] || (pair[0] != flag.On && pair[0] != 0x00))
            return std::nullopt;
        return pair[0] == flag.On;
    }
    void Set(const PairFlag& flag, bool on) requires(!std::is_const_v<Byte>) {
        Fill(flag.Where, on ? flag.On : 0x00);
    }

    // A field that holds one byte value throughout.
    bool Holds(const Field& field, std::uint8_t value) const {
        for (std::size_t i = 0; i < field.Width; ++i)
            if (r_[field.Offset + i] != value)
                return false;
        return true;
    }
    void Fill(const Field& field, std::uint8_t value) requires(!std::is_const_v<Byte>) {
        for (std::size_t i = 0; i < field.Width; ++i)
            r_[field.Offset + i] = value;
    }

    // Big-endian numbers of two and three bytes.
    std::uint32_t Number(const Field& field) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < field.Width; ++i)
            value = (value << 8) | r_[field.Offset + i];
        return value;
    }
    void SetNumber(const Field& field, std::uint32_t value) requires(!std::is_const_v<Byte>) {
        for (std::size_t i = field.Width; i-- > 0; value >>= 8)
            r_[field.Offset + i] = static_cast<std::uint8_t>(value & 0xFF);
    }

  protected:
    Byte* r_;
};

// The general options at the start of the memory.
template <typename Byte> class HeaderView : public RecordView<Byte> {
  public:
    using RecordView<Byte>::RecordView;
    using Base = RecordView<Byte>;

    std::uint8_t MicrophoneAndModel() const { return this->r_[header::MicrophoneAndModel]; }
    void SetMicrophoneAndModel(bool delayed,
                               bool modelBeginsWithP) requires(!std::is_const_v<Byte>) {
        this->r_[header::MicrophoneAndModel] =
            static_cast<std::uint8_t>((delayed ? header::kMicrophoneDelayed : 0) |
                                      (modelBeginsWithP ? header::kModelBeginsWithP : 0));
    }
    // Both bits; nothing when the two bytes differ or other bits are set.
    std::optional<std::uint8_t> UserProgramming() const {
        const Byte* user = this->At(header::UserProgramming);
        constexpr std::uint8_t kKnown =
            header::kUserProgrammingAllowed | header::kKeypadCallsUnrestricted;
        if (user[0] != user[1] || (user[0] & ~kKnown) != 0)
            return std::nullopt;
        return user[0];
    }
    void SetUserProgramming(bool allowed,
                            bool keypadUnrestricted) requires(!std::is_const_v<Byte>) {
        this->Fill(
            header::UserProgramming,
            static_cast<std::uint8_t>((allowed ? header::kUserProgrammingAllowed : 0) |
                                      (keypadUnrestricted ? header::kKeypadCallsUnrestricted : 0)));
    }
    bool EndMarked() const { return this->Holds(header::EndMark, header::kEndMark); }
    void SetEndMark() requires(!std::is_const_v<Byte>) {
        this->Fill(header::EndMark, header::kEndMark);
    }
};

// A channel record.
template <typename Byte> class ChannelView : public RecordView<Byte> {
  public:
    using RecordView<Byte>::RecordView;

    // Frequencies in units of 125 Hz, tones in tenths of a hertz.
    std::uint32_t Transmit() const { return this->Number(channel::Transmit); }
    void SetTransmit(std::uint32_t units) requires(!std::is_const_v<Byte>) {
        this->SetNumber(channel::Transmit, units);
    }
    std::uint32_t Receive() const { return this->Number(channel::Receive); }
    void SetReceive(std::uint32_t units) requires(!std::is_const_v<Byte>) {
        this->SetNumber(channel::Receive, units);
    }
    std::uint16_t TransmitTone() const {
        return static_cast<std::uint16_t>(this->Number(channel::TransmitTone));
    }
    void SetTransmitTone(std::uint16_t tenths) requires(!std::is_const_v<Byte>) {
        this->SetNumber(channel::TransmitTone, tenths);
    }
    std::uint16_t ReceiveTone() const {
        return static_cast<std::uint16_t>(this->Number(channel::ReceiveTone));
    }
    void SetReceiveTone(std::uint16_t tenths) requires(!std::is_const_v<Byte>) {
        this->SetNumber(channel::ReceiveTone, tenths);
    }

    std::uint8_t SpacingAndQLift() const { return this->r_[channel::SpacingAndQLift]; }
    // One spacing at most (12.5 kHz when neither other is set), and no other bit.
    bool SpacingAndQLiftKnown() const {
        const std::uint8_t flags = SpacingAndQLift();
        constexpr std::uint8_t kBoth = channel::kSpacing20k | channel::kSpacing25k;
        return (flags & ~(kBoth | channel::kQLift)) == 0 && (flags & kBoth) != kBoth;
    }
    bool QLift() const { return (SpacingAndQLift() & channel::kQLift) != 0; }
    bool Spacing20k() const { return (SpacingAndQLift() & channel::kSpacing20k) != 0; }
    bool Spacing25k() const { return (SpacingAndQLift() & channel::kSpacing25k) != 0; }
    void SetSpacingAndQLift(bool spacing20k, bool spacing25k,
                            bool qLift) requires(!std::is_const_v<Byte>) {
        this->r_[channel::SpacingAndQLift] = static_cast<std::uint8_t>(
            (spacing20k ? channel::kSpacing20k : 0) | (spacing25k ? channel::kSpacing25k : 0) |
            (qLift ? channel::kQLift : 0));
    }
};

// The checksummed area's head.
template <typename Byte> class ChecksumHeaderView : public RecordView<Byte> {
  public:
    using RecordView<Byte>::RecordView;

    bool Marked() const { return this->r_[checksumheader::Mark] == checksumheader::kMark; }
    void SetMark() requires(!std::is_const_v<Byte>) {
        this->r_[checksumheader::Mark] = checksumheader::kMark;
    }
    std::uint8_t BankCount() const { return this->r_[checksumheader::BankCount]; }
    void SetBankCount(int count) requires(!std::is_const_v<Byte>) {
        this->r_[checksumheader::BankCount] = static_cast<std::uint8_t>(count & 0xFF);
    }
};

// A bank record.
template <typename Byte> class BankView : public RecordView<Byte> {
  public:
    using RecordView<Byte>::RecordView;

    // The name as stored, its padding blanks dropped.
    std::string_view Name() const {
        const Byte* name = this->At(bank::Name);
        std::size_t length = bank::Name.Width;
        while (length > 0 && name[length - 1] == bank::kNamePad)
            --length;
        return {reinterpret_cast<const char*>(name), length};
    }
    void SetName(std::string_view name) requires(!std::is_const_v<Byte>) {
        this->Fill(bank::Name, bank::kNamePad);
        for (std::size_t i = 0; i < name.size() && i < bank::Name.Width; ++i)
            this->r_[bank::Name + i] = static_cast<std::uint8_t>(name[i]);
    }

    std::uint8_t ButtonAction() const { return this->r_[bank::ButtonAction]; }
    void SetButtonAction(std::uint8_t action) requires(!std::is_const_v<Byte>) {
        this->r_[bank::ButtonAction] = action;
    }

    // The secure-speech mode (0: off, 1..4) of the byte; nothing for a byte
    // of no mode.
    std::optional<int> SecureSpeech() const {
        for (std::size_t mode = 0; mode < std::size(kSecureSpeechCodes); ++mode)
            if (this->r_[bank::SecureSpeech] == kSecureSpeechCodes[mode])
                return static_cast<int>(mode);
        return std::nullopt;
    }
    void SetSecureSpeech(int mode) requires(!std::is_const_v<Byte>) {
        this->r_[bank::SecureSpeech] = kSecureSpeechCodes[static_cast<std::size_t>(mode)];
    }

    bool PttNone() const {
        const Byte* ptt = this->At(bank::PttAction);
        return ptt[0] == bank::kPttNone[0] && ptt[1] == bank::kPttNone[1] &&
               ptt[2] == bank::kPttNone[2];
    }
    void SetPttNone() requires(!std::is_const_v<Byte>) {
        for (std::size_t i = 0; i < bank::kPttNone.size(); ++i)
            this->r_[bank::PttAction + i] = bank::kPttNone[i];
    }

    std::uint8_t ChannelCount() const { return this->r_[bank::ChannelCount]; }
    // The channel record (1-based) of the bank's k-th channel.
    std::uint8_t ChannelIndex(std::size_t k) const { return this->r_[bank::ChannelIndices + k]; }
    void AddChannelIndex(std::uint8_t slot) requires(!std::is_const_v<Byte>) {
        this->r_[bank::ChannelIndices + this->r_[bank::ChannelCount]] = slot;
        ++this->r_[bank::ChannelCount];
    }
};

} // namespace boardmemory
