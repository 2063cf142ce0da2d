/*
 * Converts between one-byte Windows-1252 document text and UTF-8. Bytes map to code points through
 * a 32-entry table for 0x80..0x9F and as themselves elsewhere; a search of the same table goes the
 * other way. A strict UTF-8 decoder serves two paths: the import path stops at the first code
 * point the code page lacks, and the display path writes control characters and undecodable bytes
 * as escapes instead of failing. Field text is document text with one more refusal, a NUL byte.
 */
#include "document/windows1252.h"

#include <array>

namespace {

// 0x80..0x9F; the five bytes the code page leaves open stand for the C1
// control character of the same value, as browsers read them.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes; its only caller passes code points from Windows1252ToCodePoint, which
// are all below 0x10000. For example U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of strict UTF-8 (no overlong forms, no surrogates), or
// nothing; `at` moves past it.
std::optional<char32_t> NextCodePoint(std::string_view utf8, std::size_t& at) {
    // Precondition: at < utf8.size(), which every caller's loop keeps.
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // The whole sequence must lie inside the input, so a sequence cut off at the end fails instead
    // of reading past it.
    if (utf8.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (0xC0 0x80 decodes to 0, below 0x80), values past U+10FFFF that leads
    // 0xF5..0xF7 can produce (0xF5 starts at 0x140000), and surrogate halves.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // `at` moves only on success, so a caller still knows where the failing byte is.
    at += length;
    return c;
}

} // namespace

char32_t Windows1252ToCodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

std::optional<unsigned char> CodePointToWindows1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    // A code point that is neither in the identity ranges nor in the table, such as U+4E2D, has no
    // byte and yields nothing.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string DocumentTextToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text)
        AppendUtf8(out, Windows1252ToCodePoint(static_cast<unsigned char>(byte)));
    return out;
}

std::optional<std::string> Utf8ToDocumentText(std::string_view utf8, std::size_t* badCharacter) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto c = NextCodePoint(utf8, at);
        const auto byte = c ? CodePointToWindows1252(*c) : std::nullopt;
        if (!byte) {
            if (badCharacter != nullptr)
                *badCharacter = out.size();
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
    }
    return out;
}

std::optional<std::string> Utf8ToFieldText(std::string_view utf8, std::size_t* badCharacter) {
    auto text = Utf8ToDocumentText(utf8, badCharacter);
    if (!text)
        return std::nullopt;
    // Each character is one byte here, so the NUL's byte offset is also its character index.
    if (const auto nul = text->find('\0'); nul != std::string::npos) {
        if (badCharacter != nullptr)
            *badCharacter = nul;
        return std::nullopt;
    }
    return text;
}

std::string VisibleText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto escape = [&out](unsigned value) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[(value >> 4) & 0xF];
        out += kHex[value & 0xF];
    };
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t start = at;
        const auto c = NextCodePoint(utf8, at);
        // An undecodable byte is escaped on its own and decoding resumes at the next byte, so the
        // bytes 61 FF 62 come out as a, \xff, b.
        if (!c) {
            escape(static_cast<unsigned char>(utf8[start]));
            at = start + 1;
        } else if (*c == U'\n') {
            out += "\\n";
        } else if (*c == U'\r') {
            out += "\\r";
        } else if (*c == U'\t') {
            out += "\\t";
        } else if (*c < 0x20 || (*c >= 0x7F && *c < 0xA0)) {
            escape(static_cast<unsigned>(*c));
        } else {
            // A printable code point is copied as its original UTF-8 bytes, which needs no
            // re-encoding.
            out.append(utf8.substr(start, at - start));
        }
    }
    return out;
}

std::string DocumentTextForPeople(std::string_view text) {
    return VisibleText(DocumentTextToUtf8(text));
}
