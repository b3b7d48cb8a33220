// A game pad drives what the keyboard and the mouse drive: the D-pad and the face
// buttons press keys, the left stick moves a cursor that taps with A on widgets and
// on the scene alike, the right stick zooms, and unplugging lets go of everything.
#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

class PadTapCounter : public Component {
    ENGINE_COMPONENT(PadTapCounter, Component)
public:
    int taps = 0;
    void OnPointerClick(const PointerEventData*) override { ++taps; }
};
ENGINE_REGISTER(PadTapCounter) {}

// Every key change the game sees, in order, as "+Return" / "-Return".
class KeyLog : public Component {
    ENGINE_COMPONENT(KeyLog, Component)
public:
    std::vector<std::string> seen;
    void Update() override {
        const std::pair<KeyCode, const char*> keys[] = {
            {KeyCode::Escape, "Escape"},       {KeyCode::Return, "Return"},  {KeyCode::Pause, "Pause"},
            {KeyCode::UpArrow, "Up"},          {KeyCode::DownArrow, "Down"}, {KeyCode::LeftArrow, "Left"},
            {KeyCode::RightArrow, "Right"},    {KeyCode::Space, "Space"},    {KeyCode::Tab, "Tab"},
            {KeyCode::Backspace, "Backspace"},
        };
        for (auto [k, name] : keys) {
            if (Input::GetKeyDown(k)) seen.push_back(std::string("+") + name);
            if (Input::GetKeyUp(k)) seen.push_back(std::string("-") + name);
        }
    }
};
ENGINE_REGISTER(KeyLog) {}

class Dragged : public Component, public IDragHandler {
    ENGINE_COMPONENT(Dragged, Component)
public:
    int begins = 0, ends = 0;
    Vector2 travelled;
    void OnBeginDrag(const PointerEventData&) override { ++begins; }
    void OnDrag(const PointerEventData& d) override { travelled += d.delta; }
    void OnEndDrag(const PointerEventData&) override { ++ends; }
};
ENGINE_REGISTER(Dragged) {}

constexpr int kPad = 7;

class PadTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        scene = GameObject::Create("Car")->AddComponent<PadTapCounter>();
        // The scene "has" one object covering the left half of the window.
        engine.System<EventSystem>().SetSceneRaycaster(
            [this](Vector2 p) -> Component* { return p.x < 960 ? scene : nullptr; });
        keys = GameObject::Create("Keys")->AddComponent<KeyLog>();
        Input::QueuePadConnected(kPad, true);
        Frames(1);
    }
    void Press(PadButton b) {
        Input::QueuePadButton(kPad, b, true);
        Frames(1);
        Input::QueuePadButton(kPad, b, false);
        Frames(1);
    }
    // Holds the left stick for `seconds` of frames at 60 a second, then lets go.
    void Steer(Vector2 stick, float seconds) {
        Input::QueuePadAxis(kPad, PadAxis::LeftX, stick.x);
        Input::QueuePadAxis(kPad, PadAxis::LeftY, stick.y);
        Frames(static_cast<int>(seconds * 60.0f + 0.5f));
        Input::QueuePadAxis(kPad, PadAxis::LeftX, 0);
        Input::QueuePadAxis(kPad, PadAxis::LeftY, 0);
        Frames(1);
    }
    PadTapCounter* scene = nullptr;
    KeyLog* keys = nullptr;
};

}  // namespace

TEST_F(PadTest, TheStickBringsOutACursorThatTapsWidgetsAndTheSceneWithA) {
    EXPECT_EQ(Input::connectedPads(), 1);
    EXPECT_FALSE(Input::padCursor().visible);
    // Full right for half a second from the middle of the screen.
    Steer({1, 0}, 0.5f);
    ASSERT_TRUE(Input::padCursor().visible);
    const Vector2 at = Input::padCursor().position;
    EXPECT_NEAR(at.x, 960 + InputSystem::kCursorSpeed * 1080 * 0.5f, 20);
    EXPECT_NEAR(at.y, 540, 0.5f);
    // Drawn over everything else, centred where it points.
    const std::vector<UiDrawItem>& drawn = engine.System<UiSystem>().BuildDrawList();
    ASSERT_FALSE(drawn.empty());
    const UiDrawItem& top = drawn.back();
    EXPECT_NEAR((top.corners[0].x + top.corners[2].x) / 2, at.x, 0.5f);
    EXPECT_NEAR((top.corners[0].y + top.corners[2].y) / 2, at.y, 0.5f);

    int clicks = 0;
    MakeButton("Under", at, {160, 160}, &clicks);
    Frames(1);
    Press(PadButton::A);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->taps, 0);
    EXPECT_TRUE(keys->seen.empty()) << "A taps with the cursor out, it presses no key";
    // Up and to the left, onto the scene's half: the tap reaches the scene object.
    Steer({-1, -1}, 1.0f);
    EXPECT_LT(Input::padCursor().position.x, 960);
    EXPECT_GT(Input::padCursor().position.y, 540);
    Press(PadButton::A);
    EXPECT_EQ(scene->taps, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Input::IsPointerDown(kPadPointerId));
}

