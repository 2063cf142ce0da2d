/*
 * Resolves each numbered port to a target and checks it. A set environment variable wins, then the
 * user's map file, then the machine's, then the platform's default serial device. Each value
 * splits into a device or the simulator plus an option text, which the simulator's parser or
 * ParseLineSettings validates. Map files hold one COMn=VALUE line per port and are indexed by
 * number minus one, so every number passed in must lie in 1..kCount.
 */
#include "ports/ports.h"

#include "platform/environment.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "platform/safefile.h"
#include "platform/serialdevices.h"
#include "ports/linesettings.h"
#include "ports/simmemory.h"
#include "ports/simoptions.h"

#include <algorithm>

namespace ports {

namespace {

// The port map's file name, in the user's and the machine's folder alike.
constexpr std::string_view kMapName = "ports";

// Options are "key=value" items separated by commas: what follows a device
// name's own colons (/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0)
// is not.
bool IsOptionList(std::string_view text) {
    // An empty text counts as an option list, so "/dev/ttyUSB0:" yields the device with empty
    // options.
    if (text.empty())
        return true;
    // Every comma-separated piece needs an '='. The last colon of
    // /dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0 leaves "1.0-port0", so the whole
    // value stays the device; a trailing comma leaves an empty piece, which also fails.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (text.substr(start, comma - start).find('=') == std::string_view::npos)
            return false;
        start = comma + 1;
    }
    return true;
}

// Why a target's options do not parse, or empty.
std::string OptionsProblem(const Target& target) {
    std::string error;
    // Only the message matters here, so the parsed settings are thrown away.
    if (target.Simulator)
        sim::ParseSimOptions(target.Options, &error);
    else
        ParseLineSettings(target.Options, &error);
    return error;
}

} // namespace

bool Overridden(int number) {
    const auto value = Environment(Variable(number));
    // A variable that is set but empty counts as not set, just as Resolve treats it.
    return value && !value->empty();
}

Target ParseValue(std::string_view value) {
    Target target;
    // The options stand after the last colon, when that colon is not part
    // of the device's name; "sim" takes its options after its own colon.
    auto colon = value.rfind(':');
    // The simulator's options start after its first colon, so they may contain colons themselves.
    if (value.starts_with("sim:") || value == "sim")
        colon = value.find(':');
    else if (colon != std::string_view::npos && !IsOptionList(value.substr(colon + 1)))
        colon = std::string_view::npos;
    const std::string_view head = value.substr(0, colon);
    if (colon != std::string_view::npos)
        target.Options = std::string(value.substr(colon + 1));
    if (head == "sim")
        target.Simulator = true;
    else
        target.Device = std::string(head);
    return target;
}

std::string Describe(const Target& target) {
    std::string text = target.Simulator ? "built-in simulator" : target.Device;
    if (!target.Options.empty())
        text += " (" + target.Options + ")";
    return text;
}

Target Resolve(int number) {
    const std::string variable = Variable(number);
    if (const auto value = Environment(variable); value && !value->empty()) {
        Target target = ParseValue(*value);
        target.Source = variable;
        return target;
    }
    // Both maps are read again on every call; a port left empty in the user's map falls through to
    // the machine's.
    for (const std::filesystem::path& mapFile : {MapLocation(), MachineMapLocation()})
        if (const std::string mapped = ReadMap(mapFile)[number - 1]; !mapped.empty()) {
            Target target = ParseValue(mapped);
            target.Source = mapFile.string();
            return target;
        }
    Target target;
    target.Device = DefaultSerialDevice(number);
    target.Source = "default";
    return target;
}

std::optional<Target> Resolve(std::string_view name) {
    const auto number = Number(name);
    if (!number)
        return std::nullopt;
    return Resolve(*number);
}

std::filesystem::path MapLocation() {
    return FileIn(UserConfigDirectory(), kMapName);
}

std::filesystem::path MachineMapLocation() {
    return FileIn(MachineConfigDirectory(), kMapName);
}

std::string MachineValue(int number) {
    return ReadMap(MachineMapLocation())[number - 1];
}

Map ReadMap(const std::filesystem::path& file) {
    Map map;
    // A line a port; anything larger is no file of ours.
    for (const std::string& line : ReadTextLines(file, 1 << 16)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Number accepts any case, but starts_with also requires an upper-case "COM", so a
        // "com2=..." line is ignored; a later line for the same port replaces an earlier one.
        if (const auto number = Number(std::string_view(line).substr(0, equals));
            number && line.starts_with(kPrefix))
            map[*number - 1] = line.substr(equals + 1);
    }
    return map;
}

bool WriteMap(const Map& map, std::string& error, const std::filesystem::path& file) {
    if (file.empty()) {
        error = "the user's configuration folder is not known";
        return false;
    }
    std::string text;
    // Empty entries write no line, so those ports fall through to the machine's map or the
    // default.
    for (int number = 1; number <= kCount; ++number)
        if (!map[number - 1].empty())
            text += Name(number) + "=" + map[number - 1] + "\n";
    std::error_code ignored;
    // Errors from creating the folder are ignored; only the write's result decides success.
    std::filesystem::create_directories(file.parent_path(), ignored);
    const WriteResult result = WriteFileSafely(file, text);
    if (result == WriteResult::Ok)
        return true;
    error = file.string() + ": " + DescribeWriteResult(result);
    return false;
}

std::string ValueProblem(const std::string& value) {
    // A line break would split the one-line-per-port map file, so it is rejected before parsing.
    if (value.find_first_of("\r\n") != std::string::npos)
        return "a line break cannot be part of a device";
    const Target target = ParseValue(value);
    // An empty value or ":baud=9600" names no device and is not the simulator.
    if (!target.Simulator && target.Device.empty())
        return "no device named";
    return OptionsProblem(target);
}

Mapping Check(int number) {
    const Target target = Resolve(number);
    Mapping mapping;
    mapping.Number = number;
    mapping.Name = Name(number);
    mapping.Source = target.Source;
    mapping.Target = Describe(target);
    mapping.Problem = OptionsProblem(target);
    // The device is checked only when the options parse, so a mapping reports a single problem,
    // the first one found.
    if (mapping.Problem.empty() && !target.Simulator)
        mapping.Problem = SerialDeviceProblem(target.Device);
    // A simulator with a memory file is checked for that file's kept board state; a simulator
    // without one needs no further check.
    if (mapping.Problem.empty() && target.Simulator)
        if (const auto options = sim::ParseSimOptions(target.Options, nullptr);
            options && !options->MemoryFile.empty())
            mapping.Problem = sim::KeptBoardProblem(options->MemoryFile);
    return mapping;
}

std::vector<Mapping> CheckAll() {
    std::vector<Mapping> mappings;
    for (int number = 1; number <= kCount; ++number)
        mappings.push_back(Check(number));
    return mappings;
}

std::vector<Found> FindSerialDevices() {
    std::vector<Found> found;
    for (const SerialDeviceInfo& device : ListSerialDevices())
        found.push_back({device.Device, DescribeSerialDevice(device)});
    return found;
}

} // namespace ports
