// The device's wall clock and a calendar date-time value.
//
// `DateTime` counts 100-nanosecond ticks since 0001-01-01 00:00:00 and carries
// a kind (local, UTC or unspecified), with the 64-bit binary encoding that the
// player's profile stores. `WallClock` answers the current local time and UTC
// and the local UTC offset from the C library (so `TZ` is honoured); a
// `FakeClock` replaces it in tests, fixed or advancing.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// ============================================================================
// DATETIME
// ============================================================================

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;
    // 9999-12-31 23:59:59.9999999.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // 0001-01-01 00:00:00, unspecified.
    constexpr DateTime() = default;
    // Ticks are clamped to the calendar range.
    explicit constexpr DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks < 0 ? 0 : (ticks > MaxTicks ? MaxTicks : ticks)), kind_(kind) {}
    // A calendar date and time of day; out-of-range parts give 0001-01-01.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(0); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }

    std::int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

    // The same instant as UTC or as local time, with the offset in force at that
    // instant. Unspecified times count as local for ToUniversalTime and as UTC for
    // ToLocalTime, as the profile format expects.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // Adds seconds rounded to the nearest millisecond; the result is clamped to the
    // calendar range.
    DateTime AddSeconds(double seconds) const;
    DateTime AddTicks(std::int64_t ticks) const;

    // The 64-bit encoding: local times are stored as UTC ticks in bits 0-61 with bit
    // 63 set (so the number is negative); UTC times have bit 62 set; unspecified ones
    // are the plain tick count.
    std::int64_t ToBinary() const;
    // Decodes ToBinary's value; local values come back in the device's current zone.
    // False for a value that names no valid date (the result is then MinValue).
    static bool TryFromBinary(std::int64_t data, DateTime& out);
    // As TryFromBinary; an invalid value decodes as MinValue.
    static DateTime FromBinary(std::int64_t data);

    // "2024-03-05 14:07:09" (local, UTC and unspecified alike).
    std::string ToString() const;
    // "20240305T140709Z"-style compact stamp of the ticks, suffix 'Z' only for UTC.
    std::string ToCompactString() const;

    // Comparisons and differences ignore the kind, as the format's home platform does.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks_ == b.ticks_; }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.ticks_ <=> b.ticks_; }

private:
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// (a - b) in seconds.
double SecondsBetween(const DateTime& a, const DateTime& b);

// ============================================================================
// WALL CLOCK
// ============================================================================

namespace WallClock {
// The current moment as UTC.
DateTime UtcNow();
// The current moment as local time.
DateTime Now();
// The local offset from UTC (ticks; east positive) in force at a UTC instant.
std::int64_t UtcOffsetTicksAt(std::int64_t utcTicks);
// The offset in force now.
std::int64_t LocalUtcOffsetTicks();
// The UTC ticks of a local wall-clock time, with the offset in force then.
std::int64_t LocalToUtcTicks(std::int64_t localTicks);
std::int64_t UtcToLocalTicks(std::int64_t utcTicks);
// Re-reads the time zone (after `TZ` changed).
void ReloadTimeZone();
}  // namespace WallClock

// Replaces the wall clock while it lives (tests). Nested fakes stack.
class FakeClock {
public:
    enum class Mode {
        Fixed,       // stays where it is set, moves only with Set/Advance
        RealTime,    // runs on from the set moment with the process's steady clock
        EngineTime,  // runs on with the current engine's real time (frames advance it)
    };
    // Starts at `utcNow` (its kind is ignored; the value is taken as UTC).
    explicit FakeClock(DateTime utcNow, Mode mode = Mode::Fixed);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(DateTime utcNow);
    void SetLocal(DateTime localNow);
    void Advance(double seconds);
    void SetMode(Mode mode);
    // A fixed local offset instead of the C library's (east positive).
    void SetUtcOffsetSeconds(std::int64_t seconds);
    void UseSystemTimeZone();

    std::int64_t UtcTicks() const;
    bool hasFixedOffset() const { return fixedOffset_; }
    std::int64_t offsetTicks() const { return offsetTicks_; }

private:
    double ModeElapsedSeconds() const;
    void Rebase();
    std::int64_t baseTicks_ = 0;
    double baseReading_ = 0;  // the mode's clock when baseTicks_ was set
    Mode mode_ = Mode::Fixed;
    bool fixedOffset_ = false;
    std::int64_t offsetTicks_ = 0;
    FakeClock* previous_ = nullptr;
};

}  // namespace engine
