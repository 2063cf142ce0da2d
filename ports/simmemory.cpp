/*
 * Loads and saves a simulated board as one file that holds the memory image followed by the ESN
 * bytes. ReadKeptBoard starts from an all-FF board, reads at most the memory size plus the ESN
 * length, and splits the bytes into memory and ESN. WriteKeptBoard joins them back in the same
 * order. KeptBoardProblem first tries a read and then, for a file that does not exist yet, checks
 * that its folder can take one.
 */
#include "ports/simmemory.h"

#include "platform/inputfile.h"
#include "platform/safefile.h"
#include "radios/builtin.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace sim {

std::optional<KeptBoard> ReadKeptBoard(const std::filesystem::path& path, std::string& error) {
    KeptBoard board;
    board.Memory.fill(0xFF);
    // The read limit lets a file carry at most kEsnLength ESN bytes after the memory; anything
    // longer comes back as TooLarge.
    const std::size_t most = board.Memory.size() + radios::kEsnLength;
    std::string bytes;
    const InputProblem problem = ReadWholeFile(path, most, bytes);
    // A missing file is not an error: the all-FF board goes back with an empty ESN.
    if (problem == InputProblem::NotFound)
        return board;
    if (problem == InputProblem::None && bytes.size() < board.Memory.size())
        error = path.string() + ": holds " + std::to_string(bytes.size()) +
                " bytes, not a board's " + std::to_string(board.Memory.size());
    else if (problem == InputProblem::TooLarge)
        error = path.string() + ": longer than a board's " + std::to_string(board.Memory.size()) +
                " bytes and its ESN";
    else if (problem != InputProblem::None)
        error = path.string() + ": " + DescribeInputProblem(problem);
    // Relies on `error` arriving empty; any text already in it makes the read count as failed.
    if (!error.empty())
        return std::nullopt;
    std::copy_n(bytes.begin(), board.Memory.size(), board.Memory.begin());
    // Whatever follows the memory is the ESN, so a file of exactly the memory size yields an empty
    // one.
    board.Esn = bytes.substr(board.Memory.size());
    return board;
}

bool WriteKeptBoard(const std::filesystem::path& path, std::span<const std::uint8_t> memory,
                    std::string_view esn, std::string& error) {
    std::vector<std::uint8_t> bytes(memory.begin(), memory.end());
    bytes.insert(bytes.end(), esn.begin(), esn.end());
    const WriteResult result = WriteFileSafely(path, bytes);
    if (result == WriteResult::Ok)
        return true;
    error = path.string() + ": " + DescribeWriteResult(result);
    return false;
}

std::string KeptBoardProblem(const std::filesystem::path& path) {
    std::string error;
    // A missing file reads as an erased board, so only an unreadable or malformed file stops here.
    if (!ReadKeptBoard(path, error))
        return error;
    std::error_code status;
    // An existing file that read cleanly needs no folder check.
    if (std::filesystem::exists(path, status))
        return {};
    if (const WriteResult folder = FolderProblem(FolderOf(path)); folder != WriteResult::Ok)
        return path.string() + ": " + DescribeWriteResult(folder);
    return {};
}

} // namespace sim
