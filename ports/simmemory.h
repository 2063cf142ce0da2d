// A simulated board kept in a file between runs ("sim:memory=FILE"): the
// board's 2256 bytes of memory, then the ESN its radio reports (up to 10
// characters). A file of exactly 2256 bytes, such as a backup, is a board
// whose ESN the options give; a missing file is an erased board.
#pragma once

#include "radios/boardmemory.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sim {

struct KeptBoard {
    std::array<std::uint8_t, boardmemory::kSize> Memory{};
    std::string Esn; // empty when the file names none
};

// The board kept in `path`: erased (every byte FF, no ESN) when there is no
// such file; nothing, with `error` saying why, when the file cannot be read
// or is no kept board.
std::optional<KeptBoard> ReadKeptBoard(const std::filesystem::path& path, std::string& error);

// Keeps the board in `path` through the safe-write helper; on failure
// `error` says why and the file holds what it held.
bool WriteKeptBoard(const std::filesystem::path& path, std::span<const std::uint8_t> memory,
                    std::string_view esn, std::string& error);

// Why `path` cannot keep a board (it cannot be read, is no kept board, or
// cannot be written), empty when it can.
std::string KeptBoardProblem(const std::filesystem::path& path);

} // namespace sim
