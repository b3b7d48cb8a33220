// The user interface over the scene: sprites with tint and fills, nine slices,
// group opacity, clipping and the draw order, plain sprites in one draw call.
#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

class UiRender : public Offscreen {
protected:
    void SetUp() override { Open(400, 300); }
    // Black where nothing is drawn.
    GameObject* Canvas() {
        // The backdrop covers the whole 400 x 300 window, so unlit samples have a known colour. It
        // is an image like the others and counts as a quad in the statistics.
        GameObject* c = AddCanvas();
        AddImage(c, "Backdrop", 0, 0, 400, 300, Color::black());
        return c;
    }
};

bool Near(Color a, Color b, float tol = 0.06f) {
    // Alpha is left out. The default tolerance of 0.06 is about 15 of 255 levels in each channel.
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}
::testing::AssertionResult Is(Color got, Color want) {
    if (Near(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") instead of ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

TEST_F(UiRender, LaterSiblingsDrawOverEarlierOnesInOneCall) {
    GameObject* c = Canvas();
    AddImage(c, "Red", 20, 20, 100, 100, {1, 0, 0, 1});
    // Red spans 20 to 120 and blue 70 to 170 on both axes, so (40, 40) is red alone, (90, 90) lies
    // in both and (300, 250) in neither.
    AddImage(c, "Blue", 70, 70, 100, 100, {0, 0, 1, 1});
    PixelImage img = Shot();
    EXPECT_TRUE(Is(PixelAt(img, 40, 40), {1, 0, 0, 1}));
    EXPECT_TRUE(Is(PixelAt(img, 90, 90), {0, 0, 1, 1}));  // the overlap: blue is later
    EXPECT_TRUE(Is(PixelAt(img, 300, 250), {0, 0, 0, 1}));
    EXPECT_EQ(stats().uiDrawCalls, 1);
    // Red, blue and the backdrop. All three are plain, which is what lets them share the single
    // draw call.
    EXPECT_EQ(stats().uiQuads, 3);
}

TEST_F(UiRender, AHigherSortingOrderCanvasDrawsOnTop) {
    GameObject* low = Canvas();
    GameObject* high = AddCanvas();
    // The qualifier is needed because the fixture's Canvas() hides the engine's class of that name
    // inside the tests.
    high->GetComponent<engine::Canvas>()->sortingOrder = 5;
    low->GetComponent<engine::Canvas>()->sortingOrder = 0;
    // The green image is created before the red one, and the lower canvas also holds the
    // full-window backdrop. If that canvas were drawn last, either would cover the green.
    AddImage(high, "Top", 50, 50, 50, 50, {0, 1, 0, 1});
    AddImage(low, "Under", 50, 50, 50, 50, {1, 0, 0, 1});
    PixelImage img = Shot();
    EXPECT_TRUE(Is(PixelAt(img, 75, 75), {0, 1, 0, 1}));
}

TEST_F(UiRender, CanvasGroupOpacityBlendsTheSubtree) {
    GameObject* c = Canvas();
    GameObject* group = AddWidget(c, "Group", 0, 0, 400, 300);
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(group, "White", 100, 100, 100, 100, Color::white());
    PixelImage img = Shot();
    // White at half opacity over black comes to 0.5 when the stored values are blended directly;
    // blending in linear light would give about 0.74 and fail.
    EXPECT_TRUE(Is(PixelAt(img, 150, 150), {0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(UiRender, FillsCutTheImage) {
    GameObject* c = Canvas();
    struct Row {
        const char* name;
        Image::FillMethod method;
        int origin;
        float amount;
        Vector2 filled, empty;  // fractions of the image
    };
    // The origin's meaning depends on the method: 0 is the left, 1 the right for horizontal fills;
    // 0 is the bottom for vertical ones; for radial ones 0 is the bottom and 2 the top. A
    // clockwise quarter from the top covers the upper right, so (0.75, 0.75) is filled and (0.25,
    // 0.75) is not. A clockwise half from the bottom covers the left side.
    const Row rows[] = {
        {"horizontal from the left", Image::FillMethod::Horizontal, 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"horizontal from the right", Image::FillMethod::Horizontal, 1, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {"vertical from the bottom", Image::FillMethod::Vertical, 0, 0.3f, {0.5f, 0.1f}, {0.5f, 0.6f}},
        {"radial from the top, clockwise",
         Image::FillMethod::Radial360,
         2,
         0.25f,
         {0.75f, 0.75f},
         {0.25f, 0.75f}},
        {"radial from the bottom, clockwise",
         Image::FillMethod::Radial360,
         0,
         0.5f,
         {0.25f, 0.5f},
         {0.75f, 0.5f}},
    };
    // One image serves every row, so each turn must set all the fill fields, or a value from the
    // row before would leak into the next.
    Image* img = AddImage(c, "Fill", 100, 50, 200, 200, {1, 1, 0, 1});
    img->type = Image::Type::Filled;
    for (const Row& row : rows) {
        img->fillMethod = row.method;
        img->fillOrigin = row.origin;
        img->fillClockwise = true;
        img->SetFillAmount(row.amount);
        PixelImage shot = Shot();
        auto at = [&](Vector2 f) {
            // Maps a fraction to the image's place in the window: (0.25, 0.5) becomes pixel (150,
            // 150).
            return PixelAt(shot, static_cast<int>(100 + f.x * 200), static_cast<int>(50 + f.y * 200));
        };
        EXPECT_TRUE(Is(at(row.filled), {1, 1, 0, 1})) << row.name;
        EXPECT_TRUE(Is(at(row.empty), {0, 0, 0, 1})) << row.name;
    }
}

TEST_F(UiRender, SpritesAreTintedAndPanelsKeepTheirCornersWhenStretched) {
    GameObject* c = Canvas();
    AddImage(c, "Play", 20, 20, 100, 100, {1, 0.8f, 0, 1}, "icon_play");
    AddImage(c, "Panel", 150, 150, 240, 100, Color::white(), "panel");
    PixelImage img = Shot();
    // The tint multiplies the sprite's own colour, so a white part of the icon shows exactly the
    // tint.
    EXPECT_TRUE(Is(PixelAt(img, 60, 70), {1, 0.8f, 0, 1}));  // inside the triangle
    EXPECT_TRUE(Is(PixelAt(img, 25, 115), {0, 0, 0, 1}));    // the icon's empty corner
    // Nine slices: the rounded corners keep their size, so the bottom edge is
    // solid a short way in; a stretched picture would round it far wider.
    EXPECT_TRUE(Is(PixelAt(img, 150 + 30, 150 + 3), {1, 1, 1, 1}));
    // The panel's outermost corner pixel is cut away by the rounding, which shows that the sprite
    // was used and not a plain rectangle.
    EXPECT_TRUE(Is(PixelAt(img, 150, 150), {0, 0, 0, 1}));
    EXPECT_TRUE(Is(PixelAt(img, 270, 200), {1, 1, 1, 1}));
}

TEST_F(UiRender, EveryBuiltInSpriteHasInkAndAnUnknownOneDrawsPlain) {
    GameObject* c = Canvas();
    Image* img = AddImage(c, "Sprite", 100, 50, 200, 200, Color::white());
    for (const std::string& name : sdl::SpriteAtlas::BuiltInNames()) {
        img->sprite = name;
        PixelImage shot = Shot();
        // The backdrop is black, so all brightness in the picture comes from the sprite.
        EXPECT_GT(Brightness(shot), 0.02f) << name;
    }
    // The capture has to start before the unknown name is first drawn, or its warning would be
    // missed.
    LogCapture log;
    img->sprite = "no_such_sprite";
    PixelImage shot = Shot();
    // A second picture with the same bad name: the count of exactly 1 below shows that the warning
    // is not repeated with every frame.
    Shot();
    // Ten pixels in from the image's corner, where a fallback with rounded or empty corners could
    // show black.
    EXPECT_TRUE(Is(PixelAt(shot, 110, 60), {1, 1, 1, 1}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "no_such_sprite"), 1);
}

TEST_F(UiRender, AMaskClipsItsChildren) {
    GameObject* c = Canvas();
    GameObject* mask = AddWidget(c, "Mask", 100, 100, 100, 100);
    mask->AddComponent<RectMask2D>();
    // Placed relative to the mask, the image spans 0 to 300 across the window while the mask spans
    // 100 to 200. The samples at 50 and 250 are therefore inside the image and outside the mask.
    AddImage(mask, "Wide", -100, 0, 300, 100, {0, 1, 0, 1});
    PixelImage img = Shot();
    EXPECT_TRUE(Is(PixelAt(img, 150, 150), {0, 1, 0, 1}));
    EXPECT_TRUE(Is(PixelAt(img, 50, 150), {0, 0, 0, 1}));
    EXPECT_TRUE(Is(PixelAt(img, 250, 150), {0, 0, 0, 1}));
}

// Upright quads are cut to a mask before drawing, their picture with them; a
// turned one is cut per pixel. Either way, what shows inside the mask must be the
// very pixels the unmasked widgets draw there, and nothing may show outside it.
TEST_F(UiRender, AMaskCutsSpritesTextAndTurnedImagesWithoutMovingWhatShows) {
    auto build = [&](bool masked) {
        GameObject* c = Canvas();
        // The holder covers x 150 to 350 and y 60 to 240, and its children are placed to cross
        // that border: the icon spans x 90 to 210, the panel 270 to 410, and the label runs past
        // the left, right and bottom sides.
        GameObject* holder = AddWidget(c, "Holder", 150, 60, 200, 180);
        if (masked) holder->AddComponent<RectMask2D>();
        AddImage(holder, "Play", -60, 10, 120, 120, {1, 0.8f, 0, 1}, "icon_play");
        AddImage(holder, "Panel", 120, 100, 140, 60, {0.3f, 0.6f, 1, 1}, "panel");
        GameObject* turned = &AddImage(holder, "Turned", -30, 130, 90, 40, {1, 0, 1, 1})->gameObject();
        // The 30 degree turn is what sends this image through the per-pixel cut; upright, it would
        // only repeat the case of the other two.
        turned->transform().SetLocalRotation(Quaternion::Euler({0, 0, 30}));
        GameObject* label = AddWidget(holder, "Label", -80, -40, 300, 50);
        auto* text = label->AddComponent<Text>();
        text->text = "Wide label";
        text->fontSize = 36;
        text->color = Color::white();
        return c;
    };
    GameObject* plain = build(false);
    const PixelImage whole = Shot();
    // The unmasked tree must be gone at once: if it were still drawn in the second picture, its
    // widgets would show outside the mask.
    DestroyImmediate(plain);
    build(true);
    const PixelImage cut = Shot();
    int inside = 0, lit = 0, wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            // Half-open ranges, matching pixels whose left or lower edge lies on the holder's
            // border.
            const bool in = x >= 150 && x < 350 && y >= 60 && y < 240;
            // The mask's own edge may round either way.
            const bool edge = (x >= 149 && x <= 150) || (x >= 349 && x <= 350) || (y >= 59 && y <= 60) ||
                              (y >= 239 && y <= 240);
            if (edge) continue;
            const Color got = PixelAt(cut, x, y);
            // Inside the mask the unmasked picture is the reference; outside, only the black
            // backdrop may remain. The tolerance of 0.02, about 5 levels, is tight enough to catch
            // a sprite or a glyph that has shifted.
            const Color want = in ? PixelAt(whole, x, y) : Color::black();
            if (!Near(got, want, 0.02f)) ++wrong;
            if (in) {
                ++inside;
                if (PixelAt(whole, x, y).r + PixelAt(whole, x, y).g + PixelAt(whole, x, y).b > 0.3f) ++lit;
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the unmasked picture (or show outside the mask)";
    // Without the edge band the inside is 198 x 178 = 35244 pixels, so more than 3524 must be lit.
    // Two all-black pictures would otherwise agree perfectly.
    EXPECT_GT(lit, inside / 10)
        << "the widgets must show inside the mask for the comparison to mean anything";
}

TEST_F(UiRender, TheInterfaceDrawsOverTheScene) {
    AddCamera({0, 3, -6}, {0, 0, 0});
    AddMesh("Box", PrimitiveMesh::Box, {0, 0.5f, 0}, {2, 2, 2}, {1, 0, 0, 1});
    // A bare canvas, without the black backdrop, so that the scene stays visible around the button
    // and the button itself is what has to cover it.
    GameObject* c = AddCanvas();
    AddImage(c, "Button", 150, 100, 100, 100, {0, 0, 1, 1});
    PixelImage img = Shot();
    EXPECT_TRUE(Is(PixelAt(img, 200, 150), {0, 0, 1, 1}));
}

}  // namespace
