// Rect transform layout: anchors, pivot, size delta, the canvas scaler, re-parenting.
#include <cmath>

#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

// Anchors and pivot are fractions, of the parent and of the rectangle itself. The size is the
// parent's size times the anchor span, plus the size field. The position field moves the pivot
// away from the anchor point, so the lower-left corner is that pivot point minus pivot times size.
struct RectValues {
    Vector2 anchorMin, anchorMax, pivot, pos, size;
};

struct LayoutCase {
    const char* name;
    // The panel covers x 960 to 1360 and y 540 to 740, so a nested 50x50 box in its upper-right
    // corner starts at (1310, 690).
    bool nested;  // under a 400x200 panel with pivot (0, 0) at (960, 540)
    RectValues values;
    // Given as lower-left corner, width and height, with y growing upwards.
    Rect expected;  // screen pixels
};

// Take off_centre_pivot: the pivot lands at (960 + 100, 540) = (1060, 540), and taking off 0.25 *
// 200 and 0.75 * 40 gives the corner (1010, 510). For bottom_bar, the width is 1920 - 100 = 1820,
// centred on x = 960, so it starts at 50.
const LayoutCase kLayoutCases[] = {
    {"centred", false, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}}, {910, 490, 100, 100}},
    {"lower_left", false, {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}}, {10, 20, 200, 50}},
    {"upper_right", false, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {300, 100}}, {1610, 970, 300, 100}},
    {"stretched_with_margins",
     false,
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}},
     {20, 10, 1880, 1060}},
    {"bottom_bar", false, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-100, 80}}, {50, 30, 1820, 80}},
    {"top_left_pivot", false, {{0, 1}, {0, 1}, {0, 1}, {15, -25}, {100, 40}}, {15, 1015, 100, 40}},
    {"off_centre_pivot",
     false,
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {100, 0}, {200, 40}},
     {1010, 510, 200, 40}},
    {"nested_upper_right", true, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}}, {1310, 690, 50, 50}},
    {"nested_stretch", true, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {960, 540, 400, 200}},
    {"nested_half_width", true, {{0, 0}, {0.5f, 1}, {0, 0}, {10, 0}, {0, -20}}, {970, 540, 200, 180}},
};

class LayoutTable : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

}  // namespace

