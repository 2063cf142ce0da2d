/*
 * Reads and writes document files. A file is a six-byte header of three little-endian words (seed,
 * payload length, check word), followed by the object-stream payload, scrambled byte by byte with
 * a key started from the seed. Saving runs EncodeDocument (serialise, scramble, build the header)
 * and then WriteFileSafely. Loading reads a bounded number of bytes through RegularFile and runs
 * DecodeDocument, which checks the header, unscrambles, compares the final key with the check word
 * and deserialises. Every plain-text payload buffer is wiped before it is released.
 */
#include "document/zelfile.h"

#include "document/objectstream.h"
#include "platform/inputfile.h"
#include "platform/memory.h"
#include "platform/safefile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kHeaderSize = 6;

// A 16-bit rotate left by 3: 0x8001 becomes 0x000C.
std::uint16_t Rotl3(std::uint16_t key) {
    return static_cast<std::uint16_t>(((key << 3) | (key >> 13)) & 0xFFFF);
}

// Clears a plain-text buffer before it is released, in a way the compiler
// cannot drop as a dead store.
void Wipe(std::vector<std::uint8_t>& buffer) {
    if (!buffer.empty())
        WipeMemory(buffer.data(), buffer.size());
}

// Low byte first, so 0x1234 is written as 0x34 0x12.
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The caller must ensure offset + 1 is in range; DecodeDocument checks the header size before any
// call.
std::uint16_t GetWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

} // namespace

const char* DescribeZelResult(ZelResult result) {
    switch (result) {
    case ZelResult::Ok:
        return "done";
    case ZelResult::CannotOpen:
        return "the file cannot be opened";
    case ZelResult::NotFound:
        return "no such file";
    case ZelResult::NoPermission:
        return "no permission";
    case ZelResult::NotAFile:
        return "not a regular file";
    case ZelResult::CannotWrite:
        return "the file could not be written completely; the previous file is unchanged";
    case ZelResult::TooLarge:
        return "the document is too large for a document file";
    case ZelResult::BadLength:
        return "the file's length field is out of range";
    case ZelResult::Truncated:
        return "the file is shorter than its length field says";
    case ZelResult::BadCheck:
        return "the file is damaged or is not a document file (check word mismatch)";
    case ZelResult::BadHeader:
        return "the file holds no document stream";
    case ZelResult::NoDocument:
        return "the file's document is damaged";
    }
    return "unknown result";
}

bool IsFileError(ZelResult result) {
    switch (result) {
    case ZelResult::CannotOpen:
    case ZelResult::NotFound:
    case ZelResult::NoPermission:
    case ZelResult::NotAFile:
    case ZelResult::BadLength:
    case ZelResult::Truncated:
    case ZelResult::BadCheck:
        return true;
    default:
        return false;
    }
}

// Each byte gets 125 added (mod 256) and is XORed with the key's low byte, and the scrambled
// result is added to the key rotated left by 3. With seed 0 and byte 0: 125 ^ 0 = 0x7D, and the
// key becomes 0x7D. The key is fed with scrambled bytes, so Unscramble can rebuild the same key
// sequence from the file alone. The final key is the check word.
std::uint16_t Scramble(std::uint16_t seed, std::span<std::uint8_t> bytes) {
    std::uint16_t key = seed;
    for (auto& byte : bytes) {
        const auto plain = static_cast<std::uint8_t>(byte + 125);
        byte = static_cast<std::uint8_t>(plain ^ (key & 0xFF));
        key = static_cast<std::uint16_t>(Rotl3(key) + byte);
    }
    return key;
}

// The exact inverse of Scramble: XOR first, then subtract 125. The key is advanced with the
// scrambled byte kept before it is overwritten, so an unaltered payload ends on the stored check
// word.
std::uint16_t Unscramble(std::uint16_t seed, std::span<std::uint8_t> bytes) {
    std::uint16_t key = seed;
    for (auto& byte : bytes) {
        const std::uint8_t scrambled = byte;
        byte = static_cast<std::uint8_t>((scrambled ^ (key & 0xFF)) - 125);
        key = static_cast<std::uint16_t>(Rotl3(key) + scrambled);
    }
    return key;
}

