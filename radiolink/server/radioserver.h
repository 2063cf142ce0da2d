// The radio communications server: registers its class object under the
// server's class identifier when the library is loaded. These are all the
// library shows of itself: its registration, and the simulated boards a
// program or test may look at.
#pragma once

#include "radiolink/sim/optionboard.h"

#include <memory>
#include <string_view>

#if defined(_WIN32) && defined(radioserver_EXPORTS)
#define RADIOSERVER_API __declspec(dllexport)
#elif defined(_WIN32)
#define RADIOSERVER_API __declspec(dllimport)
#else
#define RADIOSERVER_API __attribute__((visibility("default")))
#endif

namespace radioserver {

// True while the class object is registered. Programs that only need the
// server to be present call it so that the library is surely loaded.
RADIOSERVER_API bool IsRegistered();

// The simulated board behind a port whose variable says "sim".
RADIOSERVER_API std::shared_ptr<sim::OptionBoard> SimulatedBoard(std::string_view portName);
// Whether a simulated port is open now (every call must close it again).
RADIOSERVER_API bool SimulatedPortOpen(std::string_view portName);

} // namespace radioserver
