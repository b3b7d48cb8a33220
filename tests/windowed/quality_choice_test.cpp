// The quality level of a windowed game: a level opened straight from the command
// line applies the device's default level, and --quality fixes one by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "windowed/support.h"

using namespace windowed_test;

namespace {

// Runs the real game binary for 30 offscreen frames of a level and reads from its printed report
// which quality level was in force. Each run gets a data folder under its own name, removed
// afterwards. The test first accepts one of three levels as the default, then checks that each
// option fixes its own.
std::string LevelInForce(const std::string& extra, const std::string& name) {
    std::string dir = TempDir(name);
    Outcome run = Run("env -u DISPLAY -u WAYLAND_DISPLAY QUEN_REPORT=1 " + GameBinary() + " --content " +
                          std::string(QUEN_SOURCE_CONTENT_DIR) + " --data-dir " + dir +
                          " --offscreen --no-vsync --window 320x180 --play-level 2 --frames 30 " + extra,
                      false);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(run.code, 0) << run.out;
    const std::string marker = "frame times: ";
    size_t at = run.out.find(marker);
    if (at == std::string::npos) return "no report: " + run.out;
    size_t level = run.out.find(" at ", at);
    size_t end = run.out.find('\n', level);
    // With " at " found at 20 and the line ending at 27, the level is the three characters from 24
    // on.
    return level == std::string::npos ? run.out : run.out.substr(level + 4, end - level - 4);
}

TEST(QualityChoice, ALevelOpenedFromTheCommandLineHasAQualityLevelAndQualityFixesIt) {
    const std::string byDefault = LevelInForce("", "default");
    EXPECT_TRUE(byDefault == "Low" || byDefault == "Normal" || byDefault == "High") << byDefault;
    struct Row {
        const char* option;
        const char* level;
    };
    for (const Row& row : {Row{"low", "Low"}, Row{"normal", "Normal"}, Row{"high", "High"}})
        EXPECT_EQ(LevelInForce(std::string("--quality ") + row.option, row.option), row.level);
}

}  // namespace
