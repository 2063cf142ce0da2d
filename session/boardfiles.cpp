/*
 * Turns the ESN the board reports into a file-name part, and builds the session's backup names and
 * per-board sheet names from it. Every name passes through BoardNamePart, so only letters, digits,
 * '-' and '_' come from the board.
 */
#include "session/boardfiles.h"

#include "platform/clock.h"

namespace {

// ASCII alone, whatever the locale says of other bytes.
bool Kept(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

} // namespace

// Example: "  AB/12 " loses its blanks to become "AB/12" and then "AB_12". An ESN of blanks only
// ends empty and gives "noesn".
std::string BoardNamePart(std::string_view boardText) {
    constexpr std::size_t kLongest = 32;
    // The radio pads a short ESN with blanks.
    while (!boardText.empty() && (boardText.back() == ' ' || boardText.front() == ' '))
        boardText = boardText.back() == ' ' ? boardText.substr(0, boardText.size() - 1)
                                            : boardText.substr(1);
    std::string part;
    for (const char c : boardText.substr(0, kLongest))
        part += Kept(c) ? c : '_';
    return part.empty() ? "noesn" : part;
}

std::string BackupFileName(int port, std::string_view esn) {
    return "board-COM" + std::to_string(port) + "-" + BoardNamePart(esn) + "-" +
           LocalTimeText("%Y%m%d-%H%M%S") + ".bin";
}

std::filesystem::path BoardSheetName(const std::filesystem::path& sheet, std::string_view esn) {
    std::filesystem::path name = sheet;
    const std::string extension = sheet.extension().string();
    return name.replace_extension().string() + "-" + BoardNamePart(esn) + extension;
}
