// Buttons, sliders, canvas groups and the draw list.
#include "platform/content.h"
#include "platform/rendering.h"
#include "tests/ui/ui_fixture.h"

using namespace uitest;

// AddListener returns a handle that names one listener. Removing the first by its handle leaves
// the second in place, and a stale or unknown handle changes nothing.
TEST_F(UiFixture, ButtonListenersAreAddedAndRemovedByHandle) {
    Button* b = MakeButton("B", {500, 500}, {100, 100}, nullptr);
    std::vector<std::string> calls;
    int first = b->onClick.AddListener([&] { calls.push_back("first"); });
    b->onClick.AddListener([&] { calls.push_back("second"); });
    b->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    b->onClick.RemoveListener(first);
    b->onClick.RemoveListener(first);  // twice: nothing
    b->onClick.RemoveListener(12345);  // never added: nothing
    calls.clear();
    b->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    b->onClick.RemoveAllListeners();
    EXPECT_EQ(b->onClick.listenerCount(), 0u);
    calls.clear();
    b->Press();
    EXPECT_TRUE(calls.empty());
}

TEST_F(UiFixture, ListenerRemovedWhileClickingIsNotCalled) {
    Button* b = MakeButton("B", {500, 500}, {100, 100}, nullptr);
    int second = 0, secondHandle = 0;
    // The handle is captured by reference because it is not known until the second AddListener
    // returns; the lambda reads it during Press. Removal must therefore take effect inside the
    // call that is already running through the listeners.
    b->onClick.AddListener([&] { b->onClick.RemoveListener(secondHandle); });
    secondHandle = b->onClick.AddListener([&] { ++second; });
    b->Press();
    EXPECT_EQ(second, 0);
}

// Press itself checks both conditions, so a press made from code is refused just as well.
TEST_F(UiFixture, NotInteractableButtonDoesNotPress) {
    int clicks = 0;
    Button* b = MakeButton("B", {500, 500}, {100, 100}, &clicks);
    b->interactable = false;
    b->Press();
    EXPECT_EQ(clicks, 0);
    // Made interactable again first, so the second refusal can come from the inactive object
    // alone.
    b->interactable = true;
    b->gameObject().SetActive(false);
    b->Press();
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiFixture, SliderClampsAndNotifiesOnChangeOnly) {
    RectTransform* rt = MakeBox("S", {500, 500}, {400, 40});
    // The fill has no width and both its x anchors at 0, so a visible width can come from nothing
    // but the slider moving its anchors.
    RectTransform* fill = MakeRect("Fill", rt, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* handle = MakeRect("Handle", rt, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0});
    Slider* s = rt->gameObject().AddComponent<Slider>();
    s->fillRect = Ref<RectTransform>(fill);
    s->handleRect = Ref<RectTransform>(handle);
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(0.5f);
    s->SetValue(0.5f);
    s->SetValue(7);
    s->SetValue(-1);
    // Four calls give three reports: the repeated 0.5 is no change, 7 is clamped to 1 and -1 to 0.
    // The comparison is made with the clamped value.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.0f}));
    s->SetValueWithoutNotify(0.75f);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    // The track starts at x 300 and is 400 wide, so 0.75 gives a fill of 300. The handle is
    // centred on 300 + 300 = 600 and is 20 wide, which puts its left edge at 590.
    ExpectRectNear(fill->GetWorldRect(), {300, 480, 300, 40});
    ExpectRectNear(handle->GetWorldRect(), {590, 480, 20, 40});
    // A filled image shows the value by its fill instead.
    fill->gameObject().AddComponent<Image>()->type = Image::Type::Filled;
    // The new image type is picked up by this SetValue. The fill rectangle goes back to the full
    // 400 of the track while the amount carries the 0.25; shrinking both would apply the value
    // twice.
    s->SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill->GetComponent<Image>()->fillAmount(), 0.25f);
    ExpectRectNear(fill->GetWorldRect(), {300, 480, 400, 40});
}

TEST_F(UiFixture, ImageFillAmountIsClamped) {
    Image* img = MakeBox("I", {0, 0}, {10, 10})->gameObject().AddComponent<Image>();
    img->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    img->SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0);
}

namespace {

// Keeps the order of the draw list, back to front, and leaves out text items, which have no sprite
// to compare.
std::vector<std::string> Sprites(const std::vector<UiDrawItem>& items) {
    std::vector<std::string> out;
    for (const UiDrawItem& i : items)
        if (i.kind == UiDrawItem::Kind::Quad) out.push_back(i.sprite);
    return out;
}

// The sprite name serves as a label by which a test finds the image again in the draw list.
Image* MakeImage(UiFixture*, RectTransform* rt, const std::string& sprite) {
    Image* img = rt->gameObject().AddComponent<Image>();
    img->sprite = sprite;
    return img;
}

}  // namespace

