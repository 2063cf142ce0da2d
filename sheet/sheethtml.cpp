/*
 * Builds the configuration sheet as one HTML string, with sections in a fixed order: heading, the
 * programmed board when known, product, general, speed dial, RF sites and channel banks. Sheet
 * accumulates the markup and closes it in Done. BoardHolds runs CheckWhatTheBoardKeeps once per
 * document, and Rows pairs each described field's value with what the board holds instead.
 * Document texts are converted to UTF-8 and escaped before they enter the markup, while Table
 * cells and Fields values are taken as HTML already.
 */
#include "sheet/sheethtml.h"

#include "description/fieldwords.h"
#include "document/windows1252.h"
#include "platform/clock.h"
#include "readback/boardcheck.h"
#include "resources/stringtable.h"

#include <ctime>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Escapes the characters that could open a tag or an entity, or end a double-quoted attribute:
// "A<B & C" becomes "A&lt;B &amp; C".
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Values as the sheet shows them (HTML).
std::string DocumentHtml(std::string_view text) {
    return Escaped(DocumentTextToUtf8(text));
}
std::string PlainHtml(std::string_view utf8) {
    return Escaped(utf8);
}
// The words and text converters handed to fields::Said for the sheet's values; the words are
// written as HTML.
const fields::Words kSheetWords{"Yes",     "No", "&ndash;",         DocumentHtml,
                                PlainHtml, true, "Set (not shown)", "None"};

// A document text, or a dash when it is empty.
std::string OrDash(std::string_view text) {
    // The empty case bypasses DocumentHtml, so the sheet's empty word goes into the markup
    // unchanged.
    return text.empty() ? std::string(kSheetWords.Empty) : DocumentHtml(text);
}

class Sheet {
  public:
    void Heading(int level, std::string_view text) {
        html_ += "<h" + std::to_string(level) + ">" + Escaped(text) + "</h" +
                 std::to_string(level) + ">\n";
    }
    void Paragraph(const std::string& html) { html_ += "<p>" + html + "</p>\n"; }
    // A table whose first row is its column headings, under a caption row
    // when one is given; cells are HTML already. Both stand in the table's
    // head, which a page that the table runs onto repeats.
    void Table(const std::vector<std::vector<std::string>>& rows, std::string_view caption = {}) {
        // Precondition: rows holds at least the heading row, since rows.front() is read; its
        // column count also sets the caption's colspan.
        html_ += kTable;
        html_ += "<thead>\n";
        Caption(caption, rows.front().size());
        html_ += "<tr>";
        // Heading cells are inserted as given, so callers escape them, as the site tables do with
        // their labels.
        for (const auto& cell : rows.front())
            html_ += "<th align=\"left\">" + cell + "</th>";
        html_ += "</tr>\n</thead>\n<tbody>\n";
        for (std::size_t r = 1; r < rows.size(); ++r) {
            html_ += "<tr>";
            for (const auto& cell : rows[r])
                html_ += "<td>" + cell + "</td>";
            html_ += "</tr>\n";
        }
        html_ += "</tbody>\n</table>\n";
    }
    // Label-value rows, under a caption row when one is given.
    void Fields(const std::vector<std::pair<std::string, std::string>>& fields,
                std::string_view caption = {}) {
        html_ += kTable;
        if (!caption.empty()) {
            html_ += "<thead>\n";
            Caption(caption, 2);
            html_ += "</thead>\n";
        }
        html_ += "<tbody>\n";
        // Labels are plain text and escaped here; values are HTML from Rows or the caller.
        for (const auto& [label, value] : fields)
            html_ +=
                "<tr><td width=\"40%\">" + Escaped(label) + "</td><td>" + value + "</td></tr>\n";
        html_ += "</tbody>\n</table>\n";
    }
    // Returns a copy with the closing tags added; html_ itself stays open.
    std::string Done() { return html_ + "</body></html>\n"; }

  private:
    static constexpr const char* kTable =
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n";

    void Caption(std::string_view caption, std::size_t columns) {
        if (caption.empty())
            return;
        // The caption spans every column, so its row sits above the column headings inside thead.
        html_ += "<tr><th class=\"caption\" align=\"left\" colspan=\"" + std::to_string(columns) +
                 "\">" + Escaped(caption) + "</th></tr>\n";
    }

    std::string html_ = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                        "<title>Configuration sheet</title></head><body>\n";
};

// A described field's value; a bank's site by its name.
template <typename Record>
std::string Value(const fields::Field<Record>& field, const Record& record) {
    // A bank's site is shown by its name, or None when it has no site; every other field goes to
    // fields::Said.
    if constexpr (std::is_same_v<Record, TBankData>)
        if (field.Type == fields::Kind::Site)
            return record.Site != nullptr ? DocumentHtml(record.Site->Name.View()) : "None";
    return fields::Said(field, record, kSheetWords);
}

// What the board holds of the values it does not keep as they stand, found
// by their place and field.
class BoardHolds {
  public:
    // Checks the document once, on construction; each Beside then searches only this list.
    explicit BoardHolds(const TBoardData& document)
        : changes_(CheckWhatTheBoardKeeps(document).Changes) {}

