// A described field's value in words, one way for every output: the
// summary, the sheet, the diff and the channels' CSV each give only their
// style (their words for a flag, an empty text, how a text is written),
// and every field is read as its kind says.
#pragma once

#include "description/documentfields.h"
#include "programming/routes.h"

#include <string>
#include <string_view>

namespace fields {

// How one output writes values.
struct Words {
    const char* Yes; // a flag that is on
    const char* No;
    const char* Empty; // an empty text
    // A document text as this output writes it (for a person, for HTML, ...).
    std::string (*Text)(std::string_view documentText);
    // A choice's or a route's words as this output writes them; none: as
    // they are.
    std::string (*Plain)(std::string_view utf8) = nullptr;
    // A route as the list's line ("9 (Operator)"), else its number.
    bool RouteLines = false;
    // What a secret (the password) reads as, set and not; none: the text.
    const char* SecretSet = nullptr;
    const char* SecretEmpty = nullptr;
};

// An arrow between a value and what it becomes: " → ".
inline constexpr const char* kChangeArrow = " \xE2\x86\x92 ";

inline std::string Plainly(const Words& words, std::string utf8) {
    return words.Plain != nullptr ? words.Plain(utf8) : utf8;
}

// The words of a field's value; a bank's site, which names a site of the
// document, is the caller's to write.
template <typename Record>
std::string Said(const Field<Record>& field, const Record& record, const Words& words) {
    switch (field.Type) {
    case Kind::Text: {
        const std::string_view text = field.Text(record);
        if (field.Secret && words.SecretSet != nullptr)
            return text.empty() ? words.SecretEmpty : words.SecretSet;
        return text.empty() ? std::string(words.Empty) : words.Text(text);
    }
    case Kind::Flag:
        return field.Value(record) == 1 ? words.Yes : words.No;
    case Kind::OneOf:
        return Plainly(words, StoredChoice(field, record));
    case Kind::Route:
        return Plainly(words, words.RouteLines ? RouteLine(field.Value(record))
                                               : std::to_string(field.Value(record)));
    case Kind::Site:
        break;
    }
    return {};
}

} // namespace fields
