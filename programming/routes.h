// The route list: the routes a connect call or a speed dial takes, in the
// order the lists show them ("1 (Line 1)", "2 (Line 2)", "3 (Mobile)",
// "4 (Reserved)", "9 (Operator)", "0 (Emergency)", "6 (Reserved)",
// "7 (Reserved)", "8 (Reserved)"), each line starting with its digit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The route digits, in list order.
inline constexpr std::array<int, 9> kRouteDigits = {1, 2, 3, 4, 9, 0, 6, 7, 8};

// A route digit the list offers.
bool IsRouteDigit(int route);
// The digits in words: "1, 2, 3, 4, 9, 0, 6, 7 or 8".
std::string RouteDigitsInWords();

// The list's line of a route ("9 (Operator)"), or the number alone for a
// route the list lacks.
std::string RouteLine(std::int32_t route);
// The route of a list's line: the number it starts with, 0 for none.
int RouteOfLine(std::string_view line);

// The route the image builder writes for a stored one: a number the board
// has no route for (5, or above 9) is route 1.
std::int32_t ClampRoute(std::int32_t route);
