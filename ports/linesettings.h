// How a serial port's line is set: what its options ("baud=19200,dtr=off")
// say, for the serial backend that drives it and for checking a value.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ports {

// The rates a line may be set to.
inline constexpr std::array<int, 8> kBaudRates = {1200,  2400,  4800,  9600,
                                                  19200, 38400, 57600, 115200};

struct LineSettings {
    int Baud = 9600;
    // How long the board may take to start its reply.
    std::chrono::milliseconds ResponseTimeout{1000};
    // The longest pause between two bytes of one reply.
    std::chrono::milliseconds ByteTimeout{100};
    // Many radio interface boxes draw their power from these modem lines.
    bool Dtr = true;
    bool Rts = true;
};

// Parses "baud=N,timeout=MS,gap=MS,dtr=on|off,rts=on|off" (any subset, in
// any order).
std::optional<LineSettings> ParseLineSettings(std::string_view text, std::string* error);

} // namespace ports