TEST_F(PadTest, ButtonsPressTheKeysKeyboardNavigationUses) {
    const struct {
        PadButton button;
        std::vector<std::string> keys;
    } rows[] = {
        {PadButton::DPadUp, {"+Up", "-Up"}},
        {PadButton::DPadDown, {"+Down", "-Down"}},
        {PadButton::DPadLeft, {"+Left", "-Left"}},
        {PadButton::DPadRight, {"+Right", "-Right"}},
        {PadButton::A, {"+Return", "-Return"}},  // no cursor out: A confirms
        {PadButton::B, {"+Escape", "-Escape"}},
        {PadButton::Start, {"+Pause", "-Pause"}},
        {PadButton::X, {}},
        {PadButton::Y, {}},
    };
    for (const auto& row : rows) {
        keys->seen.clear();
        Press(row.button);
        EXPECT_EQ(keys->seen, row.keys) << static_cast<int>(row.button);
    }
    // A held key stays held until its button is let go.
    Input::QueuePadButton(kPad, PadButton::DPadDown, true);
    Frames(3);
    EXPECT_TRUE(Input::GetKey(KeyCode::DownArrow));
    Input::QueuePadButton(kPad, PadButton::DPadDown, false);
    Frames(1);
    EXPECT_FALSE(Input::GetKey(KeyCode::DownArrow));
}

TEST_F(PadTest, TheDPadAndTheMouseHideTheCursorAndAThenPressesReturnAgain) {
    Steer({0, 1}, 0.2f);
    ASSERT_TRUE(Input::padCursor().visible);
    Press(PadButton::DPadLeft);
    EXPECT_FALSE(Input::padCursor().visible);
    keys->seen.clear();
    Press(PadButton::A);
    EXPECT_EQ(keys->seen, (std::vector<std::string>{"+Return", "-Return"}));

    // Back where it was left, not in the middle again.
    const Vector2 before = Input::padCursor().position;
    Steer({0.5f, 0}, 0.05f);
    EXPECT_TRUE(Input::padCursor().visible);
    EXPECT_NEAR(Input::padCursor().position.y, before.y, 0.5f);
    EXPECT_GE(Input::padCursor().position.x, before.x);
    Tap(1500, 200);
    EXPECT_FALSE(Input::padCursor().visible);
}

TEST_F(PadTest, SmallDeflectionsAreRestAndTheCursorStaysOnTheScreen) {
    Steer({0.13f, -0.13f}, 1.0f);  // 0.18 off the middle
    EXPECT_FALSE(Input::padCursor().visible);
    Steer({1, -1}, 4.0f);
    ASSERT_TRUE(Input::padCursor().visible);
    EXPECT_EQ(Input::padCursor().position.x, 1919);
    EXPECT_EQ(Input::padCursor().position.y, 1079);
    // A smaller window pulls it in.
    UiScreen::SetSize(800, 600);
    Frames(1);
    EXPECT_EQ(Input::padCursor().position.x, 799);
    EXPECT_EQ(Input::padCursor().position.y, 599);
}

TEST_F(PadTest, HoldingAWhileSteeringDrags) {
    RectTransform* area = MakeBox("Area", {960, 540}, {1200, 800});
    area->gameObject().AddComponent<Image>();
    auto* drag = area->gameObject().AddComponent<Dragged>();
    Steer({0.5f, 0}, 0.02f);  // out, near the middle
    Input::QueuePadButton(kPad, PadButton::A, true);
    Frames(1);
    Steer({-1, 0}, 0.4f);
    Input::QueuePadButton(kPad, PadButton::A, false);
    Frames(1);
    EXPECT_EQ(drag->begins, 1);
    EXPECT_EQ(drag->ends, 1);
    EXPECT_LT(drag->travelled.x, -200);
    EXPECT_NEAR(drag->travelled.y, 0, 0.5f);
}

TEST_F(PadTest, UnpluggingLetsGoOfWhatThePadHeld) {
    int clicks = 0;
    Steer({1, 0}, 0.1f);
    MakeButton("Under", Input::padCursor().position, {200, 200}, &clicks);
    Input::QueuePadButton(kPad, PadButton::A, true);
    Input::QueuePadButton(kPad, PadButton::DPadUp, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::UpArrow));
    Input::QueuePadConnected(kPad, false);
    Frames(2);
    EXPECT_EQ(Input::connectedPads(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::UpArrow));
    EXPECT_FALSE(Input::IsPointerDown(kPadPointerId));
    EXPECT_FALSE(Input::padCursor().visible);
    EXPECT_EQ(clicks, 0) << "a pad pulled out mid-press taps nothing";
    // Plugged in again, it starts from nothing held.
    Input::QueuePadConnected(kPad, true);
    Frames(1);
    EXPECT_EQ(Input::connectedPads(), 1);
    keys->seen.clear();
    Press(PadButton::B);
    EXPECT_EQ(keys->seen, (std::vector<std::string>{"+Escape", "-Escape"}));
}

TEST_F(PadTest, TheRightStickZoomsAsTheWheelDoes) {
    float total = 0;
    Input::QueuePadAxis(kPad, PadAxis::RightY, -1);  // pushed away from the player
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        total += Input::scrollDelta();
    }
    EXPECT_NEAR(total, InputSystem::kStickZoomRate, 0.2f);
    Input::QueuePadAxis(kPad, PadAxis::RightY, 0.1f);  // at rest
    Frames(1);
    Frames(1);
    EXPECT_EQ(Input::scrollDelta(), 0);
    Input::QueueScroll(-2.5f);
    Frames(1);
    EXPECT_EQ(Input::scrollDelta(), -2.5f);
    EXPECT_FALSE(Input::padCursor().visible);
}
