/*
 * Turns a port's comma-separated line options into LineSettings. It starts from the defaults and
 * changes only the keys given, stopping at the first bad item; the message goes into error when a
 * place for it is given.
 */
#include "ports/linesettings.h"

#include "ports/optionlist.h"

#include <algorithm>
#include <charconv>

namespace ports {

namespace {

bool ParseInt(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "19200x" and "" both fail.
    return error == std::errc{} && end == text.data() + text.size();
}

} // namespace

std::optional<LineSettings> ParseLineSettings(std::string_view options, std::string* error) {
    LineSettings settings;
    auto fail = [&](std::string message) -> std::optional<LineSettings> {
        if (error != nullptr)
            *error = std::move(message);
        return std::nullopt;
    };
    // OptionItem's fields bind in order Key, Value, HasValue, Text, so text here is the value and
    // item is the whole item.
    for (const auto& [key, text, hasValue, item] : SplitOptions(options)) {
        if (key == "dtr" || key == "rts") {
            // Only exactly "on" or "off" is accepted, so a bare "dtr" with its empty value fails.
            if (text != "on" && text != "off")
                return fail(std::string(key) + ": use on or off");
            (key == "dtr" ? settings.Dtr : settings.Rts) = text == "on";
            continue;
        }
        int value = 0;
        // Every other key needs a whole number first, so an unknown key without a number gets this
        // message rather than the unknown-option one.
        if (!hasValue || !ParseInt(text, value))
            return fail("option '" + std::string(item) + "' needs a whole number");
        if (key == "baud") {
            if (std::find(kBaudRates.begin(), kBaudRates.end(), value) == kBaudRates.end())
                return fail("baud: use 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200");
            settings.Baud = value;
        } else if (key == "timeout" && value >= 10 && value <= 60000) {
            settings.ResponseTimeout = std::chrono::milliseconds(value);
        } else if (key == "gap" && value >= 5 && value <= 10000) {
            settings.ByteTimeout = std::chrono::milliseconds(value);
        } else {
            return fail("unknown or out-of-range line option '" + std::string(item) + "'");
        }
    }
    return settings;
}

} // namespace ports
