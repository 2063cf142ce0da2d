// A ZIP archive of stored (uncompressed) files, as every unzip and every
// system's file manager opens it: enough for the few small files of a
// problem report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string Name; // a relative path with '/' between folders
    std::vector<std::uint8_t> Bytes;
};

// The archive's bytes; every entry is dated `dosDate`/`dosTime` (the
// MS-DOS fields of the format).
std::vector<std::uint8_t> ZipArchive(const std::vector<ZipEntry>& entries, std::uint16_t dosDate,
                                     std::uint16_t dosTime);

// CRC-32 as ZIP uses it (the IEEE polynomial, reflected).
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes);
