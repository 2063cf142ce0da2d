/*
 * Builds the field descriptions of the product, general, channel and bank records. It also
 * supplies the small constructors they are made from. TextField and ValueField fill a
 * value-initialised Field with one kind's members, and Typed, Kept, WithButtons and InMegahertz
 * each take a Field by value, set one more member and return it, so they nest around a
 * constructor. The TEXT_OF, VALUE_OF and BUTTONS_OF macros expand into several arguments, using
 * captureless lambdas that convert to the plain function pointers Field stores. Each list is a
 * function-local static, built on its first call and then returned by reference.
 */
#include "description/documentfields.h"

#include "document/limits.h"
#include "programming/encodings.h"
#include "programming/fieldrules.h"
#include "resources/stringtable.h"

#include <cctype>

namespace fields {

namespace {

using buttons::FirstOfThree;

// Copies C strings into owned strings, for the Choices functions below; the order given is the
// index order that Value and SetValue use.
std::vector<std::string> Texts(std::initializer_list<const char*> texts) {
    return {texts.begin(), texts.end()};
}

// The && stops at the first failure, so CheckFreqSpec is reached only for text that already has
// the one-decimal number form; the field passes only when it returns 0.
bool IsFrequency(std::string_view text) {
    return IsOneDecimalNumber(text) && CheckFreqSpec(text, 1, nullptr, 0) == 0;
}
bool IsTone(std::string_view text) {
    // An empty tone is accepted without calling IsToneText.
    return text.empty() || IsToneText(text);
}
constexpr const char* kDigits = "0-9";
// The trailing '-' is a literal hyphen, so this set is digits plus '(', ')' and '-', matching the
// rule text of the button number.
constexpr const char* kDialCharacters = "0-9()-";
bool Digits(std::string_view text) {
    return OnlyCharacters(text, kDigits);
}

// A text field whose editor takes only `characters`.
template <typename Record> Field<Record> Typed(Field<Record> field, const char* characters) {
    field.Characters = characters;
    return field;
}

// Returns the copy, so it can wrap Typed as Kept(Typed(...)).
template <typename Record> Field<Record> Kept(Field<Record> field, OnBoard form) {
    field.Kept = form;
    return field;
}

std::string Upper(std::string_view text) {
    // Each byte is cast to unsigned char before toupper, because passing a negative char value to
    // toupper is undefined; the ESN field uses this as its Typed.
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The highest system ID as decimal text, spliced into the rule texts of the bank fields.
const std::string kSystem = std::to_string(limits::kMaxSystemId);

// Supplies three arguments: the member's own kMaxLength as Holds, and a getter and setter over the
// member's View and Set; the editor's MaxLength is passed separately, so it can be smaller than
// what the record holds.
#define TEXT_OF(Record, member)                                                                    \
    decltype(Record::member)::kMaxLength, [](const Record& r) { return r.member.View(); },         \
        [](Record& r, std::string_view text) { r.member.Set(text); }
#define VALUE_OF(Record, member)                                                                   \
    [](const Record& r) { return r.member; }, [](Record& r, std::int32_t v) { r.member = v; }

// Only the text members are filled; Characters, Typed, Unit, Kept and Secret keep their defaults
// until a wrapper sets them.
template <typename Record>
Field<Record> TextField(const char* key, const char* label, std::size_t maxLength,
                        std::size_t holds, std::string_view (*get)(const Record&),
                        void (*set)(Record&, std::string_view),
                        bool (*valid)(std::string_view) = nullptr, std::string rule = {},
                        const char* group = nullptr) {
    Field<Record> field{};
    field.Key = key;
    field.Label = label;
    field.Type = Kind::Text;
    field.MaxLength = maxLength;
    field.Holds = holds;
    field.Valid = valid;
    field.Rule = std::move(rule);
    field.Text = get;
    field.SetText = set;
    field.Group = group;
    return field;
}

// A group of three radio buttons, one flag each, with its buttons as bits.
#define BUTTONS_OF(Record, first, second, third)                                                   \
    [](const Record& r) {                                                                          \
        return static_cast<std::uint32_t>((r.first == 1 ? 1 : 0) | (r.second == 1 ? 2 : 0) |       \
                                          (r.third == 1 ? 4 : 0));                                 \
    },                                                                                             \
        [](Record& r, std::uint32_t set) {                                                         \
            r.first = (set & 1) != 0;                                                              \
            r.second = (set & 2) != 0;                                                             \
            r.third = (set & 4) != 0;                                                              \
        }

// Templated on the Field type so the pointer types follow its RecordType. Once Buttons is set,
// StoredChoice reports every set flag: Spacing12k5 and Spacing25k both 1 give 1|4 = 5, read as
// "12.5 kHz and 25 kHz".
template <typename Field>
Field WithButtons(Field field, std::uint32_t (*get)(const typename Field::RecordType&),
                  void (*set)(typename Field::RecordType&, std::uint32_t)) {
    field.Buttons = get;
    field.SetButtons = set;
    return field;
}

// Serves Flag, OneOf and Route fields; only OneOf passes Choices, and a non-null group puts the
// field in that nested JSON object.
template <typename Record>
Field<Record> ValueField(const char* key, const char* label, Kind kind,
                         std::int32_t (*get)(const Record&), void (*set)(Record&, std::int32_t),
                         std::vector<std::string> (*choices)() = nullptr,
                         const char* group = nullptr) {
    Field<Record> field{};
    field.Key = key;
    field.Label = label;
    field.Type = kind;
    field.Value = get;
    field.SetValue = set;
    field.Choices = choices;
    field.Group = group;
    return field;
}

} // namespace

std::string Capitalized(const char* label) {
    // Only the first byte is raised, and an empty label comes back empty.
    std::string text = label;
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

const std::vector<Field<TProductData>>& ProductFields() {
    static const std::vector<Field<TProductData>> kFields = {
        TextField<TProductData>("productName", "product name", limits::kProductText,
                                TEXT_OF(TProductData, ProductName)),
        TextField<TProductData>("modelNumber", "model number", limits::kProductText,
                                TEXT_OF(TProductData, ModelNumber)),
        [] {
            // Built in a lambda so Secret can be set after TextField returns; views then say only
            // whether a password is set.
            auto password = TextField<TProductData>("password", "password", limits::kPassword,
                                                    TEXT_OF(TProductData, Password));
            password.Secret = true;
            return password;
        }(),
    };
    return kFields;
}

const std::vector<Field<TGlobalData>>& GeneralFields() {
    using G = TGlobalData;
    static const std::vector<Field<G>> kFields = {
        [] {
            // The rule text describes what IsValidEsnText checks, for showing beside a rejected
            // value.
            auto esn =
                TextField<G>("esn", "ESN", limits::kEsn, TEXT_OF(G, EsnText), IsValidEsnText,
                             "characters from space to underscore (digits, capitals, punctuation)");
            esn.Typed = Upper; // the page upper-cases what is typed
            return esn;
        }(),
        ValueField<G>("verifyEsn", "Verify ESN", Kind::Flag, VALUE_OF(G, VerifyEsn)),
        ValueField<G>("conventionalOperation", "conventional operation", Kind::Flag,
                      VALUE_OF(G, ConventionalOperation)),
        ValueField<G>("clearChannelAlert", "clear channel alert", Kind::Flag,
                      VALUE_OF(G, ClearChannelAlert)),
        ValueField<G>("disableRadioKill", "disable radio-kill", Kind::Flag,
                      VALUE_OF(G, DisableRadioKill)),
        ValueField<G>(
            "busyChannelDetect", "busy channel detect", Kind::OneOf,
            [](const G& g) { return FirstOfThree(g.BusyDetectCtcss, g.BusyDetectCarrier, 0, 1); },
            [](G& g, std::int32_t v) {
                // Both flags are written: 0 sets only CTCSS, 1 only carrier, and any other value
                // clears both.
                g.BusyDetectCtcss = v == 0;
                g.BusyDetectCarrier = v == 1;
            },
            [] {
                // Index 0 and 1 here must stay in the order the setter and getter use.
                return Texts({"CTCSS", "Carrier"});
            }),
        ValueField<G>("disableUserProgramming", "disable user programming", Kind::Flag,
                      VALUE_OF(G, DisableUserProgramming)),
        ValueField<G>("restrictKeypadCalls", "restrict keypad calls", Kind::Flag,
                      VALUE_OF(G, RestrictKeypadCalls)),
        ValueField<G>(
            "externalMicrophone", "external microphone", Kind::OneOf,
            [](const G& g) { return FirstOfThree(g.ExtMicDelayed, g.ExtMicStandard, 0, 1); },
            [](G& g, std::int32_t v) {
                // As with busy detect, a value other than 0 or 1 leaves both microphone flags off.
                g.ExtMicDelayed = v == 0;
                g.ExtMicStandard = v == 1;
            },
            [] {
                return Texts({"Delayed", "Standard"});
            }),
        ValueField<G>("disableDisconnectBeep", "disable disconnect beep", Kind::Flag,
                      VALUE_OF(G, DisableDisconnectBeep)),
    };
    return kFields;
}

namespace {

// Only the unit is set; the text and its check stay as TextField made them.
Field<TRfChannel> InMegahertz(Field<TRfChannel> field) {
    field.Unit = "MHz";
    return field;
}

} // namespace

const std::vector<Field<TRfChannel>>& ChannelFields() {
    using C = TRfChannel;
    // Rule texts for the channel checks. They are shared by the receive and transmit fields, so
    // both always describe IsFrequency and IsTone alike.
    static constexpr const char* kFrequency =
        "a frequency in MHz above 10 and below 1000: digits with at most one '.'";
    static constexpr const char* kTone = "a tone of the list: \"None\", \"67.0\" .. \"254.1\"";
    static const std::vector<Field<C>> kFields = {
        InMegahertz(TextField<C>("receiveFrequency", "receive", limits::kFrequency,
                                 TEXT_OF(C, RxFrequency), IsFrequency, kFrequency)),
        TextField<C>("receiveCtcss", "receive CTCSS", limits::kTone, TEXT_OF(C, RxCtcss), IsTone,
                     kTone),
        InMegahertz(TextField<C>("transmitFrequency", "transmit", limits::kFrequency,
                                 TEXT_OF(C, TxFrequency), IsFrequency, kFrequency)),
        TextField<C>("transmitCtcss", "transmit CTCSS", limits::kTone, TEXT_OF(C, TxCtcss), IsTone,
                     kTone),
        WithButtons(ValueField<C>(
                        "spacing", "spacing", Kind::OneOf,
                        // The editor sets its buttons 12.5, 20, 25 in turn: the last set one shows.
                        [](const C& c) {
                            // The flags are passed from 25 kHz down, so 2 minus the result maps a
                            // position in that order back to an index of the choices below;
                            // position 0, Spacing25k, gives 2, "25 kHz".
                            return 2 - FirstOfThree(c.Spacing25k, c.Spacing20k, c.Spacing12k5, 2);
                        },
                        [](C& c, std::int32_t v) {
                            // All three flags are rewritten, so exactly one is set for 0 to 2 and
                            // none for any other value.
                            c.Spacing12k5 = v == 0;
                            c.Spacing20k = v == 1;
                            c.Spacing25k = v == 2;
                        },
                        [] {
                            // This order is also the bit order of BUTTONS_OF below: bit 0 for 12.5
                            // kHz, bit 2 for 25 kHz.
                            return Texts({"12.5 kHz", "20 kHz", "25 kHz"});
                        }),
                    BUTTONS_OF(C, Spacing12k5, Spacing20k, Spacing25k)),
        ValueField<C>("qLift", "Q-Lift", Kind::Flag, VALUE_OF(C, QLift)),
    };
    return kFields;
}

// The keys "pagingCode", "action", "route" and "number" each appear more than once. Described
// tells them apart by also matching Group: a null group finds the top-level paging code, "ptt" and
// "button" find the others.
const std::vector<Field<TBankData>>& BankFields() {
    using B = TBankData;
    // Built on the first call, from kSystem, and shared by the PTT and button paging codes.
    static const std::string kPageCode =
        "empty, four digits, or two digits (a system up to " + kSystem + "), '-' and four digits";
    // Captureless, so it converts to the Choices pointer; the PTT and button actions share the
    // same three choices.
    static const auto actions = [] { return Texts({"Group", "Connect", "None"}); };
    static const std::vector<Field<B>> kFields = {
        TextField<B>("name", "name", limits::kBankName, TEXT_OF(B, Name)),
        Kept(Typed(TextField<B>("systemId", "system ID", limits::kSystemId, TEXT_OF(B, SystemId),
                                IsValidSystemId, "a number from 0 to " + kSystem),
                   kDigits),
             OnBoard::InCodes),
        Kept(Typed(TextField<B>("pagingCode", "paging code", limits::kPrimaryPagingCode,
                                TEXT_OF(B, PagingCode), Digits, "digits only"),
                   kDigits),
             OnBoard::Codes),
        [] {
            // Carries only a key, label and kind, with no getter or setter; Said returns nothing
            // for Kind::Site, leaving the site's words to the caller.
            Field<B> site{};
            site.Key = "site";
            site.Label = "RF site";
            site.Type = Kind::Site;
            return site;
        }(),
        [] {
            auto scrambler =
                ValueField<B>("secureSpeech", "secure speech", Kind::OneOf, VALUE_OF(B, Scrambler),
                              [] { return StringsFrom(strings::kSecureSpeech); });
            // The record may hold a number past the string table's lines; ChoiceText then shows
            // the first line.
            scrambler.AnyValue = true;
            return scrambler;
        }(),
        ValueField<B>("emergencyOverride", "emergency override", Kind::Flag,
                      VALUE_OF(B, EmergencyOverride)),
        ValueField<B>("priorityOverride", "priority override", Kind::Flag,
                      VALUE_OF(B, PriorityOverride)),
        ValueField<B>("hornAlert", "horn alert", Kind::Flag, VALUE_OF(B, HornAlert)),
        Kept(TextField<B>("receiveGroups", "receive groups", limits::kReceiveGroups,
                          TEXT_OF(B, ReceiveGroups), IsValidJoinCode,
                          "codes of four digits, each optionally after a system (up to " + kSystem +
                              ") and '-', separated by ';'"),
             OnBoard::Codes),
        WithButtons(ValueField<B>(
                        "action", "PTT action", Kind::OneOf,
                        [](const B& b) -> std::int32_t { return buttons::PttAction(b); },
                        [](B& b, std::int32_t v) {
                            // Index order Group, Connect, None matches actions and the bits of
                            // BUTTONS_OF; any other value clears all three.
                            b.PttGroup = v == 0;
                            b.PttConnect = v == 1;
                            b.PttNone = v == 2;
                        },
                        actions, "ptt"),
                    BUTTONS_OF(B, PttGroup, PttConnect, PttNone)),
        Kept(TextField<B>("pagingCode", "PTT paging code", limits::kActionPagingCode,
                          TEXT_OF(B, PttPagingCode), IsValidPageCode, kPageCode, "ptt"),
             OnBoard::Codes),
        ValueField<B>("route", "PTT route", Kind::Route, VALUE_OF(B, PttRoute), nullptr, "ptt"),
        Kept(Typed(TextField<B>("number", "PTT number", limits::kPttNumber, TEXT_OF(B, PttNumber),
                                Digits, "digits only", "ptt"),
                   kDigits),
             OnBoard::Digits),
        WithButtons(ValueField<B>(
                        "action", "button action", Kind::OneOf,
                        [](const B& b) -> std::int32_t { return buttons::ButtonAction(b); },
                        [](B& b, std::int32_t v) {
                            // Same mapping as the PTT action, over the button's own three flags.
                            b.ButtonGroup = v == 0;
                            b.ButtonConnect = v == 1;
                            b.ButtonNone = v == 2;
                        },
                        actions, "button"),
                    BUTTONS_OF(B, ButtonGroup, ButtonConnect, ButtonNone)),
        Kept(TextField<B>("pagingCode", "button paging code", limits::kActionPagingCode,
                          TEXT_OF(B, ButtonPagingCode), IsValidPageCode, kPageCode, "button"),
             OnBoard::Codes),
        ValueField<B>("route", "button route", Kind::Route, VALUE_OF(B, ButtonRoute), nullptr,
                      "button"),
        Kept(Typed(TextField<B>("number", "button number", limits::kButtonNumber,
                                TEXT_OF(B, ButtonNumber), IsDialString,
                                "digits, parentheses and hyphens", "button"),
                   kDialCharacters),
             OnBoard::Digits),
    };
    return kFields;
}

#undef TEXT_OF
#undef VALUE_OF
#undef BUTTONS_OF

} // namespace fields
