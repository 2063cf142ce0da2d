// zeltool ports: the serial ports present and what COM1..COM4 lead to.
#include "ports/ports.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <iostream>

namespace {

int Ports() {
    std::cout << "Serial ports present:\n";
    const auto found = ports::FindSerialDevices();
    if (found.empty())
        std::cout << "  (none found)\n";
    for (const auto& port : found)
        std::cout << "  " << port.Device
                  << (port.Description.empty() ? "" : "  " + port.Description) << "\n";
    std::cout << "Port mapping:\n";
    // A mapping that was set and cannot work is an error; a default device
    // that this machine lacks is only noted.
    int result = status::Ok;
    for (const auto& mapping : ports::CheckAll()) {
        std::cout << "  " << mapping.Name << " -> " << mapping.Target << "  (" << mapping.Source
                  << "): " << (mapping.Problem.empty() ? "ok" : mapping.Problem) << "\n";
        if (!mapping.Problem.empty() && mapping.Source != "default")
            result = 2;
    }
    return result;
}

} // namespace

Command AddPorts(CLI::App& tool) {
    auto* command = tool.add_subcommand("ports", "List serial ports and what COM1..COM4 map to");
    return {command, [] { return Ports(); }};
}
