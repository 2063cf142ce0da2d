/*
 * Carries out the safe writer on Windows: WriteFileSafely follows links, refuses folders and
 * read-only files, writes devices and pipes straight, and otherwise writes a temporary beside the
 * target that MoveFileExW puts in its place. A file with several hard links is instead overwritten
 * through its open handle, its old content copied to a temporary first and restored on failure.
 * Every temporary is named with TemporaryPrefixFor, so RemoveStaleTemporaries finds those a killed
 * save left.
 */
#include "platform/safefile.h"

#include "platform/safefile_parts.h"

#include <random>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// Sharing and lock violations, a file another process holds open, count as no permission; any
// unlisted error as CannotOpen.
WriteResult FromLastError() {
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return WriteResult::NoPermission;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return WriteResult::DiskFull;
    default:
        return WriteResult::CannotOpen;
    }
}

bool WriteAll(HANDLE file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // WriteFile takes a DWORD count, so a large span goes in pieces of at most 0x40000000
        // bytes.
        const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        // A write that reports zero bytes ends the loop instead of spinning on it.
        if (!WriteFile(file, data, piece, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool ReadAll(HANDLE file, std::vector<std::uint8_t>& bytes) {
    std::uint8_t buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return false;
        if (got == 0)
            return true;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

// A new temporary file beside `target` (or in the system's temporary folder
// if `anywhere` and that folder refuses), named as a later save recognises.
HANDLE MakeTemporary(const fs::path& target, fs::path& name, bool anywhere) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The first pass tries the target's folder; a second pass, only when `anywhere`, the system's
    // temporary folder.
    for (const bool elsewhere : {false, true}) {
        if (elsewhere && !anywhere)
            break;
        std::error_code error;
        const fs::path folder = elsewhere ? fs::temp_directory_path(error) : FolderOf(target);
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string suffix;
            for (int i = 0; i < 6; ++i)
                suffix += kLetters[random() % (sizeof kLetters - 1)];
            name = folder / (TemporaryPrefixFor(target) + suffix);
            // CREATE_NEW fails on a taken name, and share mode 0 keeps others from opening the
            // temporary while it is written.
            const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                return file;
            // Only a name clash earns another of the 16 tries; any other error gives up on this
            // folder.
            if (GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// The temporary file takes the target's name once complete and flushed.
WriteResult WriteAndReplace(const fs::path& target, std::span<const std::uint8_t> bytes) {
    fs::path temporary;
    const HANDLE file = MakeTemporary(target, temporary, false);
    if (file == INVALID_HANDLE_VALUE)
        return FromLastError();
    bool done = WriteAll(file, bytes.data(), bytes.size()) && FlushFileBuffers(file);
    done = CloseHandle(file) && done;
    // WRITE_THROUGH returns only once the move is on disk; on any failure the temporary goes and
    // the target keeps its old content.
    if (!done || !MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return WriteResult::CannotWrite;
    }
    return WriteResult::Ok;
}

// A file with several hard links: overwritten in place, its old content
// first copied aside and put back when the new one cannot be written.
WriteResult WriteInPlace(HANDLE file, std::span<const std::uint8_t> bytes, const fs::path& target) {
    std::vector<std::uint8_t> old;
    fs::path copy;
    if (!ReadAll(file, old))
        return WriteResult::CannotWrite;
    // The copy may go to the system's temporary folder when the target's folder refuses it.
    const HANDLE aside = MakeTemporary(target, copy, true);
    bool kept = aside != INVALID_HANDLE_VALUE && WriteAll(aside, old.data(), old.size()) &&
                FlushFileBuffers(aside);
    if (aside != INVALID_HANDLE_VALUE)
        kept = CloseHandle(aside) && kept;
    if (!kept) {
        DeleteFileW(copy.c_str());
        return WriteResult::CannotWrite;
    }
    const auto replace = [file](std::span<const std::uint8_t> content) {
        LARGE_INTEGER start{};
        // Writing from the start and then ending the file there drops whatever the old content had
        // beyond the new length.
        return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
               WriteAll(file, content.data(), content.size()) && SetEndOfFile(file) &&
               FlushFileBuffers(file);
    };
    const bool written = replace(bytes);
    // When the new content fails the old is written back; when that fails too, the copy stays on
    // disk as the only whole old content.
    if (!written && !replace(old))
        return WriteResult::CannotWrite; // the old content stays in the copy
    DeleteFileW(copy.c_str());
    return written ? WriteResult::Ok : WriteResult::CannotWrite;
}

// Why content could not be written completely: a full disk, or another fault.
WriteResult WriteFailure() {
    // Must run right after the failing call, before anything else changes the last error.
    return FromLastError() == WriteResult::DiskFull ? WriteResult::DiskFull
                                                    : WriteResult::CannotWrite;
}

} // namespace

WriteResult WriteFileSafely(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path target = FollowLinks(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return error == ERROR_PATH_NOT_FOUND ? WriteResult::CannotOpen : FromLastError();
        // A missing file is made through a temporary too, so a killed save leaves no half-written
        // target.
        return WriteAndReplace(target, bytes);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return WriteResult::IsDirectory;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return WriteResult::NoPermission;
    const HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FromLastError();
    // A device or pipe is written as it stands, never replaced.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        const bool written = WriteAll(file, bytes.data(), bytes.size());
        return CloseHandle(file) && written ? WriteResult::Ok : WriteResult::CannotWrite;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool linked =
        GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1;
    RemoveStaleTemporaries(target);
    if (linked) {
        const WriteResult result = WriteInPlace(file, bytes, target);
        CloseHandle(file);
        return result;
    }
    // The handle is closed first: opened without delete sharing, it would stop MoveFileExW from
    // replacing the file.
    CloseHandle(file);
    return WriteAndReplace(target, bytes);
}

std::optional<WriteResult> CreateNewFile(const fs::path& path,
                                         std::span<const std::uint8_t> bytes) {
    // CREATE_NEW makes the name ours alone: an existing file or link leaves
    // it to the next name.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Either code means the name is taken, and nothing is returned so WriteNewFile tries the
        // next name.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return std::nullopt;
        return FromLastError();
    }
    bool written = WriteAll(file, bytes.data(), bytes.size()) && FlushFileBuffers(file);
    // The reason is taken before CloseHandle can change the last error.
    const WriteResult failure = written ? WriteResult::Ok : WriteFailure();
    written = CloseHandle(file) && written;
    if (written)
        return WriteResult::Ok;
    DeleteFileW(path.c_str());
    // A failure only in closing leaves `failure` Ok, which is reported as CannotWrite.
    return failure == WriteResult::Ok ? WriteResult::CannotWrite : failure;
}

WriteResult FolderProblem(const fs::path& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FromLastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return WriteResult::CannotOpen;
    // The folder's access list decides: a file made and gone at once asks it.
    fs::path probe;
    // The probe is a temporary named as a save of a file "probe" in the folder would name one,
    // ".probe.save-" and six characters.
    const HANDLE file = MakeTemporary(folder / "probe", probe, false);
    if (file == INVALID_HANDLE_VALUE)
        return FromLastError();
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return WriteResult::Ok;
}
