// The one reading of each group of radio buttons that a record keeps as a
// flag a button: the first button set, in the order the editors set them,
// wins (as the dialog shows it, the last of several set buttons is the
// checked one). The image builder, the field description and every view
// read a group so.
#pragma once

#include "document/records.h"

#include <cstdint>

namespace buttons {

// A bank's PTT and button actions.
enum Action : std::int32_t { Group = 0, Connect = 1, None = 2 };

// The index of the first of three flags that is set, else `fallback`.
inline std::int32_t FirstOfThree(std::int32_t first, std::int32_t second, std::int32_t third,
                                 std::int32_t fallback) {
    if (first == 1)
        return 0;
    if (second == 1)
        return 1;
    if (third == 1)
        return 2;
    return fallback;
}

inline Action PttAction(const TBankData& bank) {
    return static_cast<Action>(FirstOfThree(bank.PttGroup, bank.PttConnect, bank.PttNone, None));
}
inline Action ButtonAction(const TBankData& bank) {
    return static_cast<Action>(
        FirstOfThree(bank.ButtonGroup, bank.ButtonConnect, bank.ButtonNone, None));
}

} // namespace buttons