TEST_P(LayoutTable, WorldRectangle) {
    const LayoutCase& c = GetParam();
    RectTransform* parent = nullptr;
    // Without a parent, MakeRect places the rectangle directly on the fixture's canvas, which
    // fills the 1920x1080 window.
    if (c.nested) parent = MakeRect("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {400, 200});
    const RectValues& s = c.values;
    RectTransform* rt = MakeRect("R", parent, s.anchorMin, s.anchorMax, s.pivot, s.pos, s.size);
    ExpectRectNear(rt->GetWorldRect(), c.expected);
    // The local rectangle is relative to the pivot.
    Rect local = rt->rect();
    // The expected pixel size can serve here because one unit is one pixel in this window. With
    // pivot (0.25, 0.75) and size 200x40, the local corner is (-50, -30).
    EXPECT_NEAR(local.x, -s.pivot.x * c.expected.width, 0.01f);
    EXPECT_NEAR(local.y, -s.pivot.y * c.expected.height, 0.01f);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct ScalerCase {
    const char* name;
    int w, h;
    // 0 follows the width ratio and 1 the height ratio. Values between blend the two
    // geometrically: for 1080x1920 the ratios are 0.5625 and 1.7778, and halfway gives the square
    // root of their product, 1.0, not their plain average of 1.17.
    float match;
    float scale;
    // The window size divided by the scale, in canvas units: 1080 / 1.7778 = 607.5 for the
    // portrait window that matches height.
    Vector2 canvasSize;
};

// Reference 1920x1080; a box at (100, 100) from the lower-left corner, 200x100 units.
const ScalerCase kScalerCases[] = {
    {"reference", 1920, 1080, 1, 1.0f, {1920, 1080}},
    {"smaller_landscape", 1280, 720, 1, 2.0f / 3.0f, {1920, 1080}},
    {"wide_landscape", 2560, 1080, 1, 1.0f, {2560, 1080}},
    {"portrait_matching_height", 1080, 1920, 1, 1920.0f / 1080.0f, {607.5f, 1080}},
    {"portrait_matching_width", 1080, 1920, 0, 0.5625f, {1920, 3413.333f}},
    {"blend_half", 1080, 1920, 0.5f, 1.0f, {1080, 1920}},
};

class ScalerTable : public UiFixture, public ::testing::WithParamInterface<ScalerCase> {};

}  // namespace

TEST_P(ScalerTable, MapsTheReferenceResolutionToTheWindow) {
    const ScalerCase& c = GetParam();
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    RectTransform* box = MakeRect("Box", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
    RectTransform* full = MakeRect("Full", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Both rectangles exist before the window changes and no frame is run afterwards, so the
    // checks also show that the new size reaches existing widgets.
    UiScreen::SetSize(c.w, c.h);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(canvasRt->rect().width, c.canvasSize.x, 0.01f);
    EXPECT_NEAR(canvasRt->rect().height, c.canvasSize.y, 0.01f);
    ExpectRectNear(canvas->pixelRect(), {0, 0, float(c.w), float(c.h)});
    // Offset and size both scale. At 2/3 the box starts at (66.67, 66.67) and measures
    // 133.33x66.67 pixels.
    ExpectRectNear(box->GetWorldRect(), {100 * c.scale, 100 * c.scale, 200 * c.scale, 100 * c.scale}, 0.02f);
    ExpectRectNear(full->GetWorldRect(), {0, 0, float(c.w), float(c.h)}, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScalerTable, ::testing::ValuesIn(kScalerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, LocalAndWorldMovesFoldIntoTheAnchoredPosition) {
    RectTransform* rt = MakeRect("R", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    Vector3 lp = rt->localPosition();
    rt->SetLocalPosition(lp + Vector3{5, -3, 0});
    // The anchors are fixed at one point, so a local move of (5, -3) carries over one to one: 100
    // + 5 and 100 - 3.
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{105, 97}));
    rt->SetPosition({300, 400, 0});
    EXPECT_NEAR(rt->anchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 400, 1e-3f);
    // The world position is that of the pivot, here the centre, so the corner lies 25 units below
    // and to the left of (300, 400).
    ExpectRectNear(rt->GetWorldRect(), {275, 375, 50, 50});
    // A move of the parent carries the child along without touching its anchored values.
    RectTransform* child = MakeRect("C", rt, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    rt->SetAnchoredPosition({500, 500});
    EXPECT_EQ(child->anchoredPosition(), (Vector2{0, 0}));
    // The child hangs on the parent's lower-left corner, which is now at 500 - 25 = 475.
    ExpectRectNear(child->GetWorldRect(), {475, 475, 10, 10});
}

TEST_F(UiFixture, ReparentingKeepsTheWorldRectangle) {
    RectTransform* a = MakeRect("A", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 300});
    RectTransform* b = MakeRect("B", nullptr, {1, 1}, {1, 1}, {1, 1}, {-50, -50}, {600, 500});
    b->SetLocalScale({2, 2, 1});
    RectTransform* r = MakeRect("R", a, {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {-100, -100});
    Rect before = r->GetWorldRect();
    // A spans (100, 100) to (500, 400). Stretched with a delta of -100, R measures 300x200, and
    // its centre is A's centre moved 10 to the right, (310, 250).
    ExpectRectNear(before, {160, 150, 300, 200});
    r->SetParent(b, true);
    ExpectRectNear(r->GetWorldRect(), before);
    // The anchored values now describe the same rectangle against B (scale 2).
    EXPECT_NEAR(r->localScale().x, 0.5f, 1e-5f);
    // R keeps its 300 units of width, while its anchors now span B's 600, so the delta is the
    // difference, -300. The local scale of 0.5 cancels B's scale of 2, which leaves 300 pixels on
    // screen.
    EXPECT_NEAR(r->sizeDelta().x, 300 - 600, 1e-3f);
    // Without keeping world placement the anchored values stay as they were.
    Vector2 anchored = r->anchoredPosition(), delta = r->sizeDelta();
    // The kept values now mean another size: against A's width of 400, a delta of -300 gives 100
    // units.
    r->SetParent(a, false);
    EXPECT_EQ(r->anchoredPosition(), anchored);
    EXPECT_EQ(r->sizeDelta(), delta);
}

TEST_F(UiFixture, ResizingTheWindowLaysOutAgain) {
    RectTransform* bar = MakeRect("Bar", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120});
    RectTransform* icon = MakeRect("Icon", bar, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {80, 80});
    ExpectRectNear(icon->GetWorldRect(), {1820, 980, 80, 80});
    UiScreen::SetSize(2560, 1080);
    ExpectRectNear(bar->GetWorldRect(), {0, 960, 2560, 120});
    // The icon follows the bar's right edge, 2560 - 20 - 80 = 2460. Its height on screen stays the
    // same because the window is still 1080 high.
    ExpectRectNear(icon->GetWorldRect(), {2460, 980, 80, 80});
}

TEST_F(UiFixture, OffsetsAndSizeWithAnchors) {
    RectTransform* r = MakeRect("R", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    // The offsets are measured from the lower-left and upper-right anchors, so the size is 1920 -
    // 10 - 30 by 1080 - 20 - 40.
    ExpectRectNear(r->GetWorldRect(), {10, 20, 1880, 1020});
    EXPECT_EQ(r->offsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(r->offsetMax(), (Vector2{-30, -40}));
    // The height asked for is the final one. As the anchors span the full 1080, the size delta has
    // to become 100 - 1080 = -980.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100);
    EXPECT_NEAR(r->rect().height, 100, 1e-3f);
}

TEST_F(UiFixture, LayoutElementMinimumHeight) {
    RectTransform* zone = MakeRect("Zone", nullptr, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
    auto* le = zone->gameObject().AddComponent<LayoutElement>();
    EXPECT_NEAR(zone->rect().height, 0, 1e-4f);
    le->SetMinHeight(115);
    EXPECT_NEAR(zone->rect().height, 115, 1e-4f);
    ExpectRectNear(zone->GetWorldRect(), {0, 0, 1920, 115});
    // Dropping the minimum brings the height back to 0, so the minimum must act as a floor during
    // layout and not be written into the size delta.
    le->SetMinHeight(0);
    EXPECT_NEAR(zone->rect().height, 0, 1e-4f);
    // Minimums never shrink a larger rectangle.
    zone->SetSizeDelta({0, 200});
    le->SetMinHeight(50);
    EXPECT_NEAR(zone->rect().height, 200, 1e-4f);
}

TEST_F(UiFixture, RotatedRectangleContainsPoints) {
    RectTransform* r = MakeBox("R", {500, 500}, {200, 20});
    r->SetLocalEulerAngles({0, 0, 90});
    // Turned a quarter about its centre, the box covers x 490 to 510 and y 400 to 600. The second
    // point, (590, 500), would be inside if the rotation were ignored.
    EXPECT_TRUE(r->ContainsScreenPoint({500, 590}));
    EXPECT_FALSE(r->ContainsScreenPoint({590, 500}));
    ExpectRectNear(r->GetWorldRect(), {490, 400, 20, 200}, 0.05f);
}

TEST_F(UiFixture, ContentFieldsWrittenDirectlyAreLaidOutOnAwake) {
    // What the content loader does: a detached tree, fields by reflection, then attach.
    auto root = GameObject::CreateDetached("Loaded", std::make_unique<RectTransform>());
    // Taken before the root is moved away, since root is empty after the attach. The object itself
    // lives on in the tree, so this pointer stays good for the last check.
    auto* rt = static_cast<RectTransform*>(&root->transform());
    const TypeInfo& type = rt->GetTypeInfo();
    ReadContext ctx;
    std::vector<ContentProblem> problems;
    ctx.problems = &problems;
    type.FindField("anchorMin")->read(static_cast<Component*>(rt), Json::array({1, 0}), ctx);
    type.FindField("anchorMax")->read(static_cast<Component*>(rt), Json::array({1, 0}), ctx);
    type.FindField("pivot")->read(static_cast<Component*>(rt), Json::array({1, 0}), ctx);
    type.FindField("anchoredPosition")->read(static_cast<Component*>(rt), Json::array({-10, 10}), ctx);
    type.FindField("sizeDelta")->read(static_cast<Component*>(rt), Json::array({64, 32}), ctx);
    EXPECT_TRUE(problems.empty());
    GameObject::Attach(std::move(root), canvasRt);
    // The pivot and both anchors are at the lower-right corner, so the box ends 10 pixels from the
    // right edge and starts at x = 1846.
    ExpectRectNear(rt->GetWorldRect(), {1920 - 10 - 64, 10, 64, 32});
}
