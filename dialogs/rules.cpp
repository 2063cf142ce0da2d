/*
 * Pure text rules behind the editing dialogs: keystroke filters for frequency and ESN fields,
 * arrow stepping through TFqValue, the mapping between stored product pairs and displayed names,
 * whole-field checks, and prefix matching for paging and receive-group codes. Filters return the
 * text to keep, or nullopt to refuse the keystroke. Checks return a pass flag together with the id
 * of the message that reports a failure.
 */
#include "dialogs/rules.h"

#include "document/fqvalue.h"
#include "document/limits.h"
#include "programming/fieldrules.h"
#include "radios/builtin.h"
#include "resources/stringtable.h"

#include <algorithm>
#include <cstdio>

std::optional<std::string> FilterFrequencyInput(std::string_view text, bool caretAtEnd) {
    if (!OnlyCharacters(text, "0-9."))
        return std::nullopt;
    if (!caretAtEnd)
        return std::string(text);
    // Any points already present are dropped and one point is placed after the third digit.
    // Example: "1234" becomes "123.4"; "123" becomes "123."; "1234567890" becomes "123.4567890",
    // which is then cut to "123.45678".
    std::string rebuilt;
    int digits = 0;
    for (const char c : text) {
        if (c == '.')
            continue;
        rebuilt += c;
        if (++digits == 3)
            rebuilt += '.';
    }
    return rebuilt.substr(0, 9);
}

std::string StepFrequencyText(std::string_view text, int steps) {
    TFqValue value(text);
    // Zero steps goes to StepDown(0).
    if (steps > 0)
        value.StepUp(steps);
    else
        value.StepDown(-steps);
    return value.Format();
}

namespace {

bool Is(const radios::RadioPair& radio, std::string_view productName,
        std::string_view modelNumber) {
    return productName == radio.ProductName && modelNumber == radio.ModelNumber;
}

ProductChoice Default(const radios::RadioPair& radio) {
    return {std::string(radio.ProductName), std::string(radio.ModelNumber), false};
}

} // namespace

// Both name and model must match a default pair exactly for the "Default" texts to appear.
ProductTexts ProductDisplay(std::string_view productName, std::string_view modelNumber) {
    if (Is(radios::kMobile, productName, modelNumber))
        return {"Mobile", "Default"};
    if (Is(radios::kPortable, productName, modelNumber))
        return {"Portable", "Default"};
    return {std::string(productName), std::string(modelNumber)};
}

// The comparison is case-sensitive. Any other text is cut to kProductText characters and flagged
// for a library check.
ProductChoice ProductFromTexts(std::string_view productText, std::string_view modelText) {
    if (productText == "Mobile")
        return Default(radios::kMobile);
    if (productText == "Portable")
        return Default(radios::kPortable);
    return {std::string(productText.substr(0, limits::kProductText)),
            std::string(modelText.substr(0, limits::kProductText)), true};
}

std::optional<std::string> FilterEsnInput(std::string_view text, bool caretAtEnd) {
    std::string result(text);
    if (caretAtEnd)
        for (char& c : result)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    // The check runs after upper-casing, so typed "ab" at the end is judged as "AB".
    if (!IsValidEsnText(result))
        return std::nullopt;
    return result;
}

FieldCheck CheckSystemIdField(std::string_view text) {
    return {IsValidSystemId(text), strings::kOutOfRange};
}

FieldCheck CheckPageCodeField(std::string_view text) {
    return {IsValidPageCode(text), strings::kInvalidPagingCode};
}

FieldCheck CheckJoinCodeField(std::string_view text) {
    return {IsValidJoinCode(text), strings::kInvalidPagingCode};
}

FieldCheck CheckCharactersField(std::string_view text, std::string_view allowed) {
    return {OnlyCharacters(text, allowed), strings::kInvalidCharacter};
}

namespace {

// Reads one code of the pictures, "####" or "##-####", from `at` as far as
// the text goes; false when a character cannot belong to it. `complete`
// tells whether a whole code was read.
bool ReadCode(std::string_view text, std::size_t& at, bool& complete) {
    // Traces: "12-3" reads 1, 2, the hyphen and 3, then returns true with complete false and at 4.
    // "123-" fails because the hyphen comes after three digits. "1234" stops complete with at 4.
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    std::size_t digits = 0;
    bool hyphen = false;
    complete = false;
    // The loop stops as soon as a fourth digit after the start or after the hyphen is read,
    // leaving `at` on the next character.
    while (at < text.size() && !complete) {
        if (digit(at)) {
            ++digits;
        } else if (text[at] == '-' && digits == 2 && !hyphen) {
            hyphen = true;
            digits = 0;
        } else {
            return false;
        }
        ++at;
        complete = digits == 4;
    }
    return true;
}

} // namespace

bool CouldBecomePageCode(std::string_view text) {
    std::size_t at = 0;
    bool complete = false;
    // "12345" fails: the code completes at 4 and one character is left over.
    return ReadCode(text, at, complete) && at == text.size();
}

// Each pass either moves `at` forward or returns false, so the loop ends. Empty text passes.
// Example: "1234;56" reads one full code, skips ';' and accepts the partial "56". "12345" passes
// too, since ';' is optional.
bool CouldBecomeJoinCode(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        bool complete = false;
        if (!ReadCode(text, at, complete))
            return false;
        if (complete && at < text.size() && text[at] == ';')
            ++at;
    }
    return true;
}
