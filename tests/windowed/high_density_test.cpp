// A display of twice the density: the same window has twice the drawable pixels
// each way. The canvas lays out on the drawable, so everything keeps its place and
// size on the screen, and text runs ask for glyphs of twice the pixel size, which
// the renderer rasterises at that size: strokes twice as thick and as tall.
#include <algorithm>

#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

struct Ink {
    int rows = 0;    // rows that have ink
    long solid = 0;  // fully inked pixels
    long edge = 0;   // partly inked ones
};

Ink InkIn(const PixelImage& img) {
    Ink ink;
    for (int y = 0; y < img.height; ++y) {
        bool any = false;
        for (int x = 0; x < img.width; ++x) {
            Color c = PixelAt(img, x, y);
            float b = std::max({c.r, c.g, c.b});
            if (b > 0.85f) {
                ++ink.solid;
                any = true;
            }
        }
        ink.rows += any;
    }
    return ink;
}

class HighDensity : public Offscreen {};

}  // namespace

TEST_F(HighDensity, TheCanvasAndItsTextAreLaidOutAndDrawnInDrawablePixels) {
    Open(640, 360);
    GameObject* canvas = AddCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1280, 720};
    AddImage(canvas, "Dark", 0, 0, 1280, 720, {0, 0, 0, 1});
    GameObject* go = AddWidget(canvas, "Label", 200, 300, 900, 200);
    auto* label = go->AddComponent<Text>();
    label->text = "IIII IIII";
    label->fontSize = 80;
    label->color = Color::white();

    PixelImage single = Shot();
    UiDrawItem textAt1;
    for (const UiDrawItem& i : engine->System<UiSystem>().drawList())
        if (i.kind == UiDrawItem::Kind::Text) textAt1 = i;
    window->Resize(1280, 720);  // the same window on a display of twice the density
    PixelImage twice = Shot();
    UiDrawItem textAt2;
    for (const UiDrawItem& i : engine->System<UiSystem>().drawList())
        if (i.kind == UiDrawItem::Kind::Text) textAt2 = i;

    ASSERT_EQ(twice.width, 1280);
    EXPECT_EQ(UiScreen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    // The same place and size on the screen, in twice the pixels.
    EXPECT_NEAR(textAt2.fontSize, 2 * textAt1.fontSize, 0.01f);
    EXPECT_NEAR(textAt2.box.xMin(), 2 * textAt1.box.xMin(), 0.5f);
    EXPECT_NEAR(textAt2.baseline, 2 * textAt1.baseline, 1.5f);  // baselines sit on whole pixels

    Ink a = InkIn(single), b = InkIn(twice);
    ASSERT_GT(a.rows, 10);
    EXPECT_NEAR(static_cast<float>(b.rows) / a.rows, 2.0f, 0.2f);
    const float solidPerRowA = static_cast<float>(a.solid) / a.rows,
                solidPerRowB = static_cast<float>(b.solid) / b.rows;
    EXPECT_NEAR(solidPerRowB / solidPerRowA, 2.0f, 0.4f);
}
