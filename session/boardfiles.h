// Names of the files a programming session makes itself, from what the
// board says (its ESN) and the time. Board data never reaches a file name
// as it is: an ESN "x/../../PW" must not climb folders, "a/b" must not fail
// after the board was programmed, and a short ESN must not leave blanks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Board data as part of a file name: the blanks around it dropped, letters,
// digits and '-' kept, every other byte '_', at most 32 characters; "noesn"
// when nothing is left.
std::string BoardNamePart(std::string_view boardText);

// The name of a backup of the board on COMn with this ESN, made now:
// "board-COMn-ESN-YYYYMMDD-HHMMSS.bin".
std::string BackupFileName(int port, std::string_view esn);

// The sheet of one board of several: the name asked for with the board's
// ESN before its extension ("sheet.pdf" → "sheet-ESN0001234.pdf").
std::filesystem::path BoardSheetName(const std::filesystem::path& sheet, std::string_view esn);