    // `value` with what the board holds beside it, when it holds another.
    std::string Beside(std::string value, BoardChange::Place place, int index, std::string_view key,
                       const char* group = nullptr) const {
        // A change matches on place, index, key and group, where a null group matches an empty
        // one. Each match is appended, so "12" with a board value of "14" becomes "12 <em>(the
        // board holds 14)</em>".
        for (const BoardChange& change : changes_)
            if (change.In == place && change.Index == index && change.Key == key &&
                change.Group == (group != nullptr ? group : ""))
                value += " <em>(the board holds " + Escaped(change.Board) + ")</em>";
        return value;
    }

  private:
    std::vector<BoardChange> changes_;
};

// Label-value rows of every described field.
template <typename Record>
std::vector<std::pair<std::string, std::string>>
Rows(const std::vector<fields::Field<Record>>& list, const Record& record, const BoardHolds& holds,
     BoardChange::Place place, int index = 0) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Labels are capitalized, and what the board holds is appended to each field's own value.
    for (const auto& field : list)
        rows.emplace_back(fields::Capitalized(field.Label),
                          holds.Beside(Value(field, record), place, index, field.Key, field.Group));
    return rows;
}

} // namespace

std::string ConfigurationSheetHtml(const TBoardData& d, const ReportHeading& heading) {
    using Place = BoardChange::Place;
    const BoardHolds holds(d);
    Sheet sheet;
    sheet.Heading(1, "Quarvelin II PRO-ZEL \xE2\x80\x94 Configuration sheet");
    sheet.Paragraph(
        "Document: " +
        (heading.Document.empty() ? std::string("(untitled)") : Escaped(heading.Document)) +
        "<br>Printed: " + Escaped(heading.Printed));
    // The programmed-board section appears only when the heading carries a board.
    if (const auto& board = heading.Board) {
        sheet.Heading(2, "Programmed Board");
        sheet.Fields({{"ESN", board->Esn.empty() ? "&ndash;" : Escaped(board->Esn)},
                      {"Programmed", Escaped(board->When) + " on " + Escaped(board->Port)},
                      {"Image checksum (SHA-256)", Escaped(board->ImageSha256)}});
    }

    sheet.Heading(2, "Product");
    sheet.Fields(Rows(fields::ProductFields(), d.Product, holds, Place::General));

    sheet.Heading(2, "General");
    sheet.Fields(Rows(fields::GeneralFields(), d.Global, holds, Place::General));

    sheet.Heading(2, "Speed Dial");
    std::vector<std::vector<std::string>> dials = {{"Location", "Number", "Route"}};
    // Speed-dial locations are numbered from 0, unlike sites, channels and banks, which are shown
    // from 1.
    for (std::size_t i = 0; i < TSdData::kLocations; ++i) {
        const int location = static_cast<int>(i);
        dials.push_back({std::to_string(i),
                         holds.Beside(OrDash(d.SpeedDial.Number[i].View()), Place::SpeedDial,
                                      location, "number"),
                         holds.Beside(Escaped(RouteLine(d.SpeedDial.Route[i])), Place::SpeedDial,
                                      location, "route")});
    }
    sheet.Table(dials);

    sheet.Heading(2, "RF Sites");
    if (d.Sites.Count() == 0)
        sheet.Paragraph("No RF sites.");
    for (int s = 0; s < d.Sites.Count(); ++s) {
        const TRfSite& site = d.Sites[s];
        // The caption is converted to UTF-8 here and escaped later by Caption.
        const std::string caption =
            "Site " + std::to_string(s + 1) + ": " + DocumentTextToUtf8(site.Name.View());
        const auto& described = fields::ChannelFields();
        std::vector<std::vector<std::string>> rows(1, {"Channel"});
        for (const auto& field : described)
            rows[0].push_back(Escaped(fields::Capitalized(field.Label)));
        for (int c = 0; c < site.Channels.Count(); ++c) {
            rows.push_back({std::to_string(c + 1)});
            for (const auto& field : described)
                rows.back().push_back(Value(field, site.Channels[c]));
        }
        // A site with no channels gets a one-cell row, so its table still has a body.
        if (rows.size() == 1)
            rows.push_back({"No channels."});
        sheet.Table(rows, caption);
    }

    sheet.Heading(2, "Channel Banks");
    if (d.Banks.Count() == 0)
        sheet.Paragraph("No channel banks.");
    for (int i = 0; i < d.Banks.Count(); ++i) {
        const TBankData& b = d.Banks[i];
        auto rows = Rows(fields::BankFields(), b, holds, Place::Bank, i);
        // An empty value with key "bank" yields text only when the board holds a whole-bank
        // change, which then leads the bank's rows.
        const std::string whole = holds.Beside("", Place::Bank, i, "bank");
        if (!whole.empty())
            rows.insert(rows.begin(), {"On the board", whole});
        sheet.Fields(rows, "Position " + std::to_string(i + 1) + ": " +
                               DocumentTextToUtf8(b.Name.View()));
    }
    return sheet.Done();
}

// The print time in the pattern given to LocalTimeText, to the minute.
std::string ReportTimestamp() {
    return LocalTimeText("%Y-%m-%d %H:%M");
}
