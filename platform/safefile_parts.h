// What the safe-write helper does the same on every system: following links,
// and clearing up after a save that was killed.
#pragma once

#include "platform/safefile.h"

#include <filesystem>
#include <optional>
#include <span>

// The file a path finally names: symbolic links followed, a dangling one to
// the file it would create.
std::filesystem::path FollowLinks(std::filesystem::path path);

// Removes temporary files that a killed save of the same target left.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// Makes `path` as a new file holding `bytes`, never through a link; nothing
// when the name is taken (by anything: a file, a link, a folder).
std::optional<WriteResult> CreateNewFile(const std::filesystem::path& path,
                                         std::span<const std::uint8_t> bytes);
