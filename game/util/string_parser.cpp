/*
 * Turns numbers into the text shown on screen and fills numbered placeholders in patterns. Times
 * in float seconds first become a clamped span of whole milliseconds, from which the hours,
 * minutes and seconds are taken. Integer formatting works on an unsigned magnitude with the sign
 * added separately, so the lowest 64-bit value is handled as well.
 */
#include "game/util/string_parser.h"

#include <algorithm>

#include <fmt/format.h>

#include <cmath>

namespace game {

namespace {

// A time span of whole milliseconds, split as the screens show it.
struct Span {
    std::int64_t totalMilliseconds = 0;
    // The remainder by 24 leaves out whole days: 90,000 s is 25 h and gives 1.
    int hours() const { return static_cast<int>(totalMilliseconds / 3'600'000 % 24); }
    int minutes() const { return static_cast<int>(totalMilliseconds / 60'000 % 60); }
    int seconds() const { return static_cast<int>(totalMilliseconds / 1000 % 60); }
    int milliseconds() const { return static_cast<int>(totalMilliseconds % 1000); }
};

// Seconds rounded half away from zero to milliseconds; NaN counts as 0 and values
// beyond the span's range are held at its ends.
Span SpanFromSeconds(float t) {
    double value = static_cast<double>(t);
    if (std::isnan(value)) return {};
    constexpr double kLimit = 922'337'203'685'477.0;  // milliseconds that fit a span
    // The cast below truncates towards zero, so the half added here does the rounding: 0.0625 s is
    // 62.5 ms, becomes 63.0 and gives 63.
    double millis = value * 1000.0 + (value >= 0 ? 0.5 : -0.5);
    // Held in range before the cast, since converting a double that does not fit the integer is
    // undefined.
    if (millis > kLimit) millis = kLimit;
    if (millis < -kLimit) millis = -kLimit;
    return Span{static_cast<std::int64_t>(millis)};
}

// An integer padded with zeros to `width` digits, the sign in front ("D2": -5 gives "-05").
std::string PadDigits(std::int64_t v, int width) {
    std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return fmt::format("{}{:0{}}", v < 0 ? "-" : "", magnitude, width);
}

}  // namespace

std::string StringParser::GetPercentString(int maxLenght, float f) {
    std::string text;
    if (std::isnan(f))
        text = "NaN";
    else if (std::isinf(f))
        text = f > 0 ? "Infinity" : "-Infinity";
    else if (f == 0)
        text = "0";  // also for -0
    else
        text = fmt::format("{:.7G}", static_cast<double>(f));
    if (maxLenght < 0) maxLenght = 0;
    // The text is cut, not rounded: 99.97 at four characters gives "99.9".
    if (text.size() > static_cast<size_t>(maxLenght)) text.resize(static_cast<size_t>(maxLenght));
    // A cut just after the point would leave it hanging: 12.345 at three characters is "12." and
    // becomes "12".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string StringParser::GetTimeString(float t, bool isNeedMilli) {
    Span span = SpanFromSeconds(t);
    if (span.hours() <= 0 && !isNeedMilli)
        return fmt::format("{}m {}s", PadDigits(span.minutes(), 2), PadDigits(span.seconds(), 2));
    // Milliseconds are shown as two digits of hundredths: 65.25 s gives "01m 05s 25ms". From one
    // hour up they are left out even when asked for.
    if (span.hours() <= 0)
        return fmt::format("{}m {}s {}ms", PadDigits(span.minutes(), 2), PadDigits(span.seconds(), 2),
                           PadDigits(span.milliseconds() / 10, 2));
    return fmt::format("{}h {}m {}s", span.hours(), PadDigits(span.minutes(), 2),
                       PadDigits(span.seconds(), 2));
}

void StringParser::GetTime(float t, int& hours, int& minutes, int& seconds) {
    Span span = SpanFromSeconds(t);
    hours = span.hours() > 0 ? span.hours() : 0;
    minutes = span.minutes();
    seconds = span.seconds();
}

std::string StringParser::GetMoneyStringFormat(std::int64_t money) {
    if (money == 0) return "0";
    std::uint64_t magnitude =
        money < 0 ? 0 - static_cast<std::uint64_t>(money) : static_cast<std::uint64_t>(money);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (money < 0) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits left are a multiple of three, but not at the front:
        // 1234567 gives "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string StringParser::GetOdometerStringFormat(std::int64_t curValue) {
    if (curValue == 0) return "000000";
    // Six is a minimum width: 42 gives "000042", and longer numbers keep all their digits.
    return PadDigits(curValue, 6);
}

// Works in one pass, so braces inside an inserted argument are not expanded. Anything that is not
// a valid placeholder is copied as it stands, such as "{7}" with two arguments.
std::string StringParser::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i + 1);
            // Requires one to three characters between the braces, which also keeps the number
            // well within what stoi can convert.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::string_view digits = pattern.substr(i + 1, close - i - 1);
                bool number =
                    std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (number) {
                    size_t index = static_cast<size_t>(std::stoi(std::string(digits)));
                    if (index < args.size()) {
                        out += args[index];
                        // The loop's own increment then steps past the closing brace.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace game
