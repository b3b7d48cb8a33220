#include "game/util/smooth_changers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene.h"

using engine::DateTime;
using engine::Engine;
using game::SmoothFloatChanger;
using game::SmoothInt64Changer;
using game::SmoothTimeDateChanger;

namespace {

// Values after each UpdateValue until it returns false (at most `limit` calls).
template <class Changer>
auto RollAll(Changer& c, int limit = 100000) {
    std::vector<decltype(c.CurValue())> values;
    while (static_cast<int>(values.size()) < limit && c.UpdateValue())
        values.push_back(c.CurValue());
    return values;
}

class SmoothTest : public ::testing::Test {
protected:
    SmoothTest() { engine.Frame(1.0 / 60.0); }  // deltaTime is one 60 fps frame from here on
    Engine engine;
};

}  // namespace

TEST_F(SmoothTest, Int64RollsToTheTargetAndLandsOnIt) {
    SmoothInt64Changer c;
    c.Init(0);
    EXPECT_FALSE(c.UpdateValue());
    c.SetNewValue(1000);
    auto values = RollAll(c);
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values[0], 50);  // 1000 x 1/60 x 3
    EXPECT_EQ(values[1], 97);  // + 47 (950 x 0.05 = 47.5)
    EXPECT_EQ(values[2], 142);
    EXPECT_EQ(values.back(), 1000);
    std::int64_t last = 0, lastStep = 1 << 30;
    for (std::int64_t v : values) {
        std::int64_t step = v - last;
        EXPECT_GE(step, 1);
        EXPECT_LE(step, lastStep + 1);  // steps shrink (the final snap may add one)
        last = v;
        lastStep = step;
    }
    EXPECT_LT(values.size(), 200u);
    EXPECT_FALSE(c.UpdateValue());
}

TEST_F(SmoothTest, Int64SmallGapsTakeOneStep) {
    struct Case {
        std::int64_t from, to;
    };
    for (Case k : {Case{10, 9}, Case{10, 11}, Case{10, 12}, Case{-5, -3}}) {
        SmoothInt64Changer c;
        c.Init(k.from);
        c.SetNewValue(k.to);
        auto values = RollAll(c);
        ASSERT_EQ(values.size(), 1u) << k.from << " -> " << k.to;
        EXPECT_EQ(values[0], k.to);
    }
    // Downwards from 1000 to 0 mirrors upwards.
    SmoothInt64Changer down;
    down.Init(1000);
    down.SetNewValue(0);
    auto values = RollAll(down);
    EXPECT_EQ(values[0], 950);
    EXPECT_EQ(values.back(), 0);
}

TEST_F(SmoothTest, Int64NeverPassesTheTargetOnLongFrames) {
    engine::Time::SetTimeScale(4.0f);
    engine.Frame(1.0);  // deltaTime = 1/3 s (the frame cap) x 4
    SmoothInt64Changer c;
    c.Init(0);
    c.SetNewValue(100);
    auto values = RollAll(c, 10);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 100);
    // Values far apart do not overflow.
    c.Init(std::numeric_limits<std::int64_t>::min());
    c.SetNewValue(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RollAll(c, 10).back(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(SmoothTest, FloatStepsByFiveThousandthsAndSnaps) {
    SmoothFloatChanger c;
    c.Init(0);
    c.SetNewValue(0.012f);
    EXPECT_TRUE(c.UpdateValue());
    EXPECT_FLOAT_EQ(c.CurValue(), 0.005f);
    EXPECT_TRUE(c.UpdateValue());
    EXPECT_EQ(c.CurValue(), 0.012f);
    EXPECT_FALSE(c.UpdateValue());

    c.SetNewValue(-0.5f);
    auto values = RollAll(c);
    EXPECT_EQ(values.back(), -0.5f);
    EXPECT_NEAR(static_cast<double>(values.size()), 0.512 / 0.005, 1.0);
}

TEST_F(SmoothTest, FloatWithSpeedClosesAShareOfTheGap) {
    SmoothFloatChanger c;
    c.Init(0);
    c.SetNewValue(1);
    EXPECT_TRUE(c.UpdateValue(6.0f));  // 1/60 x 6 = a tenth of the gap
    EXPECT_NEAR(c.CurValue(), 0.1f, 1e-6);
    EXPECT_TRUE(c.UpdateValue(6.0f));
    EXPECT_NEAR(c.CurValue(), 0.19f, 1e-6);
    for (int i = 0; i < 50; ++i)
        c.UpdateValue(6.0f);
    EXPECT_LT(c.CurValue(), 1.0f);  // no snapping: it approaches without arriving
    EXPECT_GT(c.CurValue(), 0.99f);
    // A step that would reach the gap lands on the target.
    c.Init(0);
    c.SetNewValue(1);
    EXPECT_TRUE(c.UpdateValue(60.0f));
    EXPECT_EQ(c.CurValue(), 1.0f);
    EXPECT_FALSE(c.UpdateValue(60.0f));
}

TEST_F(SmoothTest, DateTimeRollsBySecondsAndSnaps) {
    const DateTime start = DateTime::FromParts(2024, 1, 1, 12, 0);
    SmoothTimeDateChanger c;
    c.Init(start);
    EXPECT_FALSE(c.UpdateValue());
    c.SetNewValue(start.AddSeconds(100));
    auto values = RollAll(c);
    ASSERT_FALSE(values.empty());
    // 100 s x 1/60: 1.667 s (to the millisecond), no factor of three.
    EXPECT_EQ(values[0].Ticks() - start.Ticks(), 1667 * DateTime::TicksPerMillisecond);
    EXPECT_EQ(values.back(), start.AddSeconds(100));
    for (size_t i = 1; i < values.size(); ++i) {
        double step = engine::SecondsBetween(values[i], values[i - 1]);
        EXPECT_GE(step, 1.0 - 1e-9);
    }
    // Backwards, and a gap under two seconds closes at once.
    c.SetNewValue(start);
    EXPECT_EQ(RollAll(c).back(), start);
    c.SetNewValue(start.AddSeconds(1.5));
    auto one = RollAll(c);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], start.AddSeconds(1.5));
}
