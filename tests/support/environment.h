// Environment variables in tests, on POSIX systems and on Windows; and the
// user's configuration and data folders pointed at a test's own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

inline void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnv(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// The variables that name the folders of the user's configuration (the
// settings, the port map, the shop's model list) and data (the programming
// log).
#ifdef _WIN32
inline constexpr const char* kConfigHomeVariable = "APPDATA";
inline constexpr const char* kDataHomeVariable = "LOCALAPPDATA";
#else
inline constexpr const char* kConfigHomeVariable = "XDG_CONFIG_HOME";
inline constexpr const char* kDataHomeVariable = "XDG_DATA_HOME";
#endif

// While it lives, the variable `name` holds `value`; then what it held.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name); old != nullptr)
            old_ = old;
        SetEnv(name, value);
    }
    ~ScopedEnv() {
        if (old_)
            SetEnv(name_, *old_);
        else
            UnsetEnv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// While it lives, the user's configuration folder is `folder`/quarvelin.
class ConfigHome : public ScopedEnv {
  public:
    explicit ConfigHome(const std::filesystem::path& folder)
        : ScopedEnv(kConfigHomeVariable, folder.string()) {}
};

// While it lives, the user's data folder is `folder`/quarvelin.
class DataHome : public ScopedEnv {
  public:
    explicit DataHome(const std::filesystem::path& folder)
        : ScopedEnv(kDataHomeVariable, folder.string()) {}
};
