/*
 * Exports the channels of every site as a CSV table and merges such a table back into a document.
 * Export writes a heading row (Site, then one column per channel field) and one row per channel,
 * or a row holding only the name for a site with no channels, optionally with decimal commas and
 * semicolon separators. Import parses the text; ChannelReader maps the headings to fields and
 * turns each row into a site name and an optional channel. Rows are gathered into ImportedSite
 * entries by name and checked against channel and site limits. Only when no fault was collected
 * does it replace the channels of the named sites and append new ones.
 */
#include "exchange/channelcsv.h"

#include "description/fieldwords.h"
#include "document/limits.h"
#include "document/windows1252.h"
#include "exchange/csv.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

namespace {

using ChannelField = fields::Field<TRfChannel>;

constexpr const char* kSiteHeading = "Site";

// Export writes this heading; import also accepts the field's key or label, regardless of case.
std::string Heading(const ChannelField& field) {
    std::string heading = fields::Capitalized(field.Label);
    if (field.Unit != nullptr)
        heading += std::string(" (") + field.Unit + ")";
    return heading;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Trims only spaces and tabs; a cell of blanks gives an empty text.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A number as a spreadsheet of a decimal-comma country writes it.
std::string WithDecimalComma(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// A number a spreadsheet wrote with a decimal comma, as the editors write
// it; a text with a point already is left as it is.
std::string WithDecimalPoint(std::string text) {
    if (text.find('.') == std::string::npos)
        std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// Values as cells of a spreadsheet.
std::string CellOfText(std::string_view text) {
    return SpreadsheetText(DocumentTextToUtf8(text));
}
const fields::Words kCellWords{"yes", "no", "", CellOfText};

// The cell of a channel's field. Every text and choice of a channel is a
// number (a frequency, a tone, a spacing), written with the decimal mark
// asked for.
std::string CellText(const ChannelField& field, const TRfChannel& channel, bool decimalComma) {
    const std::string text = fields::Said(field, channel, kCellWords);
    // Flags are words, not numbers, so their cells never get a decimal comma.
    return decimalComma && field.Type != fields::Kind::Flag ? WithDecimalComma(text) : text;
}

// Column letters as spreadsheets show them: A..Z, AA...
std::string ColumnLetters(int column) {
    // Bijective base 26: 1 gives "A", 26 gives "Z", 27 gives "AA", 28 gives "AB"; 0 gives an empty
    // text.
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

// A number a spreadsheet wrote for a text of the editor's: "67" for the
// tone "67.0". Tried only where the cell itself does not pass.
std::optional<std::string> WithOneDecimal(const std::string& text) {
    double value = 0;
    // The whole text must parse as a number, so "67abc" is refused while "67" gives "67.0".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%.1f", value);
    return std::string(formatted);
}

class ChannelReader {
  public:
    explicit ChannelReader(std::vector<CsvFault>& faults) : faults_(faults) {}

    // Maps the heading row to the fields; false when it cannot be used.
    bool Headings(const CsvRecord& headings, int row) {
        const auto& list = fields::ChannelFields();
        columnOf_.assign(list.size(), -1);
        for (std::size_t column = 0; column < headings.size(); ++column) {
            const std::string name = Lower(Trimmed(headings[column]));
            if (name.empty())
                continue;
            if (name == Lower(kSiteHeading)) {
                siteColumn_ = static_cast<int>(column);
                continue;
            }
            bool known = false;
            for (std::size_t f = 0; f < list.size(); ++f)
                if (name == Lower(Heading(list[f])) || name == Lower(list[f].Key) ||
                    name == Lower(list[f].Label)) {
                    columnOf_[f] = static_cast<int>(column);
                    known = true;
                }
            if (!known)
                Fault(row, static_cast<int>(column), headings[column],
                      "not a column of channels; the columns are " + AllHeadings());
        }
        if (siteColumn_ < 0)
            Fault(row, -1, {},
                  "the heading row has no \"Site\" column; the columns are " + AllHeadings());
        // Runs before any row is read, so the shared fault list holds only heading faults at this
        // point.
        return faults_.empty();
    }

    // The channel of a row, or none for a row that names only its site.
    std::optional<TRfChannel> Channel(const CsvRecord& record, int row) {
        const auto& list = fields::ChannelFields();
        bool any = false;
        for (std::size_t f = 0; f < list.size(); ++f)
            any = any || !Value(record, columnOf_[f]).empty();
        if (!any)
            return std::nullopt;
        TRfChannel channel;
        for (std::size_t f = 0; f < list.size(); ++f) {
            if (columnOf_[f] < 0)
                continue; // a column left out keeps the editor's default
            ReadCell(list[f], Value(record, columnOf_[f]), row, columnOf_[f], channel);
        }
        return channel;
    }

    // The site's name of a row in document bytes, or none after a fault.
    std::optional<std::string> SiteName(const CsvRecord& record, int row) {
        const std::string text = Value(record, siteColumn_);
        std::size_t bad = 0;
        const auto name = Utf8ToFieldText(text, &bad);
        // An empty name, a name longer than limits::kSiteName or a character the code page lacks
        // is a fault; `bad` + 1 gives a 1-based character position.
        if (!name || name->empty() || name->size() > limits::kSiteName) {
            Fault(row, siteColumn_, kSiteHeading,
                  !name ? "character " + std::to_string(bad + 1) +
                              " of the name cannot be kept in a document"
                        : "a site's name of 1 to " + std::to_string(limits::kSiteName) +
                              " characters");
            return std::nullopt;
        }
        return name;
    }

    // A column of -1 becomes 0, meaning the fault points at no column; other columns become
    // 1-based for ColumnLetters.
    void Fault(int row, int column, std::string heading, std::string problem) {
        faults_.push_back(
            {row, column < 0 ? 0 : column + 1, std::move(heading), std::move(problem)});
    }

  private:
    // A cell's value: its blanks around it and a spreadsheet's text mark off.
    static std::string Value(const CsvRecord& record, int column) {
        // A column past the end of a short row reads as empty instead of failing.
        return column >= 0 && static_cast<std::size_t>(column) < record.size()
                   ? FromSpreadsheetText(Trimmed(record[static_cast<std::size_t>(column)]))
                   : std::string();
    }

    static std::string AllHeadings() {
        std::string all = std::string("\"") + kSiteHeading + "\"";
        for (const auto& heading : ChannelCsvHeadings())
            if (heading != kSiteHeading)
                all += ", \"" + heading + "\"";
        return all;
    }

    void ReadCell(const ChannelField& field, const std::string& cell, int row, int column,
                  TRfChannel& channel) {
        const auto fail = [&](const std::string& problem) {
            Fault(row, column, Heading(field), problem);
        };
        switch (field.Type) {
        case fields::Kind::Text: {
            // Spreadsheets of some countries write a decimal comma.
            const std::string text = WithDecimalPoint(cell);
            // The cell must convert to document bytes; Typed then normalises the text before the
            // length and Valid checks.
            auto bytes = Utf8ToFieldText(text);
            if (bytes && field.Typed != nullptr)
                bytes = field.Typed(*bytes);
            const auto passes = [&field](const std::string& t) {
                return t.size() <= field.MaxLength && (field.Valid == nullptr || field.Valid(t));
            };
            // Only when the cell fails as it stands is the one-decimal form tried, so a tone cell
            // of "67" can pass as "67.0".
            if (bytes && !passes(*bytes))
                if (const auto decimal = WithOneDecimal(*bytes); decimal && passes(*decimal))
                    bytes = decimal;
            if (!bytes || !passes(*bytes)) {
                fail("\"" + cell + "\" is not " +
                     (field.Rule.empty()
                          ? "a text of at most " + std::to_string(field.MaxLength) + " characters"
                          : field.Rule));
                return;
            }
            field.SetText(channel, *bytes);
            return;
        }
        case fields::Kind::Flag: {
            // Compared in lower case; an empty cell counts as no.
            const std::string value = Lower(cell);
            if (value == "yes" || value == "1" || value == "true" || value == "on" || value == "x")
                field.SetValue(channel, 1);
            else if (value.empty() || value == "no" || value == "0" || value == "false" ||
                     value == "off")
                field.SetValue(channel, 0);
            else
                fail("\"" + cell + "\" is not yes or no");
            return;
        }
        case fields::Kind::OneOf: {
            const auto choices = field.Choices();
            const std::string value = Lower(WithDecimalPoint(cell));
            // A channel the editor left with no spacing chosen.
            if (field.Buttons != nullptr && value == "none") {
                field.SetButtons(channel, 0);
                return;
            }
            for (std::size_t i = 0; i < choices.size(); ++i) {
                const std::string choice = Lower(choices[i]);
                // "12.5 kHz", or its number alone as a spreadsheet keeps it.
                if (value == choice || value + " khz" == choice) {
                    field.SetValue(channel, static_cast<std::int32_t>(i));
                    return;
                }
            }
            std::string listed;
            for (const auto& choice : choices)
                listed += (listed.empty() ? "\"" : ", \"") + choice + "\"";
            fail("\"" + cell + "\" is not one of " + listed);
            return;
        }
        // Route and site fields are never read from channel cells.
        case fields::Kind::Route:
        case fields::Kind::Site:
            return;
        }
    }

    std::vector<CsvFault>& faults_;
    std::vector<int> columnOf_;
    int siteColumn_ = -1;
};

struct ImportedSite {
    std::string Name;
    int Row = 0; // where it first appears
    std::vector<TRfChannel> Channels;
};

} // namespace

std::string CsvFault::Text() const {
    // Row 0 marks a fault with no position (a parse error), whose message is given alone. Row 3,
    // column 2 with heading "X" gives "row 3, column B (X): problem".
    if (Row == 0)
        return Problem;
    std::string text = "row " + std::to_string(Row);
    if (Column > 0) {
        text += ", column " + ColumnLetters(Column);
        if (!Heading.empty())
            text += " (" + Heading + ")";
    }
    return text + ": " + Problem;
}

std::vector<std::string> ChannelCsvHeadings() {
    std::vector<std::string> headings{kSiteHeading};
    for (const auto& field : fields::ChannelFields())
        headings.push_back(Heading(field));
    return headings;
}

std::string ChannelsToCsv(const TBoardData& document, bool decimalComma) {
    std::vector<CsvRecord> records{ChannelCsvHeadings()};
    for (const auto& site : document.Sites) {
        const std::string name = SpreadsheetText(DocumentTextToUtf8(site->Name.View()));
        // A site with no channels still gets a row with only its name, so importing the text
        // recreates the site.
        if (site->Channels.Count() == 0)
            records.push_back({name});
        for (const auto& channel : site->Channels) {
            CsvRecord record{name};
            for (const auto& field : fields::ChannelFields())
                record.push_back(CellText(field, *channel, decimalComma));
            records.push_back(std::move(record));
        }
    }
    // With decimal commas the separator is a semicolon, so a comma inside a number does not split
    // the cell.
    return CsvText(records, true, decimalComma ? ';' : ',');
}

std::vector<CsvFault> MergeChannelsCsv(std::string_view text, TBoardData& document) {
    std::vector<CsvFault> faults;
    std::string error;
    const auto table = ParseCsv(text, error);
    if (!table) {
        // The reader's "line N: ..." is the spreadsheet's row N.
        faults.push_back({0, 0, {}, error});
        return faults;
    }
    if (table->Records.empty()) {
        faults.push_back({1, 0, {}, "the file holds no heading row"});
        return faults;
    }
    ChannelReader reader(faults);
    // Lines gives each record's spreadsheet row, which can differ from its index when a quoted
    // cell spans lines.
    if (!reader.Headings(table->Records.front(), table->Lines.front()))
        return faults;

    std::vector<ImportedSite> sites;
    for (std::size_t r = 1; r < table->Records.size(); ++r) {
        const int row = table->Lines[r];
        const auto name = reader.SiteName(table->Records[r], row);
        // The channel is read even when the name failed, so the row's cell faults are reported in
        // the same pass.
        const auto channel = reader.Channel(table->Records[r], row);
        if (!name)
            continue;
        auto site = std::find_if(sites.begin(), sites.end(),
                                 [&name](const ImportedSite& s) { return s.Name == *name; });
        // The row where a site first appears is kept for site-level faults.
        if (site == sites.end())
            site = sites.insert(sites.end(), {*name, row, {}});
        if (!channel)
            continue;
        // Rows beyond the channel limit are reported as faults rather than dropped, which stops
        // the whole merge.
        if (site->Channels.size() == limits::kMaxChannelsPerSite)
            reader.Fault(row, -1, {},
                         "site \"" + DocumentTextForPeople(*name) + "\" has more than " +
                             std::to_string(limits::kMaxChannelsPerSite) + " channels");
        else
            site->Channels.push_back(*channel);
    }

    // The sites of the document that the CSV names, and those it adds.
    std::vector<TRfSite*> targets;
    int added = 0;
    for (const auto& site : sites) {
        TRfSite* target = nullptr;
        for (const auto& existing : document.Sites)
            if (existing->Name.View() == site.Name) {
                target = existing.get();
                break;
            }
        // ++added is evaluated only for sites not yet in the document. With one free slot, the
        // first new site passes and the second gets a fault.
        if (target == nullptr && document.Sites.Count() + ++added > limits::kMaxSites)
            reader.Fault(site.Row, -1, {},
                         "site \"" + DocumentTextForPeople(site.Name) + "\" would be site " +
                             std::to_string(document.Sites.Count() + added) +
                             "; a document holds " + std::to_string(limits::kMaxSites) + " sites");
        targets.push_back(target);
    }
    // All or nothing: any fault leaves the document untouched.
    if (!faults.empty())
        return faults;

    for (std::size_t s = 0; s < sites.size(); ++s) {
        TRfSite* target = targets[s];
        std::unique_ptr<TRfSite> fresh;
        if (target == nullptr) {
            fresh = std::make_unique<TRfSite>();
            fresh->SetName(sites[s].Name);
            target = fresh.get();
        }
        // The CSV replaces a named site's channels rather than adding to them; a site named only
        // by empty rows ends with no channels. Sites the CSV does not name keep theirs.
        target->Channels.Flush();
        for (const auto& channel : sites[s].Channels) {
            auto copy = std::make_unique<TRfChannel>(channel);
            target->Channels.Append(copy);
        }
        // New sites are appended after they are filled, in the order they first appear in the CSV.
        if (fresh)
            document.Sites.Append(fresh);
    }
    return faults;
}
