// Recorded sessions and the soak, run through the game binary: a replay prints
// the same hashes on every run, a recorded soak replays to the state it ended
// in, and replay files that cannot be played are refused with their reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/play/replay.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

using test_support::Outcome;
using test_support::Quoted;

class Replays : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quen_replays_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    static Outcome Game(const std::string& args) {
        return test_support::Run("timeout 120 " + std::string(QUEN_BINARY_DIR) + "/app/quenrith " + args,
                                 /*withStderr=*/false);
    }
    static std::string LastLine(const std::string& out) {
        std::string text = out;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }
    fs::path dir;
};

}  // namespace

// A soak recorded as it runs replays to exactly the state it ended in, and two
// replays of one file print the same hash every game second.
TEST_F(Replays, ARecordedSoakReplaysToItsOwnEndAndEveryReplayPrintsTheSameHashes) {
    const std::string file = (dir / "soak.json").string();
    Outcome soak = Game("--soak 3000 --seed 11 --record " + Quoted(file));
    ASSERT_EQ(soak.code, 0) << soak.out;
    const std::string marker = "soak: the game's state after frame 3000: ";
    size_t at = soak.out.find(marker);
    ASSERT_NE(at, std::string::npos) << soak.out;
    const std::string soakHash = soak.out.substr(at + marker.size(), 16);

    Outcome first = Game("--replay " + Quoted(file));
    Outcome second = Game("--replay " + Quoted(file));
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_EQ(first.out, second.out);
    // A line each game second (the game time stands still while some screens are up).
    EXPECT_NE(first.out.find("replay: 1 s "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("replay: 20 s "), std::string::npos) << first.out;
    EXPECT_EQ(LastLine(first.out).substr(LastLine(first.out).size() - 16), soakHash) << first.out;
}

// What a replay file must be, said by the reader as the file's problem.
TEST_F(Replays, AReplayThatCannotBePlayedIsRefusedWithItsReason) {
    const std::string header =
        R"("type": "QuenrithReplay", "version": 1, "fps": 60, "frames": 100, "window": [1280, 720], )"
        R"("playLevel": -1, "lang": "en", "clockUtcTicks": 638396964000000000, "utcOffsetSeconds": 0, )"
        R"("profile": null, "prefs": null)";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not json", "{\"type\": ", "not valid JSON"},
        {"overflow", "{" + header + R"(, "events": [[1, "scroll", 1e999]]})", "number overflow"},
        {"other type", R"({"type": "LevelSolution"})", "type: expected \"QuenrithReplay\""},
        {"too fast", "{" + std::string(header).replace(header.find("60"), 2, "0") + R"(, "events": []})",
         "fps"},
        {"event after the end", "{" + header + R"(, "events": [[500, "key", "Space", true]]})",
         "events[0]: frames must not go back"},
        {"events going back",
         "{" + header + R"(, "events": [[9, "key", "Space", true], [3, "key", "Space", false]]})",
         "events[1]: frames must not go back"},
        {"unknown key", "{" + header + R"(, "events": [[1, "key", "Hyper", true]]})", "a key name"},
        {"far pointer", "{" + header + R"(, "events": [[1, "pointer", "Down", 0, 1e9, 3]]})",
         "pixels within 10^6"},
        {"unknown kind", "{" + header + R"(, "events": [[1, "joystick"]]})", "unknown kind of event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(game::ParseReplay(c.text, "replay.json", error));
        EXPECT_EQ(error.rfind("replay.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The binary says the same and plays nothing.
    const fs::path bad = dir / "bad.json";
    std::ofstream(bad) << cases[4].text;
    Outcome r =
        test_support::Run(std::string(QUEN_BINARY_DIR) + "/app/quenrith --replay " + Quoted(bad.string()));
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("frames must not go back"), std::string::npos) << r.out;
    // A written replay reads back as it was.
    game::Replay replay;
    replay.frames = 10;
    replay.profile = "{\"Version\":\"1.0\"}";
    engine::InputRecord key;
    key.frame = 3;
    key.kind = engine::InputRecord::Kind::Key;
    key.key = {engine::KeyCode::Backspace, true};
    engine::InputRecord tap;
    tap.frame = 4;
    tap.pointer = {engine::PointerEvent::Type::Up, 1, {12.5f, 7}};
    replay.events = {key, tap};
    std::string error;
    auto back = game::ParseReplay(game::WriteReplay(replay), "again.json", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(game::WriteReplay(*back), game::WriteReplay(replay));
    ASSERT_EQ(back->events.size(), 2u);
    EXPECT_EQ(back->events[0].key.key, engine::KeyCode::Backspace);
    EXPECT_EQ(back->events[1].pointer.position.x, 12.5f);
}

// The soak's short run (the long one is --soak 100000): random taps, drags and keys
// through the screens there are, every check holding after every frame.
TEST_F(Replays, ASoakOfRandomPlayBreaksNothing) {
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        Outcome r = Game("--soak 6000 --seed " + std::to_string(seed));
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("soak: 6000 frames with seed " + std::to_string(seed) + ", every check held"),
                  std::string::npos)
            << r.out;
    }
}
