// Bad content as a new user might make it, one fault at a time in a copy of the
// shipped content, run through the game binary: --check-content names every
// problem, and the game's own loads refuse the file with the same reason instead
// of aborting, hanging on a pipe or playing a level that cannot work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/process.h"

namespace fs = std::filesystem;

namespace {

using test_support::Outcome;
using test_support::Quoted;

// Every test starts with an empty scratch folder `root`. A case copies the content into it, plants
// one fault, runs the game binary as a separate process and judges it by exit code and output text
// alone. A crash or a hang in the game is therefore a failed expectation, not the end of the test
// program.
class BadContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process run in turn and reuse the name, so SetUp clears it first.
        root = fs::temp_directory_path() / ("quen_bad_content_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // A fresh copy of the shipped content for one case.
    fs::path Copy(const std::string& name) {
        // The target must not hold an older copy: fs::copy without an overwrite option throws on
        // files that already exist. Each caller therefore passes its own name.
        fs::path dir = root / name;
        fs::copy(QUEN_SOURCE_CONTENT_DIR, dir, fs::copy_options::recursive);
        return dir;
    }
    // A file that cannot be opened reads as an empty string, so Edit then finds nothing and
    // returns false.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Replaces the first `from` in a content file by `to`.
    static bool Edit(const fs::path& file, const std::string& from, const std::string& to) {
        std::string text = Read(file);
        size_t at = text.find(from);
        // False means the shipped text has changed and the fault was not planted. The match is
        // plain text, not JSON: `"keyframe": 5` would also match the start of `"keyframe": 50`,
        // and only the first hit is changed.
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the game reads it.
        std::ofstream(file, std::ios::trunc) << text;
        return true;
    }
    // The original goes first because mkfifo fails on a path that exists. Nothing ever writes to
    // the pipe, so a plain blocking open for reading would wait forever, which is the hang these
    // cases look for.
    static void Pipe(const fs::path& file) {
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
    }
    // The game with a time limit: a hang shows as exit code 124, never as a stuck test.
    Outcome Game(const fs::path& content, const std::string& args) {
        // The paths are quoted, but `args` goes in as it is so that the shell splits it into
        // separate options. All runs of one test share the data folder under `root`.
        return test_support::Run("timeout 60 " + std::string(QUEN_BINARY_DIR) + "/app/quenrith --content " +
                                 Quoted(content.string()) + " --data-dir " +
                                 Quoted((root / "data").string()) + " " + args);
    }
    fs::path root;
};

}  // namespace

