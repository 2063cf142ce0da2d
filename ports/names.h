// The ports' names and numbers: COM1..COM4, and the variable that
// overrides each. Header only, so that the radio-link library names its
// ports as everything else does without taking on the rest of ports/.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace ports {

// The ports a document is programmed through.
inline constexpr int kCount = 4;
inline constexpr std::string_view kPrefix = "COM";

// "COM2" for 2.
inline std::string Name(int number) {
    return std::string(kPrefix) + std::to_string(number);
}

// 2 for "2": a port's number written alone ("port:2").
inline std::optional<int> NumberFromDigits(std::string_view digits) {
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1 ||
        number > kCount)
        return std::nullopt;
    return number;
}

// 2 for "COM2" (any case); nothing for a name that is no port of ours.
inline std::optional<int> Number(std::string_view name) {
    if (name.size() < kPrefix.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
        if ((name[i] | 0x20) != (kPrefix[i] | 0x20))
            return std::nullopt;
    return NumberFromDigits(name.substr(kPrefix.size()));
}

// The variable that overrides a port: "TARVO_COM2".
inline std::string Variable(int number) {
    return "TARVO_" + Name(number);
}

} // namespace ports
