// zeltool config: every setting this user's runs take, and the file each
// came from: the machine's for every user, or the user's own.
#include "app/core/preferences.h"
#include "app/core/settings.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "ports/ports.h"
#include "programminglog/programminglog.h"
#include "radiolink/modeltable.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <iostream>
#include <system_error>

namespace {

// Appends " (none)" when the file does not exist. The error_code overload reports a failed check
// as "not there" and does not throw, so the listing never stops over one path.
std::string Where(const std::filesystem::path& file) {
    std::error_code error;
    return file.string() + (std::filesystem::exists(file, error) ? "" : " (none)");
}

// Prints preferences, radio lists, port mappings and the programming logs, in that order. Every
// path returns status::Ok, so an unreadable list or a missing log shows up in the text and never
// as a failure.
int Config() {
    std::cout << "Preferences (a user's line wins over the machine's):\n"
              << "  machine: " << Where(MachinePreferencesLocation()) << "\n"
              << "  user:    " << Where(UserPreferencesLocation()) << "\n";
    // A setting with no source file shows "(not set)". Otherwise the value is shown next to the
    // file it came from.
    for (const PreferenceSource& setting : PreferenceSources())
        std::cout << "  " << setting.Key << " = "
                  << (setting.File.empty() ? "(not set)"
                                           : setting.Value + "  (" + setting.File.string() + ")")
                  << "\n";
    std::cout << "Radios beyond the built-in two (tarvo-models.txt):\n";
    for (const tarvo::ModelListFile& list : tarvo::ModelListFiles()) {
        std::string text;
        // Any problem ReadWholeFile reports, including a file over the 1 << 20 = 1048576-byte
        // limit passed here, shows as "none" rather than a count of parsed radios.
        const bool read = ReadWholeFile(list.File, 1 << 20, text) == InputProblem::None;
        std::cout << "  " << list.Place << ": " << list.File.string() << "  ("
                  << (read ? std::to_string(tarvo::ParseModelList(text).size()) + " radio(s)"
                           : std::string("none"))
                  << ")\n";
    }
    std::cout << "Ports (each mapping's source):\n";
    // Where each leads, without opening it (zeltool ports checks them).
    for (int number = 1; number <= ports::kCount; ++number) {
        const ports::Target target = ports::Resolve(number);
        std::cout << "  " << ports::Name(number) << " -> " << ports::Describe(target) << "  ("
                  << target.Source << ")\n";
    }
    const std::filesystem::path bench = ProgrammingLog::DefaultLocation();
    std::cout << "Programming log on this bench: " << Where(bench) << "\n";
    const std::string shop = ReadUserPreferences().ShopLog;
    std::cout << "Shop's programming log: " << (shop.empty() ? "(not set)" : shop);
    std::error_code error;
    // The unsent count is only looked for when a shop log is set and this bench's log file exists.
    // A failed existence check counts as absent.
    if (!shop.empty() && std::filesystem::exists(bench, error)) {
        // Counted here without reaching the server.
        ProgrammingLog log(bench);
        // When CountUnsent gives no value, nothing is added to the line.
        if (const auto unsent = log.CountUnsent())
            std::cout << "  (" << *unsent << " run(s) of this bench not yet sent)";
    }
    // Ends the shop-log line whether or not the unsent count was added to it.
    std::cout << "\n";
    return status::Ok;
}

} // namespace

Command AddConfig(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "config", "List the settings this user's runs take and the file each came from");
    return {command, [] { return Config(); }};
}
