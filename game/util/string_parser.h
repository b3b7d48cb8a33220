// Number and time formatting for the screens: percentages, "04m 07s" timers,
// money with digit groups ("1 234 567") and odometer counters ("000042").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class StringParser {
public:
    // f in the general number format (up to 7 significant digits, '.' as decimal
    // point), cut to its first maxLenght characters without a dangling '.':
    // 12.75 gives "12", 5.5 gives "5.5", 100 gives "100".
    static std::string GetPercentString(int maxLenght, float f);
    static std::string GetPercentString(float f) { return GetPercentString(3, f); }

    // t seconds (rounded to whole milliseconds) as "04m 07s", "04m 07s 25ms" with
    // hundredths, or "1h 02m 03s" from one hour on; days are not shown.
    static std::string GetTimeString(float t, bool isNeedMilli = false);
    // The same split: hours (0 unless positive), minutes and seconds.
    static void GetTime(float t, int& hours, int& minutes, int& seconds);

    // Digits grouped by three with spaces: 1234567 gives "1 234 567", 0 gives "0".
    static std::string GetMoneyStringFormat(std::int64_t money);
    // At least six digits, zero-padded: 42 gives "000042".
    static std::string GetOdometerStringFormat(std::int64_t curValue);

    // A text's placeholders {0}, {1}, ... replaced by the arguments in order, as the
    // texts of the text resource are written; a placeholder without an argument, and
    // any other brace, stays as written.
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);
};

}  // namespace game
