/*
 * Turns a port name into a transport for the radio server. ports::Resolve says what the name
 * stands for; its options are then parsed either as simulator options or as serial line settings,
 * and the matching backend is built. On every failure the reason goes to standard error and null
 * is returned.
 */
#include "ports/linesettings.h"
#include "ports/ports.h"
#include "ports/simoptions.h"
#include "radiolink/radiolink.h"
#include "radiolink/server/serialbackend.h"
#include "radiolink/sim/simbackend.h"

#include <cstdio>

namespace radioserver {

std::unique_ptr<LinkBackend> MakeBackend(std::string_view portName, std::uint32_t& failure) {
    // Set before any check, so each null return carries PortConfig; on success callers go by the
    // pointer, not by `failure`.
    failure = ServerResult::PortConfig;
    const auto target = ports::Resolve(portName);
    if (!target) {
        std::fprintf(stderr, "radio server: unknown port name '%.*s'\n",
                     static_cast<int>(portName.size()), portName.data());
        return nullptr;
    }
    std::string error;
    if (target->Simulator) {
        auto options = sim::ParseSimOptions(target->Options, &error);
        if (options)
            return std::make_unique<SimBackend>(std::string(portName), *options);
    } else {
        auto settings = ports::ParseLineSettings(target->Options, &error);
        if (settings)
            return std::make_unique<SerialBackend>(target->Device, *settings);
    }
    // Reached only when parsing the options failed; `error` holds the parser's message.
    std::fprintf(stderr, "radio server: %.*s (%s): %s\n", static_cast<int>(portName.size()),
                 portName.data(), target->Source.c_str(), error.c_str());
    return nullptr;
}

} // namespace radioserver
