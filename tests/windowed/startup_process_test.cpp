// The game started as a player starts it, in an offscreen window on a fresh data
// folder, through a --script: the privacy window, OK, the menu, Play, the loading
// screen and the level's briefing, each checked in its screenshot by colours at
// places its layout puts them (1280x720, pixels from the top left).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rendering.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

struct Spot {
    const char* what;
    int x, y;     // from the top left
    int r, g, b;  // the colour the layout gives it
};

// The colour at a point (top-left origin), within 45 of the expected channel sum.
::testing::AssertionResult Shows(const PixelImage& img, const Spot& s) {
    Color c = PatchAt(img, {static_cast<float>(s.x), static_cast<float>(img.height - 1 - s.y)});
    const int r = static_cast<int>(c.r * 255), g = static_cast<int>(c.g * 255),
              b = static_cast<int>(c.b * 255);
    if (std::abs(r - s.r) + std::abs(g - s.g) + std::abs(b - s.b) < 45) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << s.what << " at " << s.x << "," << s.y << " is " << r << "," << g
                                         << "," << b << ", not " << s.r << "," << s.g << "," << s.b;
}

TEST(StartupProcess, TheGateTheMenuTheLoadingScreenAndTheBriefing) {
    const std::string dir = TempDir("startup_process");
    const std::string script = dir + "/script.txt";
    std::ofstream(script) << "35 shot " << dir << "/gate.png\n"
                          << "40 click Policy/PolicyView/WindowLandscape/okButton\n"
                          << "55 key Escape\n"  // the first start's comics
                          << "80 shot " << dir << "/menu.png\n"
                          << "85 click ScreenMenu/startGameButton\n"
                          << "92 shot " << dir << "/loading.png\n"
                          << "400 shot " << dir << "/briefing.png\n";
    Outcome run = test_support::Run("env -u DISPLAY -u WAYLAND_DISPLAY " + GameBinary() +
                                    " --offscreen --lang en --data-dir " + dir + "/data --script " + script);
    if (run.out.find("offscreen rendering is not available") != std::string::npos)
        GTEST_SKIP() << "no offscreen rendering here";
    ASSERT_EQ(run.code, 0) << run.out;
    const Spot background{"the background", 100, 100, 28, 43, 66};
    const struct {
        const char* shot;
        std::vector<Spot> spots;
    } shots[] = {
        {"gate",
         {background, {"the OK button", 560, 488, 47, 158, 91}, {"the window", 330, 300, 27, 34, 49}}},
        {"menu",
         {{"Play", 540, 395, 47, 158, 91},
          {"Levels", 540, 488, 59, 120, 216},
          {"the background", 300, 300, 28, 43, 66}}},
        {"loading",
         {background, {"the empty bar", 800, 406, 71, 83, 102}, {"no Play", 540, 395, 28, 43, 66}}},
        {"briefing", {{"Let's go", 560, 537, 47, 158, 91}, {"the briefing", 400, 480, 27, 34, 49}}},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.shot);
        PixelImage img;
        ASSERT_TRUE(Png::Read(dir + "/" + s.shot + ".png", img)) << run.out;
        EXPECT_EQ(img.width, 1280);
        for (const Spot& spot : s.spots)
            EXPECT_TRUE(Shows(img, spot));
    }
}

}  // namespace
