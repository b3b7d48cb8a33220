// Hit testing and the event system: topmost widget, groups, the 3D fall-through, drags.
#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

// A scene object that counts taps.
class TapCounter : public Component {
    ENGINE_COMPONENT(TapCounter, Component)
public:
    int taps = 0;
    Vector2 lastPosition;
    void OnPointerClick(const PointerEventData* data) override {
        ++taps;
        // The event data may be null, in which case the tap still counts and the last position
        // keeps its old value.
        if (data) lastPosition = data->position;
    }
};
ENGINE_REGISTER(TapCounter) {}

// Every test here starts with a tap counter on a scene object and a raycaster standing in for the
// 3D scene. Widgets are tried before the scene, so the counter shows whether a tap fell through
// the interface.
class EventsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        sceneObject = GameObject::Create("Car");
        counter = sceneObject->AddComponent<TapCounter>();
        // The scene "has" one object covering the left half of the window.
        engine.System<EventSystem>().SetSceneRaycaster([this](Vector2 p) -> Component* {
            ++sceneQueries;
            // The split is on x alone: a tap at x = 200 finds the counter, while one at x = 1200
            // gets null, which means that no scene object was hit.
            return p.x < 960 ? counter : nullptr;
        });
    }
    GameObject* sceneObject = nullptr;
    TapCounter* counter = nullptr;
    int sceneQueries = 0;
};

}  // namespace

TEST_F(EventsTest, TapGoesToTheTopmostWidget) {
    int lower = 0, upper = 0;
    MakeButton("Lower", {500, 500}, {200, 200}, &lower);
    MakeButton("Upper", {550, 500}, {200, 200}, &upper);  // later sibling: drawn above
    // Positions are centres, so Lower spans x 400 to 600 and Upper 450 to 650. At 520 they overlap
    // and just the top one may react; 420 lies left of Upper.
    Tap(520, 500);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);
    Tap(420, 500);  // only the lower one is there
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(counter->taps, 0);  // nothing reaches the scene under a widget
}

TEST_F(EventsTest, SiblingOrderAndCanvasOrderDecideWhatIsOnTop) {
    int a = 0, b = 0, c = 0;
    Button* ba = MakeButton("A", {500, 500}, {200, 200}, &a);
    MakeButton("B", {500, 500}, {200, 200}, &b);
    // B was made later and would win at this shared spot. Moving A to the end of the sibling list
    // puts it on top without changing either rectangle.
    ba->transform().SetAsLastSibling();
    Tap(500, 500);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    // A canvas with a higher sorting order covers this one, whenever it was made.
    Canvas* top = MakeCanvas("Popups", 5);
    MakeButton("C", {500, 500}, {50, 50}, &c, top->rectTransform());
    // Raising the fixture's canvas to 1 still leaves it under the popup canvas at 5, so C takes
    // the tap and A keeps the single click from before.
    canvas->sortingOrder = 1;
    Tap(500, 500);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(a, 1);
}

