// Calendar arithmetic, the binary date-time encoding and the wall clock.
#include "platform/clock.h"

#include <fmt/format.h>
#include <time.h>

#include <chrono>
#include <cmath>

#include "platform/scene.h"

namespace engine {

namespace {

// The low 62 bits hold the ticks and the two bits above them the kind. The ceiling, 2^62, is what
// negative ticks wrap by.
constexpr std::int64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFF;
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000;
constexpr std::uint64_t kLocalMask = 0x8000'0000'0000'0000ull;
constexpr std::uint64_t kUtcFlag = 0x4000'0000'0000'0000ull;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kDaysToUnixEpoch = 719'162;

// Civil date from days since 1970-01-01 (proleptic Gregorian), after H. Hinnant.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so it never
    // shifts the months before it.
    z += 719'468;
    // One era is 400 years, or 146,097 days, after which the calendar repeats. The adjustment
    // makes the division round down for negative days.
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t doe = z - era * 146'097;
    // Takes the leap days out before dividing by 365. For 2024-03-05, day 19,787: era 5, doe
    // 8,770, yoe (8,770 - 6) / 365 = 24, doy 4, and so month 3, day 5, year 24 + 2000.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The inverse of CivilFromDays, with the same March-based years: January and February count
// towards the year before.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Callers add in long double and clamp here, so a sum beyond 64 bits ends at a calendar limit
// instead of overflowing.
std::int64_t ClampTicks(long double t) {
    if (!(t > 0)) return 0;  // also NaN
    if (t > static_cast<long double>(DateTime::MaxTicks)) return DateTime::MaxTicks;
    return static_cast<std::int64_t>(t);
}

// The innermost live fake, or null when the system clock is in use.
FakeClock* g_fake = nullptr;

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The C library's offset at a UTC instant.
std::int64_t SystemOffsetAt(std::int64_t utcTicks) {
    std::int64_t rel = utcTicks - DateTime::UnixEpochTicks;
    std::int64_t secs = rel / DateTime::TicksPerSecond;
    // Division truncates towards zero, so an instant before 1970 with a part second needs one
    // less: -5 ticks belongs to second -1, not 0.
    if (rel % DateTime::TicksPerSecond < 0) --secs;
    time_t t = static_cast<time_t>(secs);
    struct tm tm {};
    // A failed conversion counts as no offset, which makes local time equal UTC.
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<std::int64_t>(tm.tm_gmtoff) * DateTime::TicksPerSecond;
}

std::int64_t SystemUtcTicks() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    // One tick is 100 nanoseconds.
    return DateTime::UnixEpochTicks + static_cast<std::int64_t>(ts.tv_sec) * DateTime::TicksPerSecond +
           ts.tv_nsec / 100;
}

struct TimeZoneInit {
    // localtime_r need not read the zone settings itself, so UtcOffsetTicksAt makes sure this has
    // run once before the first conversion.
    TimeZoneInit() { tzset(); }
};

}  // namespace

// ============================================================================
// DATETIME
// ============================================================================

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
    // The month is checked before DaysInMonth is called, which relies on it. A rejected date still
    // carries the requested kind.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return DateTime(0, kind);
    std::int64_t days = DaysFromCivil(year, month, day) + kDaysToUnixEpoch;
    std::int64_t ticks = days * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute +
                         second * TicksPerSecond + millisecond * TicksPerMillisecond;
    return DateTime(ticks, kind);
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(ticks_ / TicksPerDay - kDaysToUnixEpoch, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ticks_ / TicksPerDay - kDaysToUnixEpoch, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ticks_ / TicksPerDay - kDaysToUnixEpoch, y, m, d);
    return d;
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // Near the calendar's start the UTC ticks can fall below zero, and the constructor clamps
    // them: 0001-01-01 00:00 at +2 h becomes tick 0.
    return DateTime(WallClock::LocalToUtcTicks(ticks_), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(WallClock::UtcToLocalTicks(ticks_), DateTimeKind::Local);
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (std::isnan(seconds)) return *this;
    long double millis = static_cast<long double>(seconds) * 1000.0L;
    // Half a millisecond away from zero, then truncation, rounds both signs alike: 1.0006 s gives
    // 1001.1 and so 1001 ms, and -0.0006 s gives -1.1 and so -1 ms.
    millis += seconds >= 0 ? 0.5L : -0.5L;
    long double whole = std::trunc(millis);
    return DateTime(ClampTicks(static_cast<long double>(ticks_) + whole * TicksPerMillisecond), kind_);
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    return DateTime(ClampTicks(static_cast<long double>(ticks_) + static_cast<long double>(ticks)), kind_);
}

