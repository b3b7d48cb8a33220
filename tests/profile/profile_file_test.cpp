/*
 * Checks the text form of a player's profile: what WriteProfile puts out and how ReadProfile deals
 * with sound, partial, damaged and unreadable input. Reading has three outcomes. A document that
 * cannot be parsed as one object is refused and the target record left alone; a value of the wrong
 * type falls back to its default and is reported; a value of the right type but out of bounds is
 * mended and noted. Many checks compare records by writing them out again, so they lean on the
 * exact output pinned down by the first test. The fixture's fake clock fixes both the current time
 * and the UTC offset, on which stored dates depend.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "game/profile/profile_file.h"
#include "platform/clock.h"

using namespace engine;
using namespace game;

namespace {

// Most fields differ from their defaults, such as 0.1 against 1.0 for the sound and 37 against 100
// for the energy, so a field that fell back to its default shows up.
GameData KnownProfile() {
    GameData d;
    d.SoundValue = 0.1f;
    d.MusicValue = 0.0f;
    d.VibrationValue = 1.0f;
    d.DisplayComics = true;
    d.PlayerData.LevelFinished = {0, 1, 2, 5};
    d.PlayerData.adsDisabled = false;
    d.PlayerData.energyInfo.Energy = 37;
    d.PlayerData.energyInfo.MaxEnergy = 120;
    d.PlayerData.energyInfo.InfinityEnergy = false;
    // A local time is stored as its UTC instant, so the result depends on the clock's offset;
    // build this record only while the fixture's clock is in place.
    d.PlayerData.energyInfo.TimeStartRepair =
        DateTime::FromParts(2024, 1, 1, 12, 0, 0, 0, DateTimeKind::Local).ToBinary();
    d.TypeLanguage = TypeLanguageEnum::Russian;
    d.QualityLevel = QualityLevel::High;
    return d;
}

class ProfileFileTest : public ::testing::Test {
protected:
    // The clock is given in UTC, so with three hours added the local time is noon, the same moment
    // KnownProfile uses as its period start.
    ProfileFileTest() : clock(DateTime::FromParts(2024, 1, 1, 9, 0)) { clock.SetUtcOffsetSeconds(3 * 3600); }
    FakeClock clock;
};

}  // namespace

TEST_F(ProfileFileTest, AKnownProfileIsWrittenByteForByte) {
    // Local noon at UTC+3 is 09:00 UTC: 638396964000000000 ticks, with bit 63 set.
    EXPECT_EQ(WriteProfile(KnownProfile()),
              "{\"Version\":\"1.0\",\"SoundValue\":0.1,\"MusicValue\":0.0,\"VibrationValue\":1.0,"
              "\"DisplayComics\":true,\"PlayerData\":{\"LevelFinished\":[0,1,2,5],\"adsDisabled\":false,"
              "\"energyInfo\":{\"Energy\":37,\"MaxEnergy\":120,\"InfinityEnergy\":false,"
              "\"TimeStartRepair\":-8584975072854775808}},\"TypeLanguage\":1,\"QualityLevel\":2}");
}

TEST_F(ProfileFileTest, ReadingGivesBackWhatWasWritten) {
    GameData in = KnownProfile();
    GameData out;
    std::string error;
    ASSERT_TRUE(ReadProfile(WriteProfile(in), out, error)) << error;
    // Comparing the two texts covers all written fields at once, including the ones not checked
    // below.
    EXPECT_EQ(WriteProfile(out), WriteProfile(in));
    EXPECT_EQ(out.SoundValue, 0.1f);
    EXPECT_EQ(out.PlayerData.LevelFinished, (std::vector<int>{0, 1, 2, 5}));
    EXPECT_EQ(out.TypeLanguage, TypeLanguageEnum::Russian);
}

TEST_F(ProfileFileTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    GameData out;
    std::string error;
    // Unknown keys stand both at the top and inside PlayerData, one of them holding nested data,
    // and the known keys after them must still be read.
    ASSERT_TRUE(ReadProfile(R"({"SoundValue":0.5,"Future":{"x":[1,2]},
        "PlayerData":{"adsDisabled":true,"energyInfo":{"Energy":7},"skin":"red"}})",
                            out, error))
        << error;
    EXPECT_EQ(out.SoundValue, 0.5f);
    EXPECT_EQ(out.VibrationValue, 1.0f);  // absent: the default
    EXPECT_EQ(out.MusicValue, 1.0f);
    EXPECT_EQ(out.Version, "1.0");
    EXPECT_TRUE(out.PlayerData.adsDisabled);
    EXPECT_EQ(out.PlayerData.LevelFinished, std::vector<int>{0});
    EXPECT_EQ(out.PlayerData.energyInfo.Energy, 7);
    EXPECT_EQ(out.PlayerData.energyInfo.MaxEnergy, 100);
    // An absent period start is now.
    EXPECT_EQ(DateTime::FromBinary(out.PlayerData.energyInfo.TimeStartRepair), WallClock::Now());
    // The same record is used again on purpose: it still holds 0.5 and 7 from the read above, and
    // an empty object has to bring these back to the defaults instead of leaving them.
    ASSERT_TRUE(ReadProfile("{}", out, error));
    EXPECT_EQ(WriteProfile(out), WriteProfile(GameData()));
}

TEST_F(ProfileFileTest, UnreadableDocumentsAreRefusedWhole) {
    // Besides broken syntax this holds valid JSON that is no object, two objects in a row and a
    // number too large for a double. The last refuses the whole document, whereas 3000000000 for
    // an int, in the next test, costs only that value.
    const char* bad[] = {
        "",
        "{",
        "{\"Version\":\"1.0\",\"SoundValue\":1.0,\"PlayerData\":{\"LevelFin",
        "[1,2,3]",
        "null",
        "\"profile\"",
        "{\"a\":1}{\"b\":2}",
        "{\"SoundValue\":1e999}",
    };
    // Starts from a filled record so that a partial read would show: the truncated text has a
    // readable SoundValue of 1.0 before the cut, which must not replace the 0.1 here.
    GameData out = KnownProfile();
    const std::string before = WriteProfile(out);
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(ReadProfile(text, out, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(WriteProfile(out), before) << "a refused read must leave the record alone: " << text;
    }
}

// One value of the wrong type costs that value only: it keeps its default, it is named,
// and the progress, the energy and the settings around it are read as written.
TEST_F(ProfileFileTest, AnUnusableValueKeepsItsDefaultAndEverythingElseIsRead) {
    struct Case {
        const char* damage;  // replaces the marked value of the known profile
        const char* named;   // the field the report names
        std::function<void(const GameData&)> check;
    };
    // Each case damages a fresh copy of this record's text, so the cases do not affect one
    // another.
    const GameData known = KnownProfile();
    // 3000000000 is a whole number but exceeds the int limit of 2147483647, so it is as unusable
    // as 1.5. In a list only the bad entries are dropped: [1,"2",5.5,99999999999,2] keeps 1 and 2
    // and reports indexes 1 to 3, so the first report names LevelFinished[1]. An object in place
    // of the list costs the whole list, which returns to its default of a single 0.
    const Case cases[] = {
        {R"("SoundValue":"1")", "SoundValue", [](const GameData& d) { EXPECT_EQ(d.SoundValue, 1.0f); }},
        {R"("Version":1)", "Version", [](const GameData& d) { EXPECT_EQ(d.Version, "1.0"); }},
        {R"("DisplayComics":1)", "DisplayComics", [](const GameData& d) { EXPECT_FALSE(d.DisplayComics); }},
        {R"("TypeLanguage":"Russian")", "TypeLanguage",
         [](const GameData& d) { EXPECT_EQ(d.TypeLanguage, TypeLanguageEnum::English); }},
        {R"("QualityLevel":true)", "QualityLevel",
         [](const GameData& d) { EXPECT_EQ(d.QualityLevel, QualityLevel::Low); }},
        {R"("Energy":1.5)", "Energy",
         [](const GameData& d) { EXPECT_EQ(d.PlayerData.energyInfo.Energy, 100); }},
        {R"("Energy":3000000000)", "Energy",
         [](const GameData& d) { EXPECT_EQ(d.PlayerData.energyInfo.Energy, 100); }},
        {R"("InfinityEnergy":"no")", "InfinityEnergy",
         [](const GameData& d) { EXPECT_FALSE(d.PlayerData.energyInfo.InfinityEnergy); }},
        {R"("TimeStartRepair":"-858")", "TimeStartRepair",
         [](const GameData& d) {
             EXPECT_EQ(DateTime::FromBinary(d.PlayerData.energyInfo.TimeStartRepair), WallClock::Now());
         }},
        {R"("LevelFinished":[1,"2",5.5,99999999999,2])", "LevelFinished[1]",
         [](const GameData& d) {
             EXPECT_EQ(d.PlayerData.LevelFinished, (std::vector<int>{1, 2}));
         }},
        {R"("LevelFinished":{})", "LevelFinished",
         [](const GameData& d) { EXPECT_EQ(d.PlayerData.LevelFinished, std::vector<int>{0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        std::string text = WriteProfile(known);
        // Put the damaged value where its key stands in the known profile.
        std::string key = std::string(c.damage).substr(0, std::string(c.damage).find(':') + 1);
        // The key is searched with its opening quote and colon, so "Energy": does not match inside
        // "MaxEnergy": or "InfinityEnergy":.
        size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        size_t end = at + key.size();
        // Finds where the old value ends: at a comma or closing bracket outside any nesting. For
        // [0,1,2,5] the inner commas are passed at depth 1 and the comma after the list ends the
        // scan; TimeStartRepair, last in its object, ends at the closing brace. Quotes are not
        // tracked, which works because the only string in the known profile, "1.0", holds no comma
        // or bracket.
        int depth = 0;
        for (; end < text.size(); ++end) {
            char ch = text[end];
            if (ch == '[' || ch == '{') ++depth;
            if (ch == ']' || ch == '}') {
                if (depth == 0) break;
                --depth;
            }
            if (ch == ',' && depth == 0) break;
        }
        // The replacement brings its own key, so the cut starts at the key and not at the value.
        text.replace(at, end - at, c.damage);
        GameData out;
        std::string error;
        std::vector<std::string> notes, bad;
        ASSERT_TRUE(ReadProfile(text, out, error, &notes, &bad)) << error;
        // The list names each entry that is no id: "2", 5.5 and one out of range.
        ASSERT_EQ(bad.size(), std::string(c.named) == "LevelFinished[1]" ? 3u : 1u) << text;
        EXPECT_NE(bad[0].find(c.named), std::string::npos) << bad[0];
        c.check(out);
        // Everything around it is the player's own.
        if (c.named != std::string("Energy")) {
            EXPECT_EQ(out.PlayerData.energyInfo.Energy, 37);
        }
        EXPECT_EQ(out.PlayerData.energyInfo.MaxEnergy, 120);
        // Looking only at position 0 makes this a prefix test, which covers both LevelFinished and
        // LevelFinished[1].
        if (std::string(c.named).rfind("LevelFinished", 0) != 0) {
            EXPECT_EQ(out.PlayerData.LevelFinished, (std::vector<int>{0, 1, 2, 5}));
        }
        if (c.named != std::string("SoundValue")) {
            EXPECT_EQ(out.SoundValue, 0.1f);
        }
    }
    // Without a list for them, the unusable values are reported with the notes.
    GameData out;
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(ReadProfile(R"({"SoundValue":"1","MusicValue":0.5})", out, error, &notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("SoundValue"), std::string::npos);
    EXPECT_EQ(out.MusicValue, 0.5f);
}

TEST_F(ProfileFileTest, ValuesThatWouldBreakTheGameAreMended) {
    struct Case {
        const char* text;
        const char* note;
    };
    // These values all have the right type, so the read succeeds and the notes tell what was
    // changed. The large TimeStartRepair is 2^62 - 1, a tick count beyond any date.
    const Case cases[] = {
        {R"({"SoundValue":1.5})", "SoundValue"},
        {R"({"MusicValue":-2})", "MusicValue"},
        {R"({"TypeLanguage":7})", "TypeLanguage"},
        {R"({"QualityLevel":-1})", "QualityLevel"},
        {R"({"PlayerData":{"LevelFinished":[]}})", "empty"},
        {R"({"PlayerData":{"LevelFinished":[0,3,3,0,4]}})", "repeats"},
        {R"({"PlayerData":{"energyInfo":{"TimeStartRepair":4611686018427387903}}})", "names no date"},
        {R"({"PlayerData":{"energyInfo":{"Energy":-5,"MaxEnergy":-1}}})", "negative"},
    };
    for (const Case& c : cases) {
        GameData out;
        std::string error;
        std::vector<std::string> notes;
        ASSERT_TRUE(ReadProfile(c.text, out, error, &notes)) << c.text << ": " << error;
        ASSERT_FALSE(notes.empty()) << c.text;
        EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
        // These bounds are checked after each case, whichever field was bad, since they have to
        // hold for any record that ReadProfile accepts.
        EXPECT_GE(out.SoundValue, 0.0f);
        EXPECT_LE(out.SoundValue, 1.0f);
        EXPECT_GE(out.MusicValue, 0.0f);
        EXPECT_FALSE(out.PlayerData.LevelFinished.empty());
        EXPECT_GE(out.PlayerData.energyInfo.Energy, 0);
        EXPECT_GE(out.PlayerData.energyInfo.MaxEnergy, 0);
        DateTime t;
        EXPECT_TRUE(DateTime::TryFromBinary(out.PlayerData.energyInfo.TimeStartRepair, t));
    }
    GameData out;
    std::string error;
    // Of repeated levels the first one stays and the order is kept. No notes list is passed here,
    // and the mending happens all the same.
    ASSERT_TRUE(ReadProfile(R"({"PlayerData":{"LevelFinished":[0,3,3,0,4]}})", out, error));
    EXPECT_EQ(out.PlayerData.LevelFinished, (std::vector<int>{0, 3, 4}));
    ASSERT_TRUE(ReadProfile(R"({"SoundValue":1.5,"TypeLanguage":7})", out, error));
    // Mending depends on the field: a volume above the range is brought to its nearest end, 1.5 to
    // 1.0, while a language number that stands for nothing returns to the default.
    EXPECT_EQ(out.SoundValue, 1.0f);
    EXPECT_EQ(out.TypeLanguage, TypeLanguageEnum::English);
}

TEST_F(ProfileFileTest, AProfileWrittenInOneTimeZoneKeepsItsInstantInAnother) {
    const char* oldTz = getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards oldTz only tells
    // whether the variable was set at all.
    std::string saved = oldTz ? oldTz : "";
    // Replaces the fixture's fixed three-hour offset, which would otherwise hide the changes of TZ
    // below.
    clock.UseSystemTimeZone();
    // The sign in a POSIX TZ string runs the other way from the usual notation: JST-9 is UTC+9 and
    // EST5 is UTC-5. A change takes effect for the clock only after ReloadTimeZone.
    setenv("TZ", "JST-9", 1);
    WallClock::ReloadTimeZone();
    GameData d;
    d.PlayerData.energyInfo.TimeStartRepair = WallClock::Now().ToBinary();  // 18:00 in Tokyo
    const std::string text = WriteProfile(d);

    // The daylight saving rules are spelled out, so no time zone database is needed; they run from
    // March to November, which leaves January at UTC-5.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    WallClock::ReloadTimeZone();
    GameData back;
    std::string error;
    ASSERT_TRUE(ReadProfile(text, back, error)) << error;
    DateTime start = DateTime::FromBinary(back.PlayerData.energyInfo.TimeStartRepair);
    EXPECT_EQ(start.Hour(), 4);  // 09:00 UTC is 04:00 in New York in January
    EXPECT_EQ(start.ToUniversalTime(), DateTime::FromParts(2024, 1, 1, 9, 0));
    // The wall clocks read 18:00 and 04:00, fourteen hours apart, yet no time has passed. Energy
    // catch-up works from elapsed time, so a change of zone must neither grant nor withhold units.
    EXPECT_EQ(SecondsBetween(WallClock::Now(), start), 0.0);

    // TZ belongs to the whole process, so it is put back for the tests that follow. A variable
    // that was unset is removed, since an empty TZ is not the same as none.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    WallClock::ReloadTimeZone();
}
