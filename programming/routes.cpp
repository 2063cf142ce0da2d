/*
 * Answers questions about the route digits in kRouteDigits and about the route list's lines from
 * the string table: whether a digit is offered, the digits as words, a route's line, a line's
 * route, and which stored numbers become route 1.
 */
#include "programming/routes.h"

#include "resources/stringtable.h"

#include <algorithm>
#include <cstdio>

bool IsRouteDigit(int route) {
    return std::find(kRouteDigits.begin(), kRouteDigits.end(), route) != kRouteDigits.end();
}

std::string RouteDigitsInWords() {
    std::string words;
    for (std::size_t i = 0; i < kRouteDigits.size(); ++i)
        words += (i == 0                         ? ""
                  : i + 1 == kRouteDigits.size() ? " or "
                                                 : ", ") +
                 std::to_string(kRouteDigits[i]);
    return words;
}

std::string RouteLine(std::int32_t route) {
    static const std::vector<std::string> kLines = StringsFrom(strings::kRoutes);
    for (const auto& line : kLines)
        if (RouteOfLine(line) == route && line.starts_with(std::to_string(route) + " "))
            return line;
    return std::to_string(route);
}

int RouteOfLine(std::string_view line) {
    int route = 0;
    std::sscanf(std::string(line).c_str(), "%d", &route);
    return route;
}

std::int32_t ClampRoute(std::int32_t route) {
    return route > 9 || route == 5 ? 1 : route;
}
