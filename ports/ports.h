// The serial ports COM1..COM4 as the program knows them, in one place: their
// names and numbers, the variable that overrides each (TARVO_COMn), the
// user's port map, where each leads (a device with its line options, or the
// built-in simulator with its own), whether a value can serve, and the
// serial devices present. The radio communications server resolves ports
// here as the program's windows, zeltool, the log and the settings do.
#pragma once

#include "ports/names.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ports {

// Whether a port's variable is set (not empty) now.
bool Overridden(int number);

// Where a port leads: a device path or "sim", each optionally followed by
// ":options".
struct Target {
    bool Simulator = false;
    std::string Device;  // device path, empty for the simulator
    std::string Options; // text after the colon that starts the options
    std::string Source;  // the variable or file that chose it, or "default"
};

// Splits a value ("/dev/ttyUSB0:baud=19200", "sim:esn=X") into its target;
// colons inside a device's own name (by-path names) stay in the name.
Target ParseValue(std::string_view value);
// Where a target leads, for people: "/dev/ttyUSB0 (baud=19200)" or
// "built-in simulator (esn=X)".
std::string Describe(const Target& target);
// A port's target: its variable, else the user's port map, else the
// machine's, else the system's default device.
Target Resolve(int number);
// The same by name; nothing for a name that is no port of ours.
std::optional<Target> Resolve(std::string_view name);

// The user's choice of value for each port, kept in the file "ports" of
// the user's configuration folder, one "COMn=VALUE" line a port; an empty
// value leaves the port at its default device.
using Map = std::array<std::string, kCount>;
std::filesystem::path MapLocation();
// The machine's map for every user of it, in the same form: the file "ports"
// of the machine's configuration folder; a user's own line wins.
std::filesystem::path MachineMapLocation();
// The machine's value for a port, which serves while the user's map leaves
// it empty; empty when the machine's map has none.
std::string MachineValue(int number);
// A missing or unreadable file, and lines that are not "COMn=VALUE" with n
// a port's number, leave those ports unmapped.
Map ReadMap(const std::filesystem::path& file = MapLocation());
// Writes the map through the safe-write helper; on failure `error` says why.
bool WriteMap(const Map& map, std::string& error,
              const std::filesystem::path& file = MapLocation());

// Why `value` cannot serve as a port's value (options that do not parse),
// or empty when it can; a device that is absent now is not a fault, since
// an adapter may be plugged in later.
std::string ValueProblem(const std::string& value);

// Where a port leads, checked: its options parse, and its device exists,
// can be opened and is a serial port.
struct Mapping {
    int Number = 0;
    std::string Name;    // COM1..COM4
    std::string Target;  // as Describe gives it
    std::string Source;  // the variable or file that set it, or "default"
    std::string Problem; // why this mapping cannot work; empty when it can
};
Mapping Check(int number);
std::vector<Mapping> CheckAll();

// A serial device present now, for choosing one.
struct Found {
    std::string Device;
    std::string Description; // what the system calls it, with its USB ids
};
std::vector<Found> FindSerialDevices();

} // namespace ports
