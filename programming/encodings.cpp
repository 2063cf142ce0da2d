/*
 * Converts document texts into encoded fields of the option-board image and checks frequency and
 * tone texts. Numbers are read with strtod, scaled, and truncated with a small slack. SetNibble
 * packs single digits into nibbles, and PackBcd4, PackDialString and PackAddressCode build on it.
 * Code lists are read one ';'-separated entry at a time by ParseCodeEntry, which both the image
 * builder and the field validators call, so both accept the same entries.
 */
#include "programming/encodings.h"

#include "document/limits.h"
#include "radios/boardmemory.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A decimal text lies a hair below its exact value in binary; this much of
// a unit absorbs that before truncation without moving any real value.
constexpr double kRepresentationSlack = 1e-6;

std::uint32_t TruncateUnits(double units) {
    // Negative numbers and NaN both give 0; the negated comparison is what catches NaN.
    if (!(units > 0))
        return 0;
    // For example "146.52" gives 146520000 / 125 = 1172160; the binary product may land just under
    // that, and the slack keeps it from truncating to 1172159.
    return static_cast<std::uint32_t>(std::trunc(units + kRepresentationSlack));
}

} // namespace

double LeadingNumber(std::string_view text) {
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::uint32_t EncodeFrequency(std::string_view text) {
    return TruncateUnits(LeadingNumber(text) * 1'000'000.0 / 125.0);
}

std::uint16_t EncodeTone(std::string_view text) {
    if (text == "None")
        return 0;
    // "67.0" gives 670; a text with no leading number gives 0, like "None".
    return static_cast<std::uint16_t>(TruncateUnits(LeadingNumber(text) * 10.0));
}

void SetNibble(std::uint8_t* buffer, int n, unsigned value) {
    std::uint8_t& byte = buffer[n / 2];
    if (n % 2 == 0)
        byte = static_cast<std::uint8_t>((byte & 0x0F) | ((value & 0x0F) << 4));
    else
        byte = static_cast<std::uint8_t>((byte & 0xF0) | (value & 0x0F));
}

// Writes nibbles 3 down to 0, so 12345 becomes the bytes 23 45 and any digit above the fourth is
// dropped.
void PackBcd4(std::uint32_t value, std::uint8_t* dest) {
    for (int n = 3; n >= 0; --n) {
        SetNibble(dest, n, value % 10);
        value /= 10;
    }
}

void PackDialString(std::uint8_t* dest, std::string_view text, unsigned typeDigit) {
    char digits[256];
    int collected = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9' && collected < 256)
            digits[collected++] = c;
    }
    std::memset(dest, 0xFF, 8);
    // Beyond 15 digits only the first 15 are kept; ten digits land in nibbles 5..14, leaving
    // nibbles 0..4 as F.
    const int count = collected < 15 ? collected : 15;
    for (int i = 0; i < count; ++i)
        SetNibble(dest, 15 - count + i, static_cast<unsigned>(digits[i] - '0'));
    SetNibble(dest, 15, typeDigit);
}

namespace {

// The entry starts after its leading blanks; returns how many were skipped.
std::size_t SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

} // namespace

int ParseCodeEntry(std::string_view text, unsigned& systemId, unsigned& code, int& consumed) {
    systemId = 0;
    code = 0;
    consumed = 0;
    text.remove_prefix(SkipBlanks(text));
    const std::string entry(text);
    const char* start = entry.c_str();
    unsigned first = 0;
    unsigned second = 0;
    int matched = 0;
    // A ';' right after the matched text belongs to this entry.
    auto afterEntry = [&](int length) { return length + (start[length] == ';' ? 1 : 0); };
    // Both values must be filled; "1234" matches only two digits and no '-' here, so it falls
    // through to the four-digit form below.
    if (std::sscanf(start, "%2u-%4u%n", &first, &second, &matched) == 2) {
        consumed = afterEntry(matched);
        // An out-of-range system still yields its code digits.
        code = second;
        if (first <= static_cast<unsigned>(limits::kMaxSystemId)) {
            systemId = first;
            return 2;
        }
        // Returns -1 with consumed and code already set, so callers can still step past the entry.
        return -1;
    }
    matched = 0;
    if (std::sscanf(start, "%4u%n", &first, &matched) == 1) {
        code = first;
        consumed = afterEntry(matched);
        return 1;
    }
    // An empty entry between separators takes one character and reads as empty.
    if (start[0] == ';') {
        consumed = 1;
        return 0;
    }
    if (start[0] == '\0')
        return 0;
    return -1;
}

int PackAddressCode(std::uint8_t* dest, unsigned defaultSystemId, int kind, std::string_view text) {
    std::memset(dest, 0, 3);
    unsigned systemId = 0;
    unsigned code = 0;
    int consumed = 0;
    const int result = ParseCodeEntry(text, systemId, code, consumed);
    // Empty and unreadable entries both leave byte 0 as zero, and the BCD holds whatever code was
    // parsed, which is 0 except after an out-of-range system.
    if (result <= 0)
        kind = addresskind::Empty;
    else if (result == 1)
        systemId = defaultSystemId;
    if (kind >= 1 && kind <= 4)
        dest[0] = static_cast<std::uint8_t>((systemId & boardmemory::kAddressSystemMask) |
                                            boardmemory::kAddressKindBits[kind]);
    PackBcd4(code, dest + 1);
    // ParseCodeEntry stripped the leading blanks, so they are added back for the caller to advance
    // past.
    return consumed + static_cast<int>(SkipBlanks(text));
}

void MarkDigits(std::string& text) {
    static constexpr char kMarks[] = ")!@#$%^&*(";
    for (char& c : text)
        if (c >= '0' && c <= '9')
            c = kMarks[c - '0'];
}

int CheckFreqSpec(std::string_view text, int side, std::string* out, std::int32_t voidSpecs) {
    const std::string copy(text.substr(0, 11));
    if (Check_Freq(copy.c_str(), side) == 0)
        return 0;
    std::string marked(text);
    MarkDigits(marked);
    // With voidSpecs set, the shift-marked form is tried as well and, when accepted, is what `out`
    // receives.
    if (voidSpecs != 0 && Check_Freq(marked.c_str(), side) == 0) {
        if (out != nullptr)
            *out = marked;
        return 0;
    }
    if (out != nullptr)
        *out = std::string(text);
    return -1;
}

extern "C" {

std::int32_t Check_Freq(const char* text, std::int32_t) {
    const double megahertz = LeadingNumber(text != nullptr ? text : "");
    // side is unused; the range is exclusive, so 10 and 1000 MHz themselves fail.
    return megahertz > 10 && megahertz < 1000 ? 0 : -1;
}

std::int32_t Check_TSQCode(const char* text) {
    const double hertz = LeadingNumber(text != nullptr ? text : "");
    return hertz > 10 && hertz < 300 ? 0 : -1;
}

void StepFreqUp(char*, std::int32_t) {}
void StepFreqDown(char*, std::int32_t) {}
std::int32_t Pack_Mode(std::int32_t, std::int32_t) {
    return 0;
}
std::int32_t UnPack_Mode(std::int32_t, std::int32_t) {
    return 0;
}
void Set_Timeout(std::int32_t, std::int32_t) {}

} // extern "C"
