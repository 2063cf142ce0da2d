// The process's environment variables, and who and where it runs.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets `name` to `value` for this process and the children it starts.
void SetVariable(const char* name, const char* value);

// The value of variable `name`, or nothing when it is not set.
inline std::optional<std::string> Environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The name of the user the process runs as ("uid 1000" when it has none).
std::string UserName();

// This machine's name.
std::string HostName();