TEST_F(EventsTest, WhatLetsTapsThroughAndWhatBlocksThem) {
    struct Case {
        const char* name;
        // Runs after the cover has received its Image, so a case can fetch that component and
        // change it.
        std::function<void(RectTransform* cover)> setUp;
        bool reachesButton;
    };
    const Case cases[] = {
        {"opaque image blocks", [](RectTransform*) {}, false},
        {"raycastTarget off lets through",
         [](RectTransform* c) { c->GetComponent<Image>()->raycastTarget = false; }, true},
        {"group not blocking lets through",
         [](RectTransform* c) { c->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }, true},
        {"transparent group still blocks",
         [](RectTransform* c) { c->gameObject().AddComponent<CanvasGroup>()->alpha = 0; }, false},
        {"fully transparent image still blocks",
         [](RectTransform* c) { c->GetComponent<Image>()->color = Color::clear(); }, false},
        {"inactive cover lets through", [](RectTransform* c) { c->gameObject().SetActive(false); }, true},
        {"disabled image lets through",
         [](RectTransform* c) { c->GetComponent<Image>()->set_enabled(false); }, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        int clicks = 0;
        Button* b = MakeButton("Button", {500, 500}, {100, 100}, &clicks);
        // The cover is made after the button and is therefore drawn above it. It spans 350 to 650
        // on both axes, which hides the whole button at 450 to 550.
        RectTransform* cover = MakeBox("Cover", {500, 500}, {300, 300});
        cover->gameObject().AddComponent<Image>();
        tc.setUp(cover);
        Tap(500, 500);
        EXPECT_EQ(clicks, tc.reachesButton ? 1 : 0);
        // Both objects go at once, because a cover left over from one case would sit at the same
        // spot and block the tap of the next.
        DestroyImmediate(&b->gameObject());
        DestroyImmediate(&cover->gameObject());
    }
}

TEST_F(EventsTest, NotInteractableButtonsSwallowTaps) {
    int below = 0, clicks = 0;
    MakeButton("Below", {500, 500}, {300, 300}, &below);
    Button* b = MakeButton("Top", {500, 500}, {100, 100}, &clicks);
    // The button refuses the click but still counts as hit, so the larger button beneath it must
    // not get the tap instead.
    b->interactable = false;
    Tap(500, 500);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(below, 0);
    // A group that forbids interaction does the same for everything below it.
    b->interactable = true;
    // The button's own flag is back to true by now, so the refusal can come from the group alone.
    b->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(b->IsInteractable());
    Tap(500, 500);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(below, 0);
}

TEST_F(EventsTest, ACaptionInsideAButtonPressesTheButton) {
    int clicks = 0;
    Button* b = MakeButton("Play", {500, 500}, {300, 100}, &clicks);
    // Anchors from 0 to 1 with no size delta stretch the caption over the full 300x100 button. The
    // tap therefore lands on both objects, and the button must still get exactly one click.
    RectTransform* caption = MakeRect("Label", static_cast<RectTransform*>(&b->transform()), {0, 0}, {1, 1},
                                      {0.5f, 0.5f}, {0, 0}, {0, 0});
    caption->gameObject().AddComponent<TextMeshProUGUI>()->text = "Play";
    Tap(500, 500);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventsTest, TapsPastTheInterfaceReachTheScene) {
    MakeBox("Panel", {1500, 500}, {400, 400})->gameObject().AddComponent<Image>();
    Tap(200, 300);
    EXPECT_EQ(counter->taps, 1);
    EXPECT_EQ(counter->lastPosition, (Vector2{200, 300}));
    Tap(1500, 500);  // a panel without a button still covers the scene
    EXPECT_EQ(counter->taps, 1);
    // The panel spans x 1300 to 1700 and y 300 to 700, so this point misses it, and x is past 960,
    // so the raycaster returns null too.
    Tap(1200, 900);  // nothing there at all
    EXPECT_EQ(counter->taps, 1);
    // A disabled component is not told.
    counter->set_enabled(false);
    Tap(200, 300);
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(EventsTest, ReleasingElsewhereOrDraggingIsNoClick) {
    int clicks = 0;
    MakeButton("B", {500, 500}, {100, 100}, &clicks);
    Input::QueuePointer(PointerEvent::Type::Down, 0, {500, 500});
    engine.Frame(1.0 / 60);
    // The press was handled in the frame before. The release falls outside the button's 450 to 550
    // square, so press and release don't share a target.
    Input::QueuePointer(PointerEvent::Type::Up, 0, {800, 800});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 0);
    // Small jitter under the drag threshold is still a tap.
    Input::QueuePointer(PointerEvent::Type::Down, 0, {500, 500});
    // The move is (4, 3), a distance of 5 pixels. Press, move and release are queued together and
    // handled in a single frame.
    Input::QueuePointer(PointerEvent::Type::Move, 0, {504, 503});
    Input::QueuePointer(PointerEvent::Type::Up, 0, {504, 503});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    // A drag on the scene is not a tap on the scene either.
    Input::InjectDrag({100, 100}, {300, 100}, 4);
    // The path from x = 100 to 300 stays on the scene object's half and clear of the button, so
    // the zero below is due to the dragging and not to a miss.
    Frames(6);
    EXPECT_EQ(counter->taps, 0);
}

TEST_F(EventsTest, ButtonLooksPressedWhileHeld) {
    Button* b = MakeButton("B", {500, 500}, {100, 100}, nullptr);
    Image* img = b->GetComponent<Image>();
    Input::QueuePointer(PointerEvent::Type::Down, 0, {500, 500});
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(img->drawColor(), b->colors.pressedColor);
    Input::QueuePointer(PointerEvent::Type::Up, 0, {500, 500});
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(img->drawColor(), b->colors.normalColor);
    b->interactable = false;
    // No frame runs between clearing the flag and this check, so the drawn colour has to follow
    // the button's state at once.
    EXPECT_EQ(img->drawColor(), b->colors.disabledColor);
}

TEST_F(EventsTest, MasksClipTaps) {
    RectTransform* view = MakeBox("View", {500, 500}, {200, 200});
    view->gameObject().AddComponent<RectMask2D>();
    int clicks = 0;
    // A button half outside the view: only the inside half takes taps.
    MakeButton("B", {200, 100}, {200, 100}, &clicks, view);
    // The view spans 400 to 600 on both axes. The button is placed from the view's lower-left
    // corner, so its centre is at x = 600 and it spans 500 to 700; 650 is on the button but past
    // the mask.
    Tap(550, 500);  // inside the view and the button
    EXPECT_EQ(clicks, 1);
    Tap(650, 500);  // on the button, outside the view
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventsTest, AHandlerDestroyingItsButtonIsSafe) {
    int clicks = 0;
    Button* b = MakeButton("B", {500, 500}, {100, 100}, &clicks);
    GameObject* go = &b->gameObject();
    // The listener destroys the object that owns the event being invoked, so the dispatch must not
    // touch the button afterwards. From then on b and go dangle, and the test reads just the click
    // count.
    b->onClick.AddListener([go] { DestroyImmediate(go); });
    Tap(500, 500);
    EXPECT_EQ(clicks, 1);
    Tap(500, 500);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventsTest, SlidersFollowTheFinger) {
    RectTransform* sliderRt = MakeBox("Slider", {500, 500}, {400, 40});
    sliderRt->gameObject().AddComponent<Image>();
    RectTransform* fillArea = MakeRect("Fill Area", sliderRt, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The fill has no width of its own: both x anchors are 0 and the size delta is zero. The width
    // checked below must come from the slider driving it through fillRect.
    RectTransform* fill = MakeRect("Fill", fillArea, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Slider* s = sliderRt->gameObject().AddComponent<Slider>();
    s->fillRect = Ref<RectTransform>(fill);
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    // The slider spans x 300 to 700, so the value is (400 - 300) / 400 = 0.25 and the fill is 100
    // pixels wide.
    Tap(400, 500);  // a quarter along
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
    ExpectRectNear(fill->GetWorldRect(), {300, 480, 100, 40});
    // The drag ends 100 pixels past the right edge, where the plain ratio would be 1.25; the value
    // has to stop at 1.
    Input::InjectDrag({400, 500}, {800, 500}, 5);
    Frames(7);
    EXPECT_NEAR(s->value(), 1.0f, 1e-4f);
    // An assert rather than an expect, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 1.0f, 1e-4f);
}
