/*
 * Holds what the safe writer does the same on every system: resolving links, naming and clearing
 * temporary files, describing results, and writing under a fresh name; each system's file supplies
 * CreateNewFile and the byte form of WriteFileSafely.
 */
#include "platform/safefile.h"

#include "platform/safefile_parts.h"

#include <chrono>

namespace fs = std::filesystem;

namespace {

// A temporary file older than this is no save in progress.
constexpr auto kStaleAfter = std::chrono::minutes(1);

} // namespace

fs::path FollowLinks(fs::path path) {
    // At most 40 links are followed, so a loop of links ends at the path reached then instead of
    // running forever.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            return path;
        // A relative target is read from the link's own folder: a link /a/b to ../c names /a/../c.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void RemoveStaleTemporaries(const fs::path& target) {
    const std::string prefix = TemporaryPrefixFor(target);
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(FolderOf(target), error)) {
        const std::string name = entry.path().filename().string();
        // Only the prefix and exactly six more characters counts: for a.cfg, ".a.cfg.save-k3x9q2"
        // matches, ".a.cfg.save-old" does not.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code ignored;
        const auto written = fs::last_write_time(entry.path(), ignored);
        // A temporary under a minute old may belong to a save still running, and one whose time
        // cannot be read is left alone.
        if (!ignored && now - written > kStaleAfter)
            fs::remove(entry.path(), ignored);
    }
}

const char* DescribeWriteResult(WriteResult result) {
    switch (result) {
    case WriteResult::Ok:
        return "written";
    case WriteResult::CannotOpen:
        return "the file cannot be made there";
    case WriteResult::NoPermission:
        return "no permission to write it";
    case WriteResult::IsDirectory:
        return "it is a directory";
    case WriteResult::CannotWrite:
        return "the file could not be written completely; its previous content is unchanged";
    case WriteResult::DiskFull:
        return "the disk is full; the file's previous content is unchanged";
    case WriteResult::NoReader:
        return "it is a FIFO that nobody reads";
    }
    return "unknown result";
}

std::string TemporaryPrefixFor(const fs::path& target) {
    return "." + target.filename().string() + ".save-";
}

WriteResult WriteNewFile(const fs::path& wanted, std::span<const std::uint8_t> bytes,
                         fs::path& made) {
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    for (int number = 1; number <= 1000; ++number) {
        // The first try is the wanted name itself; then board.csv becomes board-2.csv, board-3.csv
        // and so on up to board-1000.csv.
        made = number == 1
                   ? wanted
                   : wanted.parent_path() / (stem + "-" + std::to_string(number) + extension);
        // A taken name gives nothing and moves on; any real result, success or failure, ends the
        // search.
        if (const auto result = CreateNewFile(made, bytes))
            return *result;
    }
    // All 1000 names taken reads as no file can be made, with `made` left at the last name tried.
    return WriteResult::CannotOpen;
}

WriteResult WriteNewFile(const fs::path& wanted, std::string_view text, fs::path& made) {
    return WriteNewFile(
        wanted, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), made);
}

WriteResult WriteFileSafely(const fs::path& path, std::string_view text) {
    return WriteFileSafely(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