std::int64_t DateTime::ToBinary() const {
    if (kind_ == DateTimeKind::Local) {
        std::int64_t stored = WallClock::LocalToUtcTicks(ticks_);
        // Local 0001-01-01 01:00 at +2 h is -36,000,000,000 UTC ticks. Adding 2^62 keeps that
        // within the 62 bits, and TryFromBinary takes it off again.
        if (stored < 0) stored += kTicksCeiling;
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(stored) | kLocalMask);
    }
    std::uint64_t bits = static_cast<std::uint64_t>(ticks_);
    if (kind_ == DateTimeKind::Utc) bits |= kUtcFlag;
    return static_cast<std::int64_t>(bits);
}

bool DateTime::TryFromBinary(std::int64_t data, DateTime& out) {
    // Set first, so that each failing return leaves MinValue behind.
    out = DateTime();
    // Negative means bit 63 is set, the mark of a local time.
    if (data < 0) {
        std::int64_t ticks = data & kTicksMask;
        // Stored UTC ticks just below year 1 wrap to the top of the 62-bit range.
        if (ticks > kTicksCeiling - TicksPerDay) ticks -= kTicksCeiling;
        std::int64_t offset;
        // The offset is looked up at an instant held within the calendar range, even when the
        // stored ticks lie outside it.
        if (ticks < 0)
            offset = WallClock::UtcOffsetTicksAt(0);
        else if (ticks > MaxTicks)
            offset = WallClock::UtcOffsetTicksAt(MaxTicks);
        else
            offset = WallClock::UtcOffsetTicksAt(ticks);
        if (ticks > MaxTicks + TicksPerDay) return false;  // far out of range; also keeps the sum small
        ticks += offset;
        // The zone may differ from the one at encoding, leaving the sum below zero. A whole day is
        // added so the time of day survives: -1 h becomes 23:00 on the first day.
        if (ticks < 0) ticks += TicksPerDay;
        if (ticks < 0 || ticks > MaxTicks) return false;
        out = DateTime(ticks, DateTimeKind::Local);
        return true;
    }
    std::int64_t ticks = data & kTicksMask;
    if (ticks > MaxTicks) return false;
    out = DateTime(
        ticks, (static_cast<std::uint64_t>(data) & kUtcFlag) ? DateTimeKind::Utc : DateTimeKind::Unspecified);
    return true;
}

DateTime DateTime::FromBinary(std::int64_t data) {
    DateTime out;
    TryFromBinary(data, out);
    return out;
}

std::string DateTime::ToString() const {
    int y, m, d;
    CivilFromDays(ticks_ / TicksPerDay - kDaysToUnixEpoch, y, m, d);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", y, m, d, Hour(), Minute(), Second());
}

std::string DateTime::ToCompactString() const {
    int y, m, d;
    CivilFromDays(ticks_ / TicksPerDay - kDaysToUnixEpoch, y, m, d);
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}{}", y, m, d, Hour(), Minute(), Second(),
                       kind_ == DateTimeKind::Utc ? "Z" : "");
}

double SecondsBetween(const DateTime& a, const DateTime& b) {
    // The subtraction is done in whole ticks, which cannot overflow within the calendar range, and
    // small differences keep their precision.
    return static_cast<double>(a.Ticks() - b.Ticks()) / static_cast<double>(DateTime::TicksPerSecond);
}

// ============================================================================
// WALL CLOCK
// ============================================================================

