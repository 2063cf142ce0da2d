/*
 * Writes a ZIP of uncompressed entries into memory in one pass. Each entry's local header and
 * bytes go straight to the output, while its central-directory record is built in a second buffer.
 * That buffer is appended after the last entry and closed by the end record, which points back to
 * it.
 */
#include "app/core/zip.h"

#include <array>

namespace {

// Fields are little-endian, as every ZIP field is; Put32 of 0x12345678 appends 78 56 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kVersion = 20; // 2.0: what stored files need
constexpr std::uint16_t kUtf8Names = 1u << 11;

} // namespace

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    // The 256-entry table is built once, on the first call, from the reflected polynomial; after
    // that each byte costs one lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    // Starting from all ones and inverting at the end belong to the CRC-32 definition, so an empty
    // input gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> ZipArchive(const std::vector<ZipEntry>& entries, std::uint16_t dosDate,
                                     std::uint16_t dosTime) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> directory;
    for (const ZipEntry& entry : entries) {
        // This offset is taken before the local header is written, and the directory record stores
        // it so readers can find the entry.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(entry.Bytes);
        const auto size = static_cast<std::uint32_t>(entry.Bytes.size());
        const auto nameLength = static_cast<std::uint16_t>(entry.Name.size());
        // Local header, then the bytes as they are.
        Put32(out, 0x04034B50);
        Put16(out, kVersion);
        // Bit 11 declares the names UTF-8.
        Put16(out, kUtf8Names);
        Put16(out, kStored);
        Put16(out, dosTime);
        Put16(out, dosDate);
        Put32(out, crc);
        // The compressed and uncompressed sizes are equal because the bytes are stored.
        Put32(out, size);
        Put32(out, size);
        Put16(out, nameLength);
        Put16(out, 0);
        out.insert(out.end(), entry.Name.begin(), entry.Name.end());
        out.insert(out.end(), entry.Bytes.begin(), entry.Bytes.end());
        // Its line of the central directory.
        Put32(directory, 0x02014B50);
        Put16(directory, kVersion);
        Put16(directory, kVersion);
        Put16(directory, kUtf8Names);
        Put16(directory, kStored);
        Put16(directory, dosTime);
        Put16(directory, dosDate);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, nameLength);
        Put16(directory, 0); // extra field
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, 0); // external attributes
        Put32(directory, offset);
        directory.insert(directory.end(), entry.Name.begin(), entry.Name.end());
    }
    // The directory starts where the last entry's bytes end. The end record gives both disk
    // numbers as 0, the entry count twice, the directory's size and this offset, and an empty
    // comment.
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint16_t>(entries.size()));
    Put16(out, static_cast<std::uint16_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}
