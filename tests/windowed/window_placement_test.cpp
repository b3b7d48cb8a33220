// The window opens as it was left: its size, its place on the desktop and full
// screen come back at the next start (stored preferences); the command line
// overrides them, and a place on no display now is not used.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/accepted_policy.h"
#include "windowed/support.h"

using namespace windowed_test;

namespace {

// What one start of the game reported. The zeros and ok == false stand when no report could be
// read.
struct Placement {
    int width = 0, height = 0, x = 0, y = 0;
    bool fullscreen = false;
    bool ok = false;
};

// One start of the game in the X server; the placement it reported when it closed.
Placement Start(const std::string& data, const std::string& args) {
    // Starts that share a data directory share the stored preferences, which is how one start
    // affects the next.
    Outcome r =
        test_support::Run("QUEN_REPORT=1 " + GameBinary() + " --frames 4 --data-dir " + data + " " + args);
    Placement p;
    // The line break in front makes the match begin at the start of a line, not in the middle of
    // other output.
    size_t at = r.out.find("\nwindow: ");
    if (at == std::string::npos) {
        // Records the failure without leaving the test, so callers check ok before they trust the
        // numbers.
        ADD_FAILURE() << r.out;
        return p;
    }
    char rest[64] = {0};
    // Four numbers are enough. The rest of the line is a fifth field that may be missing, as after
    // "window: 900x600 at 40,30"; its limit of 63 leaves room for the terminator.
    p.ok = std::sscanf(r.out.c_str() + at, "\nwindow: %dx%d at %d,%d%63[^\n]", &p.width, &p.height, &p.x,
                       &p.y, rest) >= 4;
    p.fullscreen = std::string(rest).find("full screen") != std::string::npos;
    return p;
}

void StorePlacement(const std::string& data, const std::string& prefsJson) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // policy is accepted in the same directory.
    std::ofstream(data + "/prefs.json") << prefsJson;
    test_support::AcceptPrivacyPolicy(data);
}

// Each test gets its own X server and data directory, so no preferences pass from one test to
// another.
class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.ok()) GTEST_SKIP() << x.reason();
        data = TempDir("placement");
    }
    XServer x;
    std::string data;
};

TEST_F(WindowPlacement, TheSizeComesBackAndTheCommandLineOverridesIt) {
    Placement first = Start(data, "--window 900x600");
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.width, 900);
    EXPECT_EQ(first.height, 600);
    Placement second = Start(data, "");
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.width, 900);
    EXPECT_EQ(second.height, 600);
    // No position was asked for, so the second start is compared with wherever the first one ended
    // up.
    EXPECT_EQ(second.x, first.x);
    EXPECT_EQ(second.y, first.y);
    // Needs no check of ok: a start without a report gives 0x0 and fails the comparison.
    Placement given = Start(data, "--window 640x480");
    EXPECT_EQ(given.width, 640);
    EXPECT_EQ(given.height, 480);
}

TEST_F(WindowPlacement, ThePlaceComesBackWhenItIsOnADisplay) {
    struct Case {
        const char* name;
        int x, y;
        bool kept;
    };
    const Case cases[] = {
        {"on the screen", 40, 30, true},
        {"far to the right", 100000, 30, false},
        {"far above", 40, -50000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because the start before may have stored its own placement.
        StorePlacement(
            data, R"({"WindowWidth":{"type":"int","value":700},"WindowHeight":{"type":"int","value":500},)"
                  R"("WindowX":{"type":"int","value":)" +
                      std::to_string(c.x) + R"(},"WindowY":{"type":"int","value":)" + std::to_string(c.y) +
                      "}}");
        Placement p = Start(data, "");
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.width, 700);
        EXPECT_EQ(p.height, 500);
        if (c.kept) {
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
        } else {
            // Centred on the 1280x720 screen instead.
            EXPECT_EQ(p.x, (1280 - 700) / 2);
            // The place is dropped as a whole: "far above" has a usable x of 40, yet the window is
            // expected at (290, 110).
            EXPECT_EQ(p.y, (720 - 500) / 2);
        }
    }
}

TEST_F(WindowPlacement, FullScreenComesBackAndLeavesTheWindowedSizeAlone) {
    ASSERT_TRUE(Start(data, "--window 800x500").ok);
    Placement full = Start(data, "--fullscreen");
    ASSERT_TRUE(full.ok);
    EXPECT_TRUE(full.fullscreen);
    Placement again = Start(data, "");
    EXPECT_TRUE(again.fullscreen) << "full screen is remembered";
    // The preferences still hold the size the window had out of full screen.
    std::ifstream in(data + "/prefs.json");
    // The extra parentheses keep this from being read as the declaration of a function.
    std::string prefs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compares the text as stored, so a change in the spacing or member order of the JSON breaks
    // this check too.
    EXPECT_NE(prefs.find(R"("WindowWidth":{"type":"int","value":800})"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find(R"("WindowFullscreen":{"type":"int","value":1})"), std::string::npos) << prefs;
}

TEST_F(WindowPlacement, OffscreenRunsNeitherUseNorKeepIt) {
    StorePlacement(data,
                   R"({"WindowWidth":{"type":"int","value":700},"WindowHeight":{"type":"int","value":500}})");
    // Without the two display variables the run cannot lean on the test's X server.
    Outcome r = test_support::Run("env -u DISPLAY -u WAYLAND_DISPLAY " + GameBinary() +
                                  " --offscreen --frames 2 --data-dir " + data + " --screenshot " + data +
                                  "/shot.png");
    // The picture keeps 1280x720 although 700x500 is stored.
    EXPECT_NE(r.out.find("(1280x720"), std::string::npos) << r.out;
    std::ifstream in(data + "/prefs.json");
    std::string prefs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stored preferences had no such entry, so finding one would mean that the run saved its
    // placement.
    EXPECT_EQ(prefs.find("WindowFullscreen"), std::string::npos) << prefs;
}

}  // namespace
