// The first frames of a level drawn by the game binary, offscreen through EGL and
// in a window under xvfb-run, checked at the points where the camera projects the
// car, the person and the road.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

constexpr int kFrames = 3;

struct Mode {
    const char* name;
    bool underXvfbRun;
};

void PrintTo(const Mode& m, std::ostream* os) {
    *os << m.name;
}

class LevelScreenshot : public ::testing::TestWithParam<Mode> {};

TEST_P(LevelScreenshot, ShowsTheCarThePersonAndTheRoadInTheirColours) {
    const Mode mode = GetParam();
    if (mode.underXvfbRun && !HasProgram("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is missing (setup.sh installs it)";
    std::string dir = TempDir(mode.name);
    std::string png = dir + "/first.png";
    std::string args = " --content " + ContentDir() + " --data-dir " + dir +
                       "/data --play-level 1 --frames " + std::to_string(kFrames) +
                       " --window 1280x720 --screenshot " + png;
    std::string cmd = mode.underXvfbRun
                          ? "xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp' " + GameBinary() + args
                          : "env -u DISPLAY -u WAYLAND_DISPLAY " + GameBinary() + args + " --offscreen";
    Outcome run = windowed_test::Run(cmd);
    ASSERT_EQ(run.code, 0) << run.out;
    ASSERT_NE(run.out.find("screenshot: " + png), std::string::npos) << run.out;
    PixelImage img;
    ASSERT_TRUE(Png::Read(png, img)) << png;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(DistinctColours(img), 200);

    // The same level in this process, without a renderer: the same camera maths.
    Engine engine;
    EnsureUiSystems();
    UiScreen::SetSize(1280, 720);
    ASSERT_TRUE(LoadStreet(kFrames));
    struct Probe {
        const char* what;
        Vector3 world;
        Color material;
    };
    const Probe probes[] = {
        {"car body", WorldOf("Car/Body", {0, 0.3f, 0.4f}), {0xd0 / 255.0f, 0x28 / 255.0f, 0x28 / 255.0f, 1}},
        {"person", WorldOf("Walker/Torso"), {0x2a / 255.0f, 0x5b / 255.0f, 0xd7 / 255.0f, 1}},
        {"road", {-16, 0, 2.5f}, {0x3a / 255.0f, 0x3b / 255.0f, 0x40 / 255.0f, 1}},
        {"pavement", {-8, 0.2f, -6.5f}, {0xb9 / 255.0f, 0xb3 / 255.0f, 0xa6 / 255.0f, 1}},
    };
    for (const Probe& p : probes) {
        Vector2 at = Projected(p.world);
        ASSERT_TRUE(at.x > 0 && at.x < 1280 && at.y > 0 && at.y < 720) << p.what << " is off screen";
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, at), p.material, &why))
            << p.what << " at " << at.x << "," << at.y << ": " << why;
    }
    // The road is not the car: the colours tell the objects apart.
    EXPECT_FALSE(LooksLike(PatchAt(img, Projected(probes[2].world)), probes[0].material));
    EXPECT_FALSE(LooksLike(PatchAt(img, Projected(probes[0].world)), probes[1].material));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Windowed, LevelScreenshot,
                         ::testing::Values(Mode{"offscreen", false}, Mode{"xvfb", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
