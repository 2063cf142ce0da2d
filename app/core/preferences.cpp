#include "app/core/preferences.h"

#include "platform/inputfile.h"
#include "platform/paths.h"

std::filesystem::path UserPreferencesLocation() {
    const std::filesystem::path folder = UserConfigDirectory();
    return folder.empty() ? std::filesystem::path() : folder / "preferences";
}

UserPreferences ReadUserPreferences(const std::filesystem::path& file) {
    UserPreferences preferences;
    // A few lines; anything larger is no file of ours.
    for (const std::string& line : ReadTextLines(file, 1 << 16)) {
        constexpr std::string_view kBackupFolder = "backup-folder=";
        if (line.starts_with(kBackupFolder))
            preferences.BackupFolder = line.substr(kBackupFolder.size());
    }
    return preferences;
}
