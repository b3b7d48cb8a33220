// Screens drawn for real: the shipped game played by the scenario driver in this
// process, rendered offscreen (EGL), and read back at the places where its
// widgets are laid out.
#include <gtest/gtest.h>

#include "game/level/quenrith.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/rendering.h"
#include "tests/driver/scenario.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

// Where a widget is drawn, in window pixels.
Rect RectOf(scenario::Driver& d, const std::string& path) {
    GameObject* go = d.Widget(path);
    return go ? static_cast<RectTransform*>(&go->transform())->GetWorldRect() : Rect();
}

struct Shape {
    int width, height;
};

class TopBarScreenshot : public ::testing::TestWithParam<Shape> {};

}  // namespace

TEST_P(TopBarScreenshot, TheBarsButtonsAndEnergyAreDrawnWhereTheyAreLaidOut) {
    const Shape shape = GetParam();
    std::string error;
    auto window = OpenOffscreen(shape.width, shape.height, error);
    if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
    scenario::Options o;
    o.width = shape.width;
    o.height = shape.height;
    scenario::Driver d(o);
    ASSERT_TRUE(d.OpenLevel(2));
    game::Quenrith::Instance()->ShowBriefing();
    d.Yield(2);
    PixelImage img;
    ASSERT_TRUE(window->CaptureFrame(img));

    // The round buttons in their colours, beside their white icons.
    struct Probe {
        const char* widget;
        Color colour;
        float iconY;  // where the icon has ink, as a share of the button's height above its centre
    } probes[] = {
        {"ScreenTopBar/openSettingButton", Color(0x3b / 255.0f, 0x78 / 255.0f, 0xd8 / 255.0f, 1), 0.12f},
        {"ScreenTopBar/skipLevelButton", Color(0xf2 / 255.0f, 0xa9 / 255.0f, 0x3b / 255.0f, 1), 0}};
    for (const Probe& p : probes) {
        Rect r = RectOf(d, p.widget);
        ASSERT_GT(r.width, 0) << p.widget;
        Vector2 beside{r.center().x + r.width * 0.38f, r.center().y};
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, beside), p.colour, &why)) << p.widget << ": " << why;
        Color icon = PatchAt(img, {r.center().x, r.center().y + r.height * p.iconY});
        EXPECT_GT(icon.r + icon.g + icon.b, 2.4f) << p.widget << " has a white icon at its centre";
    }
    // The energy panel is dark with its text in it.
    Rect energy = RectOf(d, "ScreenTopBar/EnergyPanel");
    Color panel = PatchAt(img, {energy.xMin() + energy.width * 0.3f, energy.yMax() - 6});
    EXPECT_LT(panel.r + panel.g + panel.b, 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TopBarScreenshot,
                         ::testing::Values(Shape{1280, 720}, Shape{720, 1280}, Shape{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
