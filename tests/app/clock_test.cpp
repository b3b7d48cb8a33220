// Clock and time-zone tricks between runs of the game binary: the wall clock moved
// forwards and back (QUEN_FAKE_NOW, read by development builds) and the time zone
// changed (TZ). Energy is never gained by going back and forth, never lost and
// never outside 0..MaxEnergy. Energy comes back one unit every 120 s (the shipped
// configuration), so an hour is thirty units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/profile/profile_file.h"
#include "platform/clock.h"
#include "support/accepted_policy.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

class ClockTricks : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quen_clock_" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A profile with `energy` of 100 whose period began at 2030-01-01 12:00 UTC.
    fs::path Folder(const std::string& name, int energy) {
        fs::path d = dir / name;
        fs::create_directories(d);
        FakeClock at(DateTime::FromParts(2030, 1, 1, 12, 0));
        at.SetUtcOffsetSeconds(0);
        game::GameData data;
        data.PlayerData.LevelFinished = {2};
        data.PlayerData.energyInfo.Energy = energy;
        data.PlayerData.energyInfo.MaxEnergy = 100;
        data.PlayerData.energyInfo.TimeStartRepair = WallClock::Now().ToBinary();
        std::ofstream(d / "MainProfile.json") << game::WriteProfile(data);
        test_support::AcceptPrivacyPolicy(d);
        return d;
    }
    // One start of the game at a wall-clock moment in a time zone; the energy it saved.
    int Start(const fs::path& data, const std::string& nowUtc, const std::string& tz) {
        test_support::Outcome r = test_support::Run(
            "TZ=" + tz + " QUEN_FAKE_NOW=" + nowUtc + " " + std::string(QUEN_BINARY_DIR) +
            "/app/quenrith --headless --frames 20 --data-dir " + test_support::Quoted(data.string()));
        EXPECT_EQ(r.code, 0) << r.out;
        std::ifstream in(data / "MainProfile.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        game::GameData read;
        std::string error;
        EXPECT_TRUE(game::ReadProfile(text, read, error)) << error;
        const int energy = read.PlayerData.energyInfo.Energy;
        EXPECT_GE(energy, 0) << nowUtc << " " << tz;
        EXPECT_LE(energy, 100) << nowUtc << " " << tz;
        return energy;
    }
    fs::path dir;
};

}  // namespace

TEST_F(ClockTricks, BackAndForthAcrossTimeZonesNeverMintsOrLosesEnergy) {
    // Straight on: two hours later in one zone.
    const int straight = Start(Folder("straight", 10), "2030-01-01T14:00:00Z", "UTC0");
    EXPECT_EQ(straight, 70);

    // The same two hours with the clock moved about and the zone changed at every start.
    fs::path tricks = Folder("tricks", 10);
    struct Run {
        const char* nowUtc;
        const char* tz;
    } runs[] = {
        {"2030-01-01T13:00:00Z", "UTC0"},     // an hour on
        {"2030-01-01T07:00:00Z", "JST-9"},    // five hours back, in Tokyo
        {"2030-01-01T13:00:00Z", "EST5EDT"},  // forward again, in New York
        {"2030-01-01T11:00:00Z", "UTC0"},     // back once more
        {"2030-01-01T14:00:00Z", "NPT-5:45"},
    };
    int last = 10;
    for (const Run& r : runs) {
        SCOPED_TRACE(std::string(r.nowUtc) + " " + r.tz);
        const int now = Start(tricks, r.nowUtc, r.tz);
        EXPECT_GE(now, last) << "energy was lost";
        last = now;
    }
    EXPECT_EQ(last, straight) << "going back and forth paid the same hours twice";
    // An hour back and an hour on again from there changes nothing at all.
    EXPECT_EQ(Start(tricks, "2030-01-01T13:00:00Z", "UTC0"), straight);
    EXPECT_EQ(Start(tricks, "2030-01-01T14:00:00Z", "PST8PDT"), straight);
}

TEST_F(ClockTricks, AFarFutureOrPastClockKeepsEnergyWithinItsRange) {
    fs::path data = Folder("far", 10);
    EXPECT_EQ(Start(data, "9999-12-31T23:00:00Z", "UTC0"), 100);  // filled to the cap, not past it
    EXPECT_EQ(Start(data, "0001-01-02T00:00:00Z", "UTC0"), 100);  // a clock reset to year 1 takes nothing
    EXPECT_EQ(Start(data, "2030-01-01T12:00:00Z", "UTC0"), 100);
}
