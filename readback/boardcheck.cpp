/*
 * Builds the option-board image from a document, decodes that image back into a second document,
 * and compares the two to find what the board would not keep as written. A Checker walks each
 * field list of the general options and of every bank. It skips site fields and fields the radio
 * ignores, compares text fields by how the board stores them and other fields by their spoken
 * words, and appends a BoardChange for each difference. Speed dial entries and each bank's channel
 * count are compared on their own, the count read straight from the image bytes. When the build
 * fails, only its result is returned and no changes are listed.
 */
#include "readback/boardcheck.h"

#include "description/fieldwords.h"
#include "document/buttongroups.h"
#include "document/windows1252.h"
#include "programming/encodings.h"
#include "programming/image.h"
#include "radios/boardrecords.h"
#include "readback/imagedecoder.h"

#include <cctype>
#include <cstdio>

namespace {

// "on" and "off" are used for flags and "nothing" for empty values; DocumentTextForPeople renders
// stored text for display.
const fields::Words kWords{"on", "off", "nothing", DocumentTextForPeople};

// Keeps only the characters 0 to 9 in order, so "(555) 12-3" gives "555123" and punctuation alone
// gives "".
std::string DigitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// Empty text counts as blank too.
bool Blank(std::string_view text) {
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A code list's entries as the board tells them apart: "SS-CCCC" (a code
// without a system is one of `systemId`), empty, or "?" for one it cannot
// read; trailing empty entries are none.
std::vector<std::string> CodeEntries(std::string_view text, unsigned systemId) {
    // ParseCodeEntry's kind decides each entry: 1 is a code without a system, so it takes
    // `systemId`; above 1 uses the parsed system; 0 is an empty entry; below 0 is "?". For
    // example, kind 1 with code 42 and systemId 7 gives "07-0042".
    std::vector<std::string> entries;
    while (!Blank(text)) {
        unsigned system = 0, code = 0;
        int consumed = 0;
        const int kind = ParseCodeEntry(text, system, code, consumed);
        char entry[16] = "";
        if (kind > 0)
            std::snprintf(entry, sizeof entry, "%02u-%04u", kind == 1 ? systemId : system, code);
        entries.emplace_back(kind < 0 ? "?" : entry);
        // Nothing consumed would repeat the same entry forever, so the loop stops there; the
        // prefix removal is clamped to the text's length.
        if (consumed <= 0)
            break;
        text.remove_prefix(std::min(text.size(), static_cast<std::size_t>(consumed)));
    }
    // Lists that differ only in trailing empty entries therefore compare equal.
    while (!entries.empty() && entries.back().empty())
        entries.pop_back();
    return entries;
}

// A number as the image builder reads it: no text is 0, a text that is
// no number is none.
std::optional<unsigned> NumberOf(std::string_view text) {
    // "%u" reads a leading number, so "12abc" gives 12 and "abc" gives none.
    if (Blank(text))
        return 0u;
    unsigned number = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%u", &number) != 1)
        return std::nullopt;
    return number;
}

// Whether the board keeps a text as the document holds it, as `form` tells;
// a code without a system is one of the document's bank on one side and of
// the board's on the other.
bool SameOnBoard(fields::OnBoard form, std::string_view value, std::string_view board,
                 unsigned systemId, unsigned boardSystemId) {
    switch (form) {
    case fields::OnBoard::AsItIs:
        return value == board;
    case fields::OnBoard::InCodes:
        // What it does on the board, its codes show.
        return true;
    // For example, a document value "--" against an empty board value has equal digits, but only
    // one side is blank, so it is reported.
    case fields::OnBoard::Digits:
        // Punctuation alone is no number: an entry of it is programmed empty.
        return DigitsOf(value) == DigitsOf(board) && Blank(value) == Blank(board);
    case fields::OnBoard::Codes:
        // Each side's code without a system takes its own bank's system, so a change of system
        // shows up as a change of the codes.
        return CodeEntries(value, systemId) == CodeEntries(board, boardSystemId);
    }
    // A form that no case lists counts as different.
    return false;
}

template <typename Record>
std::string ValueWords(const fields::Field<Record>& field, const Record& record) {
    // A list's line kept as a number beyond the list says its number.
    if (field.Type == fields::Kind::OneOf && field.AnyValue) {
        const std::int32_t value = field.Value(record);
        if (value < 0 || static_cast<std::size_t>(value) >= field.Choices().size())
            return "line " + std::to_string(value);
    }
    return fields::Said(field, record, kWords);
}

// A field that the record holds but the radio does not use: what an
// action that is not chosen would send, the ESN while it is not verified.
bool Unused(const fields::Field<TBankData>& field, const TBankData& bank) {
    // A field outside any group, and a group's "action" field, always count. The "ptt" group
    // follows the PTT action and every other group the button action; "pagingCode" counts only
    // under a group action, other group fields only under a connect.
    if (field.Group == nullptr || std::string_view(field.Key) == "action")
        return false;
    const buttons::Action action = std::string_view(field.Group) == "ptt"
                                       ? buttons::PttAction(bank)
                                       : buttons::ButtonAction(bank);
    const bool group = std::string_view(field.Key) == "pagingCode";
    return action != (group ? buttons::Group : buttons::Connect);
}
bool Unused(const fields::Field<TGlobalData>& field, const TGlobalData& general) {
    // The ESN is compared only while VerifyEsn is exactly 1.
    return std::string_view(field.Key) == "esn" && general.VerifyEsn != 1;
}

class Checker {
  public:
    explicit Checker(std::vector<BoardChange>& changes) : changes_(changes) {}

    template <typename Record>
    void Fields(BoardChange::Place place, int index, const std::string& where,
                const std::vector<fields::Field<Record>>& list, const Record& value,
                const Record& board, unsigned systemId, unsigned boardSystemId) {
        for (const auto& field : list) {
            // Text fields are compared by how the board keeps them and other fields by their
            // words, so two raw values that read alike count as equal. The change still records
            // the words of both sides.
            if (field.Type == fields::Kind::Site || Unused(field, value))
                continue;
            const bool same = field.Type == fields::Kind::Text
                                  ? SameOnBoard(field.Kept, field.Text(value), field.Text(board),
                                                systemId, boardSystemId)
                                  : ValueWords(field, value) == ValueWords(field, board);
            if (!same)
                Add(place, index, field.Key, field.Group != nullptr ? field.Group : "", where,
                    field.Label, ValueWords(field, value), ValueWords(field, board));
        }
    }

    void Add(BoardChange::Place place, int index, std::string key, std::string group,
             std::string where, std::string label, std::string value, std::string board) {
        changes_.push_back({place, index, std::move(key), std::move(group), std::move(where),
                            std::move(label), std::move(value), std::move(board)});
    }

  private:
    std::vector<BoardChange>& changes_;
};

// Banks are numbered from 1 for people: index 0 named "Fire" gives "bank 1 (Fire)".
std::string BankWhere(const TBankData& bank, int index) {
    std::string where = "bank " + std::to_string(index + 1);
    if (!bank.Name.Empty())
        where += " (" + DocumentTextForPeople(bank.Name.View()) + ")";
    return where;
}

unsigned SystemOf(const TBankData& bank) {
    // A blank system ID, one that is no number, or one above kMaxSystemId all give 0.
    const auto number = NumberOf(bank.SystemId.View());
    return number && *number <= limits::kMaxSystemId ? *number : 0;
}

} // namespace

std::string BoardChange::Text() const {
    // The value and its leading space are left out when the value is empty, so a whole-bank change
    // reads "bank 3: the whole bank" followed by the arrow and what the board holds.
    return Where + ": " + Label + (Value.empty() ? "" : " " + Value) + fields::kChangeArrow +
           "the board holds " + Board;
}

BoardCheck CheckWhatTheBoardKeeps(const TBoardData& document) {
    BoardCheck check;
    TOptionImage image{};
    check.BuildResult = BuildImage(image, document);
    // A failed build leaves Changes empty, so callers must look at BuildResult before trusting an
    // empty list.
    if (check.BuildResult != buildresult::Ok)
        return check;
    const DecodedImage decoded = DecodeImage(image);
    const TBoardData& board = *decoded.Document;
    Checker checker(check.Changes);
    using Place = BoardChange::Place;

    checker.Fields(Place::General, 0, "general", fields::GeneralFields(), document.Global,
                   board.Global, 0, 0);

    for (std::size_t i = 0; i < TSdData::kLocations; ++i) {
        const int location = static_cast<int>(i);
        // Speed dial locations are named from 0, unlike banks.
        const std::string where = "speed dial " + std::to_string(i);
        const std::string_view number = document.SpeedDial.Number[i].View();
        const std::string_view kept = board.SpeedDial.Number[i].View();
        if (!SameOnBoard(fields::OnBoard::Digits, number, kept, 0, 0))
            checker.Add(Place::SpeedDial, location, "number", "", where, "number",
                        number.empty() ? kWords.Empty : DocumentTextForPeople(number),
                        kept.empty() ? kWords.Empty : DocumentTextForPeople(kept));
        if (document.SpeedDial.Route[i] != board.SpeedDial.Route[i])
            checker.Add(Place::SpeedDial, location, "route", "", where, "route",
                        RouteLine(document.SpeedDial.Route[i]),
                        RouteLine(board.SpeedDial.Route[i]));
    }

    for (int i = 0; i < document.Banks.Count(); ++i) {
        const TBankData& bank = document.Banks[i];
        const std::string where = BankWhere(bank, i);
        // A bank the board does not hold is reported once as a whole, and none of its fields are
        // compared.
        if (i >= board.Banks.Count()) {
            checker.Add(Place::Bank, i, "bank", "", where, "the whole bank", "",
                        "no such bank (it holds " + std::to_string(board.Banks.Count()) + ")");
            continue;
        }
        checker.Fields(Place::Bank, i, where, fields::BankFields(), bank, board.Banks[i],
                       SystemOf(bank), SystemOf(board.Banks[i]));
        const int channels = bank.Site != nullptr ? bank.Site->Channels.Count() : 0;
        // The count comes from the image bytes rather than the decoded document: bank i's record
        // starts at Banks + 61*i, so i = 1 gives 205. Only a count below the site's channels is
        // reported.
        const int kept = boardmemory::BankView<const std::uint8_t>(
                             image.data() + boardmemory::Banks +
                             boardmemory::BankSize * static_cast<std::size_t>(i))
                             .ChannelCount();
        if (kept < channels)
            checker.Add(Place::Bank, i, "site", "", where, "channels of its RF site",
                        std::to_string(channels), "the first " + std::to_string(kept));
    }
    return check;
}
