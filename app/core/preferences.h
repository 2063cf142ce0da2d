// The preferences: a machine's defaults for every user
// (MachineConfigDirectory()/preferences) and the user's own lines (the
// user's configuration folder), which win key by key. zel.ini holds only the
// machine settings the program has always had.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct UserPreferences {
    // When set, the board's memory is saved into this folder before every
    // write ("backup-folder=PATH").
    std::filesystem::path BackupFolder;
    // When set, the shop's programming log on PostgreSQL that every run is
    // also sent to ("shop-log=CONNINFO": a libpq connection string or URI;
    // its password comes from libpq's password or service file).
    std::string ShopLog;
};

// The preferences files: the machine's, then the user's.
std::filesystem::path MachinePreferencesLocation();
std::filesystem::path UserPreferencesLocation();

// Lines "key=value"; other lines and unknown keys are ignored, and a missing
// or unreadable file leaves its keys to the other file or their defaults.
UserPreferences
ReadUserPreferences(const std::filesystem::path& user = UserPreferencesLocation(),
                    const std::filesystem::path& machine = MachinePreferencesLocation());

// Each key, its value and the file that gave it (empty when none did), for
// telling where a setting came from.
struct PreferenceSource {
    std::string Key;
    std::string Value;
    std::filesystem::path File;
};
std::vector<PreferenceSource>
PreferenceSources(const std::filesystem::path& user = UserPreferencesLocation(),
                  const std::filesystem::path& machine = MachinePreferencesLocation());
