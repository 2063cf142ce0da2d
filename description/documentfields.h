// One description of every field of a document: its JSON key, its label,
// what it holds and how it is read from and written to its record. The
// summary of zeltool show, the configuration sheet, the document diff and
// the JSON exchange are walks over it, so that they name and read each field
// alike; a new option of a record is one line here.
#pragma once

#include "document/buttongroups.h"
#include "document/records.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fields {

enum class Kind {
    Text,  // a text of at most MaxLength characters
    Flag,  // on or off
    OneOf, // one of Choices: a group of radio buttons, or a list's line
    Route, // a route digit of the route list
    Site,  // a bank's site: a site of the document, or none
};

// How the board keeps a text field, for telling what it keeps of a value
// from how it is written: the text as it stands, its digits (a dial
// string's punctuation is for people), its code entries (a code without a
// system is one of its bank's), or only within the codes it completes (a
// bank's system ID).
enum class OnBoard { AsItIs, Digits, Codes, InCodes };

template <typename Record> struct Field {
    using RecordType = Record;
    const char* Key;   // in JSON
    const char* Label; // in every view; starts in lower case unless a name
    Kind Type;
    // What a text field admits, as the editors check it (none: any text).
    std::size_t MaxLength = 0;
    // What its record holds: at least MaxLength, more where the editor
    // admits less (a primary paging code of 4 in a field of 7).
    std::size_t Holds = 0;
    bool (*Valid)(std::string_view) = nullptr;
    std::string Rule; // the check in words
    // The only characters its editor lets be typed ("0-9"), when it takes
    // only some.
    const char* Characters = nullptr;
    // How the editor turns typed text into the field's (the ESN's capitals).
    std::string (*Typed)(std::string_view) = nullptr;
    // A text field's bytes.
    std::string_view (*Text)(const Record&) = nullptr;
    void (*SetText)(Record&, std::string_view) = nullptr;
    // A flag (0 or 1), a chosen button or line (its index), a route digit.
    std::int32_t (*Value)(const Record&) = nullptr;
    void (*SetValue)(Record&, std::int32_t) = nullptr;
    // The texts of a one-of field's buttons or lines, in order.
    std::vector<std::string> (*Choices)() = nullptr;
    // A group of radio buttons kept one flag a button: which are set (bit i
    // for the i-th choice), however many; a document may hold none or
    // several. None for a pair kept as one flag, which always holds one.
    std::uint32_t (*Buttons)(const Record&) = nullptr;
    void (*SetButtons)(Record&, std::uint32_t) = nullptr;
    // A list's line kept as a number: the record holds any number, not only
    // a choice's.
    bool AnyValue = false;
    // The JSON object of a field kept in a nested one ("ptt"), or none.
    const char* Group = nullptr;
    // A secret (the password): views that show settings say only whether
    // it is set.
    bool Secret = false;
    // The unit a text field's number is in ("MHz"), or none.
    const char* Unit = nullptr;
    OnBoard Kept = OnBoard::AsItIs;
};

const std::vector<Field<TProductData>>& ProductFields();
const std::vector<Field<TGlobalData>>& GeneralFields();
const std::vector<Field<TRfChannel>>& ChannelFields();
// A bank's fields but its site, which refers to a site of the document.
const std::vector<Field<TBankData>>& BankFields();

// The text a one-of field shows for its value. A value outside the choices
// (a secure-speech line never chosen) reads as the first, as the image
// builder writes it.
template <typename Record>
std::string ChoiceText(const Field<Record>& field, const Record& record) {
    const std::int32_t value = field.Value(record);
    const auto choices = field.Choices();
    if (value >= 0 && static_cast<std::size_t>(value) < choices.size())
        return choices[static_cast<std::size_t>(value)];
    return choices.front();
}

// The described field of `list` with this key (in `group`'s object, when
// one is named): the editors take its limits, rules and choices here.
template <typename Record>
const Field<Record>& Described(const std::vector<Field<Record>>& list, std::string_view key,
                               const char* group = nullptr) {
    for (const auto& field : list)
        if (key == field.Key && (group == nullptr) == (field.Group == nullptr) &&
            (group == nullptr || std::string_view(group) == field.Group))
            return field;
    throw std::logic_error("no described field " + std::string(key));
}

// What a one-of field holds, said truly: its choice; for a group of buttons
// of which none or several are set, "none" or those set ("12.5 kHz and 25
// kHz"), which the editor would show as ChoiceText.
template <typename Record>
std::string StoredChoice(const Field<Record>& field, const Record& record) {
    if (field.Buttons == nullptr)
        return ChoiceText(field, record);
    const std::uint32_t set = field.Buttons(record);
    const auto choices = field.Choices();
    std::string words;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if ((set >> i) & 1u)
            words += (words.empty() ? "" : " and ") + choices[i];
    return words.empty() ? std::string("none") : words;
}

// A label at the start of a line or a heading: its first letter upper case.
std::string Capitalized(const char* label);

} // namespace fields