TEST_F(UiFixture, DrawListFollowsCanvasAndSiblingOrder) {
    UiSystem& ui = engine.System<UiSystem>();
    RectTransform* back = MakeBox("Back", {500, 500}, {300, 300});
    MakeImage(this, back, "back");
    MakeImage(this, MakeBox("Child", {50, 50}, {10, 10}, back), "child");
    MakeImage(this, MakeBox("Front", {500, 500}, {100, 100}), "front");
    Canvas* over = MakeCanvas("Over", 10);
    MakeImage(this, MakeBox("Popup", {500, 500}, {50, 50}, over->rectTransform()), "popup");
    // Within a canvas a parent comes before its children and a whole subtree before the next
    // sibling. Canvases follow by rising sortingOrder, so the one with 10 is drawn over the one
    // with 0.
    EXPECT_EQ(Sprites(ui.BuildDrawList()), (std::vector<std::string>{"back", "child", "front", "popup"}));
    back->SetAsLastSibling();
    // Moving a parent among its siblings takes its child along, and the other canvas is not
    // affected.
    EXPECT_EQ(Sprites(ui.BuildDrawList()), (std::vector<std::string>{"front", "back", "child", "popup"}));
    over->sortingOrder = -1;
    // The order is read again at this build, so a changed sortingOrder needs no other call; -1
    // sorts below the fixture's canvas at 0.
    EXPECT_EQ(Sprites(ui.BuildDrawList()), (std::vector<std::string>{"popup", "front", "back", "child"}));
    back->gameObject().SetActive(false);
    // The child goes too, although its own object was not switched off.
    EXPECT_EQ(Sprites(ui.BuildDrawList()), (std::vector<std::string>{"popup", "front"}));
}

TEST_F(UiFixture, GroupOpacityMultipliesDownTheTree) {
    UiSystem& ui = engine.System<UiSystem>();
    RectTransform* outer = MakeBox("Outer", {500, 500}, {300, 300});
    outer->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = MakeBox("Inner", {100, 100}, {50, 50}, outer);
    inner->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* img = MakeImage(this, inner, "x");
    img->color = Color(1, 0, 0, 0.8f);
    const auto& items = ui.BuildDrawList();
    ASSERT_EQ(items.size(), 1u);
    // The image's own alpha is multiplied by both groups: 0.8 x 0.5 x 0.5 = 0.2. GroupAlpha leaves
    // the image's colour out and gives 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(items[0].color.a, 0.2f, 1e-5f);
    EXPECT_NEAR(img->GroupAlpha(), 0.25f, 1e-6f);
    // Invisible things are not drawn.
    outer->GetComponent<CanvasGroup>()->alpha = 0;
    // A zero on the outer group is enough, since the product is zero whatever the inner group
    // holds.
    EXPECT_TRUE(ui.BuildDrawList().empty());
}

TEST_F(UiFixture, FillsCutTheQuad) {
    UiSystem& ui = engine.System<UiSystem>();
    Image* img = MakeImage(this, MakeBox("Fill", {150, 150}, {100, 100}), "bar");
    img->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        Rect quad;
        Vector4 uv;
    };
    // The box covers 100 to 200 on both axes and a quarter of it is filled. Origin 0 keeps the low
    // end; origin 1 keeps the high end, so the quad starts at 200 - 25 = 175 and its uv at 0.75.
    // The uv is cut together with the quad, or the whole sprite would be squeezed into the smaller
    // area.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, {100, 100, 25, 100}, {0, 0, 0.25f, 1}},
        {Image::FillMethod::Horizontal, 1, {175, 100, 25, 100}, {0.75f, 0, 1, 1}},
        {Image::FillMethod::Vertical, 0, {100, 100, 100, 25}, {0, 0, 1, 0.25f}},
        {Image::FillMethod::Vertical, 1, {100, 175, 100, 25}, {0, 0.75f, 1, 1}},
    };
    img->SetFillAmount(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        const auto& items = ui.BuildDrawList();
        ASSERT_EQ(items.size(), 1u);
        const UiDrawItem& q = items[0];
        EXPECT_FALSE(q.radialFill);
        // Corners 0 and 2 are opposite ones, low and high, so their difference is the width and
        // height.
        ExpectRectNear({q.corners[0].x, q.corners[0].y, q.corners[2].x - q.corners[0].x,
                        q.corners[2].y - q.corners[0].y},
                       c.quad);
        EXPECT_EQ(q.uv, c.uv);
    }
    // A radial fill is not a smaller rectangle, so the item hands the amount and the origin on for
    // the renderer to cut.
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillOrigin = 2;
    const auto& radial = ui.BuildDrawList();
    ASSERT_EQ(radial.size(), 1u);
    EXPECT_TRUE(radial[0].radialFill);
    EXPECT_FLOAT_EQ(radial[0].fillAmount, 0.25f);
    EXPECT_EQ(radial[0].fillOrigin, 2);
    // Nothing is left to show at zero, so the item is dropped instead of being listed with an
    // empty fill.
    img->SetFillAmount(0);
    EXPECT_TRUE(ui.BuildDrawList().empty());
}

