// What the board will not keep of a document: every value that the image
// builder shortens, drops or changes, with what the board holds instead
// (read back from the very image it builds). The editors admit more than an
// image holds (six receive groups where four reach the board, 29-character
// numbers of which 15 digits are kept, a PTT number of which the last four
// are); the technician is told before programming, not after.
#pragma once

#include "document/records.h"

#include <string>
#include <vector>

struct BoardChange {
    enum class Place { General, SpeedDial, Bank };
    Place In = Place::General;
    int Index = 0;     // the speed-dial location or the bank, from 0
    std::string Key;   // the described field's key ("number"), or "bank" for a whole bank
    std::string Group; // its group ("ptt"), or empty
    std::string Where; // "bank 2 (Yard Crew)"
    std::string Label; // "PTT number"
    std::string Value; // the document's value, in UTF-8
    std::string Board; // what the board holds, in UTF-8

    // "bank 2 (Yard Crew): PTT number 5550142 → the board holds 0142"
    std::string Text() const;
};

struct BoardCheck {
    int BuildResult = 0; // a buildresult code; the changes are known only when Ok
    std::vector<BoardChange> Changes;
};

BoardCheck CheckWhatTheBoardKeeps(const TBoardData& document);