TEST_F(BadContent, CheckContentNamesTheProblemAndTheGamesLoadRefusesTheFile) {
    struct Case {
        const char* name;
        // Returns true once the fault is in place in the copy it is given.
        std::function<bool(const fs::path&)> spoil;
        // Tested by its first character, so a case with nothing to match needs "" and not a null
        // pointer. With "" the check only has to end within the time limit.
        const char* problem;   // what --check-content prints
        const char* playArgs;  // a run of the game that meets the file (empty: none)
    } cases[] = {
        {"car faster than light",
         [](const fs::path& c) {
             // 3e38 still fits a float, whose largest value is about 3.4e38, so parsing succeeds
             // and the range rule has to catch it.
             return Edit(c / "levels/level_02.json", "\"basicSpeed\": 10", "\"basicSpeed\": 3e38");
         },
         "levels/level_02.json: Level_02/Van.CarObjectGame.basicSpeed: must be within 0..100 m/s, is 3e+38",
         "--level 2"},
        {"level of a billion seconds",
         [](const fs::path& c) {
             // The first match lies in entry 0 of the list, yet the run asks for level 2 and must
             // still end in an error: one bad entry is enough to refuse the catalogue.
             return Edit(c / "configs/levels.json", "\"timeLevel\": 15", "\"timeLevel\": 1e9");
         },
         "LevelsInformation[0].timeLevel: must be within 1..3600 s, is 1000000000", "--level 2"},
        {"rewind of two billion steps a frame",
         [](const fs::path& c) {
             // Two billion is below the 32-bit limit of 2147483647, so the number is read intact
             // and only the range rule can refuse it.
             return Edit(c / "configs/time.json", "\"speedRevers\": 3", "\"speedRevers\": 2000000000");
         },
         "configs/time.json: TimeConfig.speedRevers: must be within 1..100 rewind steps a frame, is "
         "2000000000",
         "--level 2"},
        {"keyframe cadence near INT_MAX",
         [](const fs::path& c) {
             return Edit(c / "configs/time.json", "\"keyframe\": 5", "\"keyframe\": 2147483647");
         },
         "TimeConfig.keyframe: must be within 1..600 physics steps, is 2147483647", "--level 2"},
        {"negative energy in the default profile",
         [](const fs::path& c) {
             // The opening quote in the search text keeps `"MaxEnergy": 100` in the same file from
             // matching.
             return Edit(c / "configs/default_profile.json", "\"Energy\": 100", "\"Energy\": -5");
         },
         "profileData.PlayerData.energyInfo.Energy: must be within 0..1e+06, is -5", ""},
        {"loud default profile",
         [](const fs::path& c) {
             return Edit(c / "configs/default_profile.json", "\"SoundValue\": 1", "\"SoundValue\": 7");
         },
         "profileData.SoundValue: must be within 0..1, is 7", ""},
        {"default profile opens a level the catalogue lacks",
         [](const fs::path& c) { return Edit(c / "configs/default_profile.json", "[0]", "[99]"); },
         "PlayerData.LevelFinished opens level 99, which configs/levels.json does not list", ""},
        {"number too large for a double in a level",
         [](const fs::path& c) {
             // The largest double is about 1.8e308, so 1e999 fails while the file is being parsed.
             // No field has been looked at yet, which is why the message names the file but no
             // field path.
             return Edit(c / "levels/level_02.json", "\"basicSpeed\": 2.0", "\"basicSpeed\": 1e999");
         },
         "levels/level_02.json: not valid JSON: number overflow", "--level 2"},
        {"number too large for a double in an animator",
         [](const fs::path& c) {
             return Edit(c / "animators/people.json", "\"defaultFloat\": 1", "\"defaultFloat\": 1e999");
         },
         "animators/people.json: not valid JSON: number overflow", "--level 2"},
        {"number too large for a double in the game scene",
         [](const fs::path& c) {
             return Edit(c / "scenes/game.json", "\"fieldOfView\": 55", "\"fieldOfView\": 1e999");
         },
         "scenes/game.json: not valid JSON: number overflow", "--level 2"},
        {"a named pipe as a level",
         [](const fs::path& c) {
             Pipe(c / "levels/level_02.json");
             return true;
         },
         "levels/level_02.json: cannot be read: is a named pipe, not a file", "--level 2"},
        {"a folder as a prefab",
         [](const fs::path& c) {
             // create_directory returns true only when it made a new folder, so its result also
             // tells whether the fault was planted.
             fs::remove(c / "prefabs/urn.json");
             return fs::create_directory(c / "prefabs/urn.json");
         },
         "prefabs/urn.json: cannot be read: is a folder, not a file", ""},
        {"a named pipe as the sound manifest",
         [](const fs::path& c) {
             Pipe(c / "sounds/manifest.json");
             return true;
         },
         "sounds/manifest.json: cannot be read: is a named pipe, not a file", "--headless --frames 30"},
        {"a named pipe as a sound",
         [](const fs::path& c) {
             // The expected text starts at the quoted sound name, as the report is matched by the
             // sound and not by a path.
             Pipe(c / "sounds/click.wav");
             return true;
         },
         "\"click.wav\" is a named pipe, not a file", "--headless --frames 30"},
        {"a named pipe as the texts",
         [](const fs::path& c) {
             Pipe(c / "Localization.xml");
             return true;
         },
         "", "--headless --frames 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = c.name;
        // The case name doubles as the folder name, with "level of a billion seconds" becoming
        // level_of_a_billion_seconds.
        for (char& ch : folder)
            if (ch == ' ') ch = '_';
        fs::path content = Copy(folder);
        // A fault that was not planted ends the whole test here, since an unspoiled copy would
        // make the checks below meaningless.
        ASSERT_TRUE(c.spoil(content));
        Outcome check = Game(content, "--check-content");
        if (*c.problem) {
            EXPECT_EQ(check.code, 1) << check.out;
            EXPECT_NE(check.out.find(c.problem), std::string::npos) << check.out;
        } else {
            // No message is demanded for this case, only that the check did not run into the time
            // limit, which `timeout` reports as 124.
            EXPECT_NE(check.code, 124) << check.out;
        }
        if (*c.playArgs) {
            Outcome play = Game(content, c.playArgs);
            // Refused or played without the broken part, but never aborted or stuck.
            EXPECT_TRUE(play.code == 0 || play.code == 1 || play.code == 2) << play.code << "\n" << play.out;
            // Wrapped in std::string to compare the text and not two pointers. A level that cannot
            // be loaded must give code 2 and an error result, while the headless runs may also
            // carry on and end with 0.
            if (std::string(c.playArgs) == "--level 2") {
                EXPECT_EQ(play.code, 2) << play.out;
                EXPECT_NE(play.out.find("result: error"), std::string::npos) << play.out;
            }
        }
        // Removed at once, so that only one full copy of the content is on disk at a time.
        fs::remove_all(content);
    }
}

// A solution file that cannot be read says why, where and what: the line and column of
// a syntax error, the number that overflows, what stands in the file's place.
TEST_F(BadContent, ASolutionThatCannotBeUsedSaysWhy) {
    // The shipped content is used in place and unspoiled, so the solution file is the only thing
    // that can be refused.
    fs::path content = QUEN_SOURCE_CONTENT_DIR;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* expected;
    } cases[] = {
        {"syntax error",
         [](const fs::path& f) {
             // The third line is ` "steps": [}`: one space, the quoted name in columns 2 to 8, the
             // colon in 9, a space, the bracket in 11 and the stray brace in column 12.
             std::ofstream(f) << "{\"type\": \"LevelSolution\",\n \"idLevel\": 2,\n \"steps\": [}\n";
         },
         "line 3, column 12"},
        {"overflow",
         [](const fs::path& f) {
             std::ofstream(f) << R"({"type": "LevelSolution", "idLevel": 2, "energy": 1e999})";
         },
         "number overflow"},
        {"named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "is a named pipe, not a file"},
        {"folder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first letter of the case name goes into the file name, giving solution_s, _o,
        // _n and _f. A new case needs a letter of its own, or mkfifo and create_directory would
        // meet a file left by an earlier case.
        fs::path file = root / (std::string("solution_") + c.name[0] + ".json");
        c.make(file);
        Outcome r = Game(content, "--level 2 --solution " + Quoted(file.string()));
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find(file.string() + ": "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("result: error bad solution"), std::string::npos) << r.out;
    }
}
