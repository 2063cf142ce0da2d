/*
 * Turns a port's option text into SimOptions. SplitOptions yields key/value pairs, and each known
 * key overwrites its field, so a later key wins over an earlier one of the same kind. Parsing
 * stops at the first unknown key or bad value, and reports the reason through `error` only when a
 * pointer is given. Fault kinds map to names through one table that serves both parsing and
 * FaultName.
 */
#include "ports/simoptions.h"

#include "ports/optionlist.h"
#include "radios/boardmemory.h"
#include "radios/builtin.h"

#include <charconv>
#include <utility>

namespace sim {

namespace {

constexpr std::pair<std::string_view, Fault> kFaultNames[] = {
    {"none", Fault::None},           {"noanswer", Fault::NoAnswer}, {"nak", Fault::Nak},
    {"badsum", Fault::BadSum},       {"badlink", Fault::BadLink},   {"badmarker", Fault::BadMarker},
    {"badheader", Fault::BadHeader}, {"range", Fault::OutOfRange},  {"inuse", Fault::PortInUse},
};

// Reads decimal, or hexadecimal after a 0x prefix; the whole rest must be digits and the result
// must lie in 0..limit. For example "0x10" gives 16, while "0x" alone, "12a" or "-3" fail.
bool ParseNumber(std::string_view text, int& value, int limit) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc{} && end == text.data() + text.size() && value >= 0 && value <= limit;
}

} // namespace

std::string_view FaultName(Fault fault) {
    for (const auto& [name, kind] : kFaultNames)
        if (kind == fault)
            return name;
    // Every enumerator has a table entry, so this is reached only for a value outside the enum.
    return "none";
}

std::optional<SimOptions> ParseSimOptions(std::string_view text, std::string* error) {
    SimOptions options;
    auto fail = [&](std::string message) -> std::optional<SimOptions> {
        if (error != nullptr)
            *error = std::move(message);
        return std::nullopt;
    };
    for (const OptionItem& option : SplitOptions(text)) {
        const std::string_view key = option.Key;
        const std::string_view value = option.Value;
        int number = 0;
        if (key == "esn") {
            if (value.size() > radios::kEsnLength)
                return fail("esn: at most 10 characters");
            options.Esn = std::string(value);
            options.EsnGiven = true;
        } else if (key == "fault") {
            bool known = false;
            // Names are compared exactly, so "NAK" is unknown.
            for (const auto& [name, kind] : kFaultNames)
                if (name == value) {
                    options.FaultKind = kind;
                    known = true;
                }
            if (!known)
                return fail("fault: unknown kind '" + std::string(value) + "'");
        } else if (key == "count") {
            if (!ParseNumber(value, number, 1'000'000'000))
                return fail("count: expected a number of strikes");
            options.FaultCount = number;
        } else if (key == "after" || key == "powerloss") {
            if (!ParseNumber(value, number, 1'000'000'000))
                return fail(std::string(key) + ": expected a packet count");
            options.FaultAfter = number;
            if (key == "powerloss")
                options.FaultKind = Fault::NoAnswer;
        } else if (key == "corrupt") {
            // The limit is the board's last address, so the board size itself fails.
            if (!ParseNumber(value, number, boardmemory::kSize - 1))
                return fail("corrupt: expected an address from 0 to 2255");
            options.CorruptAddress = static_cast<std::uint16_t>(number);
        } else if (key == "memory") {
            // An empty value is refused; leaving the key out keeps the board only for the life of
            // the process.
            if (value.empty())
                return fail("memory: expected the file that keeps the board");
            options.MemoryFile = std::string(value);
        } else {
            return fail("unknown simulator option '" + std::string(key) + "'");
        }
    }
    return options;
}

} // namespace sim