ZelResult EncodeDocument(const TBoardData& document, std::uint16_t seed,
                         std::vector<std::uint8_t>& file) {
    // The stream is bounded by kMaxPayload; a document that does not fit leaves the stream not
    // good, which is reported as TooLarge.
    opstream stream(kMaxPayload);
    stream.writeVersion();
    stream.writeObjectPointer(&document);
    std::vector<std::uint8_t>& payload = stream.bytes();
    if (!stream.good()) {
        Wipe(payload);
        return ZelResult::TooLarge;
    }
    file.clear();
    file.reserve(kHeaderSize + payload.size());
    PutWord(file, seed);
    PutWord(file, static_cast<std::uint16_t>(payload.size()));
    // Scrambles the stream's buffer in place, so the bytes inserted after the header are the
    // scrambled ones and the check word comes from the same pass.
    const std::uint16_t check = Scramble(seed, payload);
    PutWord(file, check);
    file.insert(file.end(), payload.begin(), payload.end());
    // The buffer is scrambled by now but is still wiped, like every payload buffer.
    Wipe(payload);
    return ZelResult::Ok;
}

ZelResult DecodeDocument(std::span<const std::uint8_t> file,
                         std::unique_ptr<TBoardData>& document) {
    if (file.size() < kHeaderSize)
        return ZelResult::Truncated;
    const std::uint16_t seed = GetWord(file, 0);
    const std::size_t length = GetWord(file, 2);
    const std::uint16_t check = GetWord(file, 4);
    // Lengths of 32768 or more are refused before anything is copied or allocated.
    if (length >= 32768)
        return ZelResult::BadLength;
    // Cannot underflow, because the size was checked against the header first. Bytes after the
    // stated length are ignored.
    if (file.size() - kHeaderSize < length)
        return ZelResult::Truncated;
    std::vector<std::uint8_t> payload(file.begin() + kHeaderSize,
                                      file.begin() +
                                          static_cast<std::ptrdiff_t>(kHeaderSize + length));
    // A wrong seed, length or payload byte changes the final key, so a damaged file or a file of
    // another kind most likely fails here.
    if (Unscramble(seed, payload) != check) {
        Wipe(payload);
        return ZelResult::BadCheck;
    }
    ZelResult result = ZelResult::Ok;
    {
        ipstream stream(payload);
        stream.readVersion();
        if (!stream.good()) {
            result = ZelResult::BadHeader;
        } else {
            // `document` is replaced only when the whole object is read; on any failure the
            // caller's pointer keeps its previous value.
            auto root = stream.Adopt(stream.readObjectPointer<TBoardData>());
            if (!stream.good() || !root)
                result = ZelResult::NoDocument;
            else
                document = std::move(root);
        }
    }
    Wipe(payload);
    return result;
}

ZelResult SaveDocument(const TBoardData& document, const std::filesystem::path& path) {
    // A seed from 0 to 32767, so two saves of the same document most likely give different bytes.
    return SaveDocument(document, path, static_cast<std::uint16_t>(std::rand() % 32768));
}

ZelResult SaveDocument(const TBoardData& document, const std::filesystem::path& path,
                       std::uint16_t seed) {
    std::vector<std::uint8_t> bytes;
    if (const auto encoded = EncodeDocument(document, seed, bytes); encoded != ZelResult::Ok)
        return encoded;

    // A failed save never costs the previous file.
    switch (WriteFileSafely(path, bytes)) {
    case WriteResult::Ok:
        return ZelResult::Ok;
    case WriteResult::CannotOpen:
    case WriteResult::NoReader:
        return ZelResult::CannotOpen;
    case WriteResult::NoPermission:
        return ZelResult::NoPermission;
    case WriteResult::IsDirectory:
        return ZelResult::NotAFile;
    // Both write failures fall through to CannotWrite, which is also returned for any WriteResult
    // not listed.
    case WriteResult::CannotWrite:
    case WriteResult::DiskFull:
        break;
    }
    return ZelResult::CannotWrite;
}

ZelResult LoadDocument(const std::filesystem::path& path, std::unique_ptr<TBoardData>& document) {
    RegularFile file(path);
    switch (file.Problem()) {
    case InputProblem::None:
        break;
    case InputProblem::NotFound:
        return ZelResult::NotFound;
    case InputProblem::NoPermission:
        return ZelResult::NoPermission;
    case InputProblem::NotRegularFile:
        return ZelResult::NotAFile;
    case InputProblem::TooLarge:
    case InputProblem::ReadFailed:
        return ZelResult::CannotOpen;
    }
    // Bytes after the payload are never read: the header and at most the
    // largest possible payload are all a load needs.
    std::vector<std::uint8_t> bytes(kHeaderSize + kMaxPayload);
    std::size_t have = 0;
    // Read may return fewer bytes than asked, so the loop goes on until the buffer is full, end of
    // file (0) or an error (negative).
    while (have < bytes.size()) {
        const long got = file.Read(bytes.data() + have, bytes.size() - have);
        if (got < 0)
            return ZelResult::CannotOpen;
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    // DecodeDocument must see the true byte count; a file shorter than the header then reports
    // Truncated.
    bytes.resize(have);
    return DecodeDocument(bytes, document);
}
