// The built-in simulator's options as a port's value gives them
// ("sim:esn=X,fault=nak,after=5"): what the simulated board answers and how
// it misbehaves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class Fault {
    None,
    NoAnswer,   // nothing answers (also what a power loss looks like)
    Nak,        // data replies carry status 0
    BadSum,     // data replies carry a wrong body checksum
    BadLink,    // board replies carry a wrong link check byte
    BadMarker,  // board replies carry a wrong marker
    BadHeader,  // board replies start FF 8F 01 instead of FF 8F 00
    OutOfRange, // data replies carry status 2, address out of range
    PortInUse,  // the port cannot be opened
};

struct SimOptions {
    std::string Esn = "SIM0000001";
    // Whether the options name the ESN; a kept board reports its own unless.
    bool EsnGiven = false;
    // The file that keeps the board between runs; empty for a board that
    // lives as long as the process.
    std::string MemoryFile;
    Fault FaultKind = Fault::None;
    // The fault starts after this many option-board frames were answered
    // normally; with NoAnswer this is a power loss after N packets.
    int FaultAfter = 0;
    // How many times the fault strikes (each faulty reply or refused open);
    // 0 for as long as the options stand.
    int FaultCount = 0;
    // A write to this address stores a different byte but is acknowledged.
    std::optional<std::uint16_t> CorruptAddress;

    friend bool operator==(const SimOptions&, const SimOptions&) = default;
};

// Parses "key=value" options separated by commas: esn=TEXT (up to 10
// characters), fault=none|noanswer|nak|badsum|badlink|badmarker|badheader|range|inuse,
// after=N, count=N, powerloss=N (fault=noanswer,after=N), corrupt=ADDRESS,
// memory=FILE (a path without commas).
// Returns nullopt and sets `error` for an unknown key or a bad value.
std::optional<SimOptions> ParseSimOptions(std::string_view text, std::string* error);
std::string_view FaultName(Fault fault);

} // namespace sim
