// Without a display the game says so in one line and plays the headless demo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "windowed/support.h"

using namespace windowed_test;

namespace {

// A display number no X server listens on.
std::string UnusedDisplay() {
    // A socket or a lock file marks a number as taken, so both must be missing. If the whole range
    // is taken, the last number is returned regardless.
    for (int n = 90; n < 200; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
    return ":199";
}

TEST(NoDisplay, TheGameSaysSoInOneLineAndPlaysTheDemo) {
    std::string data = TempDir("nodisplay");
    struct Row {
        const char* name;
        std::string env;
        const char* says;
    };
    // Both rows remove WAYLAND_DISPLAY, or a Wayland session could supply a window. The first has
    // no display to try; the second names one that fails on opening, hence the different message.
    const Row rows[] = {
        {"no DISPLAY at all", "env -u DISPLAY -u WAYLAND_DISPLAY",
         "quenrith: no display found, running the headless demo"},
        {"a display nobody serves", "env -u WAYLAND_DISPLAY DISPLAY=" + UnusedDisplay(),
         "quenrith: no window ("},
    };
    for (const Row& row : rows) {
        Outcome r = windowed_test::Run(
            row.env + " " + GameBinary() + " --content " + ContentDir() + " --data-dir " + data, false);
        EXPECT_EQ(r.code, 0) << row.name << "\n" << r.out;
        // Without a line break find returns npos, and substr then takes the whole output.
        std::string first = r.out.substr(0, r.out.find('\n'));
        // rfind from position 0 matches at the very start or not at all, so this tests for a
        // prefix.
        EXPECT_EQ(first.rfind(row.says, 0), 0u) << row.name << "\n" << r.out;
        EXPECT_NE(first.find("running the headless demo"), std::string::npos) << row.name;
        // The exit code alone would not show that the level was played through, so the demo's
        // start and its result are looked for too.
        EXPECT_NE(r.out.find("demo: level 1"), std::string::npos) << row.name << "\n" << r.out;
        EXPECT_NE(r.out.find("result: win"), std::string::npos) << row.name << "\n" << r.out;
    }
    std::filesystem::remove_all(data);
}

TEST(NoDisplay, OffscreenNeedsNoDisplay) {
    std::string data = TempDir("offscreen");
    Outcome r =
        windowed_test::Run("env -u DISPLAY -u WAYLAND_DISPLAY " + GameBinary() + " --offscreen --frames 2 " +
                           "--data-dir " + data + " --screenshot " + data + "/menu.png");
    EXPECT_EQ(r.code, 0) << r.out;
    // Falling back to the demo could also exit with 0; the missing message and the picture on disk
    // show that the offscreen path was taken.
    EXPECT_EQ(r.out.find("headless demo"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(data + "/menu.png")) << r.out;
    std::filesystem::remove_all(data);
}

}  // namespace
