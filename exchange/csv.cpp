/*
 * Writes and reads CSV records. CsvLine joins fields and quotes any that need it, and CsvText
 * prefixes the optional byte order mark. ParseCsv makes one pass over the text: it first guesses
 * the separator from the first record, then splits fields and records. Beside each record it keeps
 * the line the record starts on, so faults can name a spreadsheet row. SpreadsheetText and
 * FromSpreadsheetText add and remove one leading apostrophe so that formula-like cells survive a
 * round trip.
 */
#include "exchange/csv.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A field quoted when it holds what would end it (either separator when
// commas separate, so that a reader guessing the separator is not misled).
std::string Field(const std::string& text, char separator) {
    const char* ends = separator == ',' ? ",\";\r\n" : ";\"\r\n";
    // Leading or trailing spaces also force quotes, so " 5" is written as "\" 5\"".
    if (text.find_first_of(ends) == std::string::npos && !text.starts_with(' ') &&
        !text.ends_with(' '))
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // Quotes inside are doubled, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The separator the first record uses outside its quoted fields.
char Separator(std::string_view text) {
    bool quoted = false;
    bool semicolon = false;
    // Any quote toggles the quoted state. A comma outside quotes decides at once, so "a;b,c" gives
    // ','. Only the first line is examined.
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            return ',';
        else if (!quoted && c == ';')
            semicolon = true;
        else if (!quoted && c == '\n')
            break;
    }
    return semicolon ? ';' : ',';
}

} // namespace

std::string CsvLine(const CsvRecord& fields, char separator) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += Field(fields[i], separator);
    }
    return line + "\r\n";
}

std::string CsvText(const std::vector<CsvRecord>& records, bool byteOrderMark, char separator) {
    std::string text = byteOrderMark ? std::string(kByteOrderMark) : std::string();
    for (const auto& record : records)
        text += CsvLine(record, separator);
    return text;
}

std::string SpreadsheetText(std::string_view text) {
    if (!text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos)
        return "'" + std::string(text);
    return std::string(text);
}

std::string FromSpreadsheetText(std::string_view cell) {
    return std::string(cell.starts_with('\'') ? cell.substr(1) : cell);
}

std::optional<CsvTable> ParseCsv(std::string_view text, std::string& error) {
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    const char separator = Separator(text);
    CsvTable table;
    CsvRecord record;
    std::string field;
    int line = 1;
    int recordLine = 1;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field was quoted and has closed
    bool recordEmpty = true; // nothing of the current record read yet
    const auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A blank line leaves one empty field with recordEmpty still true, so it is dropped. A
        // line holding only "" cleared recordEmpty at its quote, so it is kept as one empty field.
        if (!(record.size() == 1 && record[0].empty() && recordEmpty)) {
            table.Records.push_back(std::move(record));
            table.Lines.push_back(recordLine);
        }
        record.clear();
        recordEmpty = true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote becomes one literal quote. Newlines are still counted
            // there, so the starting lines of later records stay right.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
                wasQuoted = true;
            } else {
                line += c == '\n';
                field += c;
            }
            continue;
        }
        // This is updated on every character until the record gets content, so it ends on the line
        // where the record really starts.
        if (recordEmpty)
            recordLine = line;
        // A lone CR is not skipped; it becomes text of the field.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the CR of a CRLF
        if (c == '\n') {
            endRecord();
            ++line;
            continue;
        }
        recordEmpty = false;
        if (c == separator) {
            endField();
        } else if (c == '"' && field.empty() && !wasQuoted) {
            quoted = true;
        } else if (c == '"' || wasQuoted) {
            error = "line " + std::to_string(line) +
                    ": a quote may only enclose a whole field (write \"\" for a quote inside one)";
            return std::nullopt;
        } else {
            field += c;
        }
    }
    if (quoted) {
        error = "line " + std::to_string(recordLine) + ": a quoted field is not closed";
        return std::nullopt;
    }
    // A text without a final newline still yields its last record. After a final newline
    // everything has already ended, so nothing is added.
    if (!recordEmpty || !field.empty() || !record.empty())
        endRecord();
    return table;
}