namespace WallClock {

DateTime UtcNow() {
    std::int64_t ticks = g_fake ? g_fake->UtcTicks() : SystemUtcTicks();
    return DateTime(ticks, DateTimeKind::Utc);
}

DateTime Now() {
    // One reading serves both the time and its offset, so the two cannot fall on different sides
    // of a clock change.
    std::int64_t utc = UtcNow().Ticks();
    return DateTime(utc + UtcOffsetTicksAt(utc), DateTimeKind::Local);
}

std::int64_t UtcOffsetTicksAt(std::int64_t utcTicks) {
    static TimeZoneInit init;
    // A fixed offset holds for every instant, so no daylight-saving change occurs under such a
    // fake.
    if (g_fake && g_fake->hasFixedOffset()) return g_fake->offsetTicks();
    return SystemOffsetAt(utcTicks);
}

std::int64_t LocalUtcOffsetTicks() {
    return UtcOffsetTicksAt(UtcNow().Ticks());
}

std::int64_t UtcToLocalTicks(std::int64_t utcTicks) {
    return utcTicks + UtcOffsetTicksAt(utcTicks);
}

std::int64_t LocalToUtcTicks(std::int64_t localTicks) {
    // The offset depends on the UTC instant we are looking for: guess, then correct.
    std::int64_t o1 = UtcOffsetTicksAt(localTicks);
    // The first guess reads the local time as if it were UTC. It stands when the offset at the
    // resulting instant is the same.
    std::int64_t u1 = localTicks - o1;
    std::int64_t o2 = UtcOffsetTicksAt(u1);
    if (o2 == o1) return u1;
    // With -5 h turning to -4 h at 07:00 UTC, local 03:30 first gives 08:30, where -4 h applies,
    // and then 07:30, which confirms it. With +1 h turning to +2 h at 01:00 UTC, local 02:30 does
    // not exist: the tries give 00:30 and 01:30, neither fits, and the earlier one's +1 h makes it
    // 01:30 UTC.
    std::int64_t u2 = localTicks - o2;
    if (UtcOffsetTicksAt(u2) == o2) return u2;
    // A wall time skipped by a clock change: use the offset in force before it.
    return localTicks - UtcOffsetTicksAt(u1 < u2 ? u1 : u2);
}

void ReloadTimeZone() {
    tzset();
}

}  // namespace WallClock

// ============================================================================
// FAKE CLOCK
// ============================================================================

FakeClock::FakeClock(DateTime utcNow, Mode mode) : mode_(mode), previous_(g_fake) {
    baseTicks_ = utcNow.Ticks();
    baseReading_ = ModeElapsedSeconds();
    g_fake = this;
}

FakeClock::~FakeClock() {
    // Only the innermost fake hands back to the one before it, so nested fakes must end in the
    // reverse order of their creation.
    if (g_fake == this) g_fake = previous_;
}

double FakeClock::ModeElapsedSeconds() const {
    switch (mode_) {
        case Mode::Fixed:
            return 0;
        case Mode::RealTime:
            return SteadySeconds();
        case Mode::EngineTime:
            // Without a current engine the reading is 0.
            return Engine::HasCurrent() ? static_cast<double>(Time::realtimeSinceStartup()) : 0.0;
    }
    return 0;
}

std::int64_t FakeClock::UtcTicks() const {
    double elapsed = ModeElapsedSeconds() - baseReading_;
    return ClampTicks(static_cast<long double>(baseTicks_) +
                      std::llround(elapsed * static_cast<double>(DateTime::TicksPerSecond)));
}

void FakeClock::Rebase() {
    // The ticks must be taken first, because UtcTicks still needs the old reading; the other order
    // would lose the time elapsed.
    baseTicks_ = UtcTicks();
    baseReading_ = ModeElapsedSeconds();
}

void FakeClock::Set(DateTime utcNow) {
    baseTicks_ = utcNow.Ticks();
    baseReading_ = ModeElapsedSeconds();
}

void FakeClock::SetLocal(DateTime localNow) {
    // The conversion uses the offset of the innermost fake, which need not be this one.
    Set(DateTime(WallClock::LocalToUtcTicks(localNow.Ticks())));
}

void FakeClock::Advance(double seconds) {
    // Time already run is folded into the base first, so the step adds to the current moment. A
    // negative step goes back, at most to tick 0, and NaN adds nothing.
    Rebase();
    if (std::isnan(seconds)) return;
    baseTicks_ = ClampTicks(static_cast<long double>(baseTicks_) +
                            static_cast<long double>(seconds) * DateTime::TicksPerSecond);
}

void FakeClock::SetMode(Mode mode) {
    // The elapsed time is settled under the old mode before the switch. The modes' readings are
    // unrelated, so the new one is read afresh afterwards and the clock does not jump.
    Rebase();
    mode_ = mode;
    baseReading_ = ModeElapsedSeconds();
}

void FakeClock::SetUtcOffsetSeconds(std::int64_t seconds) {
    fixedOffset_ = true;
    // UTC stays as it is; only conversions to and from local time change. 3600 seconds is
    // 36,000,000,000 ticks.
    offsetTicks_ = seconds * DateTime::TicksPerSecond;
}

void FakeClock::UseSystemTimeZone() {
    fixedOffset_ = false;
}

}  // namespace engine
