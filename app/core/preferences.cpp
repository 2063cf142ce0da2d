/*
 * Reads the two preferences files, the machine's and then the user's, into one record per key
 * holding the value and the file it came from, and fills a UserPreferences from those records. The
 * kKeys table ties each key name to a setter. PreferenceSources builds its records in the table's
 * order, and ReadUserPreferences relies on that order to pair record i with setter i.
 */
#include "app/core/preferences.h"

#include "platform/inputfile.h"
#include "platform/paths.h"

namespace {

// Every key, once: its name and where its value goes.
struct Key {
    std::string_view Name;
    void (*Set)(UserPreferences&, const std::string&);
};
// Adding a key here is enough for both readers. Its setter runs only when some file gave the key.
constexpr Key kKeys[] = {
    {"backup-folder", [](UserPreferences& p, const std::string& v) { p.BackupFolder = v; }},
    {"shop-log", [](UserPreferences& p, const std::string& v) { p.ShopLog = v; }},
};

constexpr std::string_view kFileName = "preferences";

} // namespace

std::filesystem::path MachinePreferencesLocation() {
    return FileIn(MachineConfigDirectory(), kFileName);
}

std::filesystem::path UserPreferencesLocation() {
    return FileIn(UserConfigDirectory(), kFileName);
}

std::vector<PreferenceSource> PreferenceSources(const std::filesystem::path& user,
                                                const std::filesystem::path& machine) {
    std::vector<PreferenceSource> sources;
    for (const Key& key : kKeys)
        sources.push_back({std::string(key.Name), {}, {}});
    // The machine's lines first; the user's win key by key.
    for (const auto& file : {machine, user}) {
        if (file.empty())
            continue;
        // A few lines; anything larger is no file of ours.
        for (const std::string& line : ReadTextLines(file, 1 << 16))
            for (PreferenceSource& source : sources)
                if (line.starts_with(source.Key + "=")) {
                    // The match includes '=', so a longer key that shares this prefix is not
                    // taken. The value is the rest of the line, untrimmed. A later match, in the
                    // same file or in the user's, overwrites it: machine shop-log=A and user
                    // shop-log=B give B, with the user's file as its source.
                    source.Value = line.substr(source.Key.size() + 1);
                    source.File = file;
                }
    }
    return sources;
}

UserPreferences ReadUserPreferences(const std::filesystem::path& user,
                                    const std::filesystem::path& machine) {
    UserPreferences preferences;
    const auto sources = PreferenceSources(user, machine);
    // A key that no file named keeps its default. A line "backup-folder=" still counts and sets an
    // empty path.
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (!sources[i].File.empty())
            kKeys[i].Set(preferences, sources[i].Value);
    return preferences;
}
