/*
 * Checks calendar dates and the clocks that supply them: conversion to and from calendar parts,
 * rounding, the 64-bit binary form, zone offsets and the test clock. WallClock reads the system
 * time until a FakeClock is alive and then follows that one. Zone-dependent tests set an offset on
 * the FakeClock or switch the TZ variable. Both reach beyond the test that uses them, so they are
 * held in local objects whose destructors undo the change.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/scene.h"

using namespace engine;

namespace {

// Sets TZ for one test and puts the previous zone back afterwards.
class ScopedTimeZone {
public:
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // after setenv. hadOld_ keeps an unset TZ apart from one set to an empty string.
    explicit ScopedTimeZone(const char* tz) {
        const char* old = getenv("TZ");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        Set(tz);
    }
    // The reload comes last so that it reads the restored variable. A TZ that was not set before
    // is removed, not left empty.
    ~ScopedTimeZone() {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        WallClock::ReloadTimeZone();
    }
    void Set(const char* tz) {
        setenv("TZ", tz, 1);
        WallClock::ReloadTimeZone();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

constexpr std::int64_t H = DateTime::TicksPerHour;
constexpr std::uint64_t kBit63 = 1ull << 63, kBit62 = 1ull << 62;

}  // namespace

TEST(DateTime, CalendarPartsRoundTrip) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    // The dates sit on the leap-year rules: 2000 is divisible by 400 and has a 29 February, while
    // 1900 is not a leap year, so its 1 March follows 28 February. The first and last rows are the
    // ends of the calendar.
    const Case cases[] = {{1, 1, 1, 0, 0, 0, 0},          {1970, 1, 1, 0, 0, 0, 0},
                          {2000, 2, 29, 23, 59, 59, 999}, {2024, 3, 5, 14, 7, 9, 250},
                          {1900, 3, 1, 12, 0, 0, 0},      {9999, 12, 31, 23, 59, 59, 999}};
    for (const Case& c : cases) {
        DateTime t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
        EXPECT_EQ(t.Millisecond(), c.ms);
    }
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime::FromParts(2024, 3, 5, 14, 7, 9).ToString(), "2024-03-05 14:07:09");
    // Dates that do not exist give the first day.
    EXPECT_EQ(DateTime::FromParts(2023, 2, 29).Ticks(), 0);
    EXPECT_EQ(DateTime::FromParts(2023, 13, 1).Ticks(), 0);
}

TEST(DateTime, AddSecondsRoundsToMillisecondsAndStaysInRange) {
    DateTime t = DateTime::FromParts(2024, 1, 1);
    // 1.0004 s is 1000.4 ms and goes down to 1000; 1.0006 s goes up to 1001. The step of -0.6 ms
    // becomes -1, so the rounding is to the nearest millisecond and does not cut towards zero.
    EXPECT_EQ(t.AddSeconds(1.0004).Ticks() - t.Ticks(), 1000 * DateTime::TicksPerMillisecond);
    EXPECT_EQ(t.AddSeconds(1.0006).Ticks() - t.Ticks(), 1001 * DateTime::TicksPerMillisecond);
    EXPECT_EQ(t.AddSeconds(-0.0006).Ticks() - t.Ticks(), -1 * DateTime::TicksPerMillisecond);
    EXPECT_EQ(t.AddSeconds(600).Minute(), 10);
    EXPECT_EQ(DateTime().AddSeconds(-5).Ticks(), 0);
    EXPECT_EQ(DateTime::MaxValue().AddSeconds(1e300).Ticks(), DateTime::MaxTicks);
    EXPECT_EQ(SecondsBetween(t.AddSeconds(1500), t), 1500.0);
}

TEST(DateTime, ZeroDecodesAsTheFirstDayUnspecified) {
    DateTime t;
    ASSERT_TRUE(DateTime::TryFromBinary(0, t));
    EXPECT_EQ(t.Ticks(), 0);
    EXPECT_EQ(t.Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(t.ToString(), "0001-01-01 00:00:00");
}

TEST(DateTime, BinaryEncodingMarksKinds) {
    FakeClock clock(DateTime::FromParts(2024, 1, 1));
    clock.SetUtcOffsetSeconds(3 * 3600);
    DateTime local = DateTime::FromParts(2024, 6, 1, 12, 0, 0, 0, DateTimeKind::Local);
    std::int64_t bin = local.ToBinary();
    EXPECT_LT(bin, 0);
    EXPECT_TRUE(static_cast<std::uint64_t>(bin) & kBit63);
    EXPECT_FALSE(static_cast<std::uint64_t>(bin) & kBit62);
    // Bits 0-61 hold the UTC instant.
    EXPECT_EQ(static_cast<std::int64_t>(static_cast<std::uint64_t>(bin) & ~(kBit63 | kBit62)),
              local.Ticks() - 3 * H);

    DateTime utc = DateTime::FromParts(2024, 6, 1, 9, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(static_cast<std::uint64_t>(utc.ToBinary()), static_cast<std::uint64_t>(utc.Ticks()) | kBit62);
    DateTime plain = DateTime::FromParts(2024, 6, 1);
    EXPECT_EQ(plain.ToBinary(), plain.Ticks());

    // Decoding a local value adds the offset that encoding took off: 12:00 is stored as 09:00 UTC
    // and read back as 12:00. This needs the same clock offset in both calls.
    for (DateTime t : {local, utc, plain}) {
        DateTime back;
        ASSERT_TRUE(DateTime::TryFromBinary(t.ToBinary(), back));
        EXPECT_EQ(back.Ticks(), t.Ticks());
        EXPECT_EQ(back.Kind(), t.Kind());
    }
}

TEST(DateTime, ALocalTimeWrittenInOneZoneIsTheSameInstantInAnother) {
    // POSIX zone strings count west of Greenwich as positive, so JST-9 is nine hours ahead of UTC
    // and 03:30 becomes 12:30. The fake clock is given no offset of its own, which leaves the zone
    // from TZ in force.
    ScopedTimeZone tz("JST-9");
    FakeClock clock(DateTime::FromParts(2024, 7, 15, 3, 30));  // UTC
    DateTime tokyoNow = WallClock::Now();
    EXPECT_EQ(tokyoNow.Hour(), 12);
    std::int64_t stored = tokyoNow.ToBinary();

    // Daylight saving in force in July: New York is UTC-4.
    tz.Set("EST5EDT,M3.2.0,M11.1.0");
    DateTime read = DateTime::FromBinary(stored);
    EXPECT_EQ(read.Kind(), DateTimeKind::Local);
    EXPECT_EQ(read.Hour(), 23);
    EXPECT_EQ(read.Day(), 14);
    EXPECT_EQ(read.ToUniversalTime().Ticks(), DateTime::FromParts(2024, 7, 15, 3, 30).Ticks());
    // The elapsed time since then is the same in both zones.
    clock.Advance(600);
    EXPECT_EQ(SecondsBetween(WallClock::Now(), read), 600.0);
}

TEST(DateTime, OffsetsFollowDaylightSavingAtTheInstant) {
    // Summer time runs from the last Sunday of March to the last Sunday of October: M3.5.0 means
    // month 3, week 5 (the last), day 0 (Sunday). The offset is looked up for the instant given,
    // so January gives one hour and July two.
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    DateTime winter = DateTime::FromParts(2024, 1, 10, 12, 0, 0, 0, DateTimeKind::Utc);
    DateTime summer = DateTime::FromParts(2024, 7, 10, 12, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(WallClock::UtcOffsetTicksAt(winter.Ticks()), 1 * H);
    EXPECT_EQ(WallClock::UtcOffsetTicksAt(summer.Ticks()), 2 * H);
    EXPECT_EQ(winter.ToLocalTime().Hour(), 13);
    EXPECT_EQ(summer.ToLocalTime().Hour(), 14);
    EXPECT_EQ(DateTime::FromParts(2024, 7, 10, 14, 0, 0, 0, DateTimeKind::Local).ToUniversalTime().Hour(),
              12);
    // 02:30 on the last Sunday of March does not exist; the offset before the change applies.
    DateTime skipped = DateTime::FromParts(2024, 3, 31, 2, 30, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(skipped.ToUniversalTime().Hour(), 1);
    // A local value encoded in winter and decoded gives the same wall time.
    DateTime w = DateTime::FromParts(2024, 1, 10, 8, 15, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(DateTime::FromBinary(w.ToBinary()).Ticks(), w.Ticks());
}

TEST(DateTime, EncodedValuesNearTheEdgesOfTheCalendar) {
    FakeClock clock(DateTime::FromParts(2024, 1, 1));
    // East of Greenwich an early local time of year 1 is a UTC instant before the
    // calendar starts: the stored ticks wrap and still come back.
    clock.SetUtcOffsetSeconds(5 * 3600);
    // 01:00 local less five hours is four hours before tick 0. That negative number is kept in 62
    // bits, and adding the offset on decoding brings it back to 01:00.
    DateTime early = DateTime::FromParts(1, 1, 1, 1, 0, 0, 0, DateTimeKind::Local);
    std::int64_t bin = early.ToBinary();
    EXPECT_LT(bin, 0);
    EXPECT_EQ(DateTime::FromBinary(bin).Ticks(), early.Ticks());

    struct Case {
        std::uint64_t bits;
        bool valid;
    };
    // Without bit 63 the low 62 bits are plain ticks and must not exceed MaxTicks. With it they
    // may hold a slightly negative UTC instant: all ones means -1, and five hours added to that
    // lies inside the calendar. 0x3000'0000'0000'0000 is out of range both as a positive count and
    // as a wrapped negative one.
    const Case cases[] = {
        {static_cast<std::uint64_t>(DateTime::MaxTicks), true},
        {static_cast<std::uint64_t>(DateTime::MaxTicks) + 1, false},
        {0x3FFF'FFFF'FFFF'FFFFull, false},
        {0x7FFF'FFFF'FFFF'FFFFull, false},  // "UTC" with ticks past the calendar
        {0xBFFF'FFFF'FFFF'FFFFull, true},   // local, one tick before year 1 in UTC: wraps back
        {kBit63 | 0x3000'0000'0000'0000ull, false},
        {kBit63, true},
        {0xFFFF'FFFF'FFFF'FFFFull, true},
    };
    for (const Case& c : cases) {
        DateTime out;
        EXPECT_EQ(DateTime::TryFromBinary(static_cast<std::int64_t>(c.bits), out), c.valid)
            << std::hex << c.bits;
        // Holds for refused input too: out has ticks inside the calendar even when the call
        // returns false.
        EXPECT_GE(out.Ticks(), 0);
        EXPECT_LE(out.Ticks(), DateTime::MaxTicks);
    }
}

TEST(WallClock, FollowsTheSystemClockWithoutAFake) {
    std::int64_t before =
        DateTime::UnixEpochTicks + static_cast<std::int64_t>(time(nullptr)) * DateTime::TicksPerSecond;
    DateTime now = WallClock::UtcNow();
    EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
    EXPECT_NEAR(static_cast<double>(now.Ticks() - before) / DateTime::TicksPerSecond, 0.0, 2.0);
    DateTime local = WallClock::Now();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    // SecondsBetween subtracts the ticks as they stand, without regard to Kind, so local time less
    // UTC time is the zone offset itself.
    EXPECT_NEAR(SecondsBetween(local, now) * DateTime::TicksPerSecond,
                static_cast<double>(WallClock::LocalUtcOffsetTicks()), 2.0 * DateTime::TicksPerSecond);
}

TEST(FakeClock, FixedAdvancingAndNested) {
    DateTime start = DateTime::FromParts(2024, 5, 1, 10, 0);
    {
        FakeClock clock(start);
        clock.SetUtcOffsetSeconds(2 * 3600);
        EXPECT_EQ(WallClock::UtcNow().Ticks(), start.Ticks());
        EXPECT_EQ(WallClock::Now().Hour(), 12);
        clock.Advance(90.5);
        EXPECT_EQ(WallClock::UtcNow().Ticks(), start.Ticks() + 905 * DateTime::TicksPerSecond / 10);
        {
            FakeClock inner(DateTime::FromParts(2030, 1, 1));
            // The newest clock wins, and when it ends the outer one resumes with the time it had,
            // including the 90.5 s.
            EXPECT_EQ(WallClock::UtcNow().Year(), 2030);
        }
        EXPECT_EQ(WallClock::UtcNow().Ticks(), start.Ticks() + 905 * DateTime::TicksPerSecond / 10);
        clock.SetLocal(DateTime::FromParts(2024, 5, 1, 12, 0));
        EXPECT_EQ(WallClock::UtcNow().Ticks(), start.Ticks());
    }
    EXPECT_GT(WallClock::UtcNow().Year(), 2020);
}

TEST(FakeClock, EngineTimeRunsWithTheFrames) {
    Engine engine;
    FakeClock clock(DateTime::FromParts(2024, 5, 1), FakeClock::Mode::EngineTime);
    engine.RunSeconds(10.0, 50.0);
    EXPECT_NEAR(SecondsBetween(WallClock::UtcNow(), DateTime::FromParts(2024, 5, 1)), 10.0, 0.03);
    clock.Advance(600);
    engine.RunSeconds(1.0, 50.0);
    // 10 s of frames, 600 s by Advance and 1 s more of frames make 611: a manual step adds to
    // engine time and does not replace it.
    EXPECT_NEAR(SecondsBetween(WallClock::UtcNow(), DateTime::FromParts(2024, 5, 1)), 611.0, 0.05);
    clock.SetMode(FakeClock::Mode::Fixed);
    std::int64_t frozen = WallClock::UtcNow().Ticks();
    engine.RunSeconds(1.0, 50.0);
    EXPECT_EQ(WallClock::UtcNow().Ticks(), frozen);
}

TEST(FakeClock, RealTimeRunsOnFromTheSetMoment) {
    FakeClock clock(DateTime::FromParts(2024, 5, 1), FakeClock::Mode::RealTime);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double elapsed = SecondsBetween(WallClock::UtcNow(), DateTime::FromParts(2024, 5, 1));
    // sleep_for waits at least the time asked, which gives the lower bound; the upper one is wide
    // to allow for a loaded machine.
    EXPECT_GE(elapsed, 0.02);
    EXPECT_LT(elapsed, 5.0);
}