TEST_F(UiFixture, MasksClipDrawingAndTextComesLaidOut) {
    UiSystem& ui = engine.System<UiSystem>();
    RectTransform* view = MakeBox("View", {500, 500}, {200, 200});
    view->gameObject().AddComponent<RectMask2D>();
    // Anchors from {0, 0} to {1, 1} with zero size stretch the label over the whole view, so its
    // text starts at the view's top left corner.
    RectTransform* labelRt = MakeRect("L", view, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* label = labelRt->gameObject().AddComponent<TextMeshProUGUI>();
    label->fontSize = 20;
    label->text = "ab <#ff0000>cd</color>";
    const auto& items = ui.BuildDrawList();
    // The colour tag splits the line into two runs, one item for each colour. The tags themselves
    // do not appear in the text, but the space before them stays with the first run.
    ASSERT_EQ(items.size(), 2u);
    for (const UiDrawItem& i : items) {
        EXPECT_EQ(i.kind, UiDrawItem::Kind::Text);
        EXPECT_TRUE(i.clipped);
        // The clip is the mask's rectangle, 500 - 100 = 400 on both axes, and not the box of the
        // text.
        ExpectRectNear(i.clip, {400, 400, 200, 200});
    }
    EXPECT_EQ(items[0].text, "ab ");
    EXPECT_EQ(items[1].text, "cd");
    EXPECT_EQ(items[1].color, Color::red());
    ExpectRectNear(items[1].box, {430, 575, 20, 25});
}

// InjectKey is a press and a release in one: both edges show in the same frame and the key does
// not count as held. InjectKeyDown and InjectKeyUp make a key that stays held across frames.
TEST(InputTest, KeysAreSeenForOneFrame) {
    Engine engine;
    Input::InjectKey(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));  // not before the next frame
    engine.Frame(0.016);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    engine.Frame(0.016);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    Input::InjectKeyDown(KeyCode::F);
    engine.Frame(0.016);
    // The first of these two frames carries the down edge; by the second the key is just held.
    engine.Frame(0.016);
    EXPECT_TRUE(Input::GetKey(KeyCode::F));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::F));
    Input::InjectKeyUp(KeyCode::F);
    engine.Frame(0.016);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::F));
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
}

TEST(InputTest, ScriptedDragIsSpreadOverFrames) {
    Engine engine;
    // Four steps take five frames: the press alone, then four moves, the last of which shares its
    // frame with the release.
    Input::InjectDrag({0, 0}, {100, 0}, 4);
    std::vector<std::vector<PointerEvent::Type>> perFrame;
    for (int i = 0; i < 6; ++i) {
        engine.Frame(0.016);
        std::vector<PointerEvent::Type> types;
        for (const PointerEvent& e : Input::pointerEvents())
            types.push_back(e.type);
        perFrame.push_back(types);
    }
    using T = PointerEvent::Type;
    EXPECT_EQ(perFrame[0], (std::vector<T>{T::Down}));
    EXPECT_EQ(perFrame[1], (std::vector<T>{T::Move}));
    EXPECT_EQ(perFrame[4], (std::vector<T>{T::Move, T::Up}));
    EXPECT_TRUE(perFrame[5].empty());
    // The position stays where the drag ended, after the pointer has been let go.
    EXPECT_EQ(Input::pointerPosition(0), (Vector2{100, 0}));
    EXPECT_FALSE(Input::IsPointerDown(0));
}

// "type" names the component in a content file, so the kind of image is "imageType":
// a copy of a filled image (and of a point light) keeps its kind and its component.
TEST_F(UiFixture, CopiesKeepTheKindOfImageAndLight) {
    Image* img = MakeBox("Fill", {100, 100}, {200, 20})->gameObject().AddComponent<Image>();
    img->type = Image::Type::Filled;
    // The fill method is set as well, to show that it travels with the kind.
    img->fillMethod = Image::FillMethod::Vertical;
    GameObject* copy = Content::Instantiate(img->gameObject());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetComponent<Image>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Image>()->type, Image::Type::Filled);
    EXPECT_EQ(copy->GetComponent<Image>()->fillMethod, Image::FillMethod::Vertical);

    GameObject* lamp = GameObject::Create("Lamp");
    lamp->AddComponent<Light>()->type = LightType::Point;
    GameObject* lampCopy = Content::Instantiate(*lamp);
    ASSERT_NE(lampCopy, nullptr);
    // The component is asserted before it is read, so a copy that lost its light fails the test
    // instead of crashing it.
    ASSERT_NE(lampCopy->GetComponent<Light>(), nullptr);
    EXPECT_EQ(lampCopy->GetComponent<Light>()->type, LightType::Point);
}
