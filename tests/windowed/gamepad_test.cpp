// Game pads through SDL's game-controller layer: a virtual controller plugged in
// and out as a real one is, its stick and buttons reaching Input through the
// backend, and the cursor it brings out drawn over the frame.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

class PadKeys : public Component {
public:
    std::vector<KeyCode> down;
    void Update() override {
        for (KeyCode k : {KeyCode::Pause, KeyCode::Escape, KeyCode::Return, KeyCode::UpArrow})
            if (Input::GetKeyDown(k)) down.push_back(k);
    }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

class GamePad : public Offscreen {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window->PumpEvents());
            engine->Frame(1.0 / 60.0);
            window->Present();
        }
    }
    void Press(int pad, PadButton b) {
        window->SetVirtualPadButton(pad, b, true);
        Frames(2);
        window->SetVirtualPadButton(pad, b, false);
        Frames(2);
    }
};

}  // namespace

TEST_F(GamePad, APlugInTheStickAndTheButtonsReachTheGameAndUnpluggingEndsIt) {
    Open(800, 600);
    AddCamera({0, 5, -10}, {0, 0, 0});
    auto* keys = GameObject::Create("Keys")->AddComponent<PadKeys>();
    GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    Frames(1);
    EXPECT_EQ(Input::connectedPads(), 0);

    const int pad = window->AttachVirtualPad();
    ASSERT_GE(pad, 0) << "SDL cannot make a virtual game pad here";
    Frames(2);
    EXPECT_EQ(Input::connectedPads(), 1);

    window->SetVirtualPadAxis(pad, PadAxis::LeftX, 1.0f);
    Frames(20);
    window->SetVirtualPadAxis(pad, PadAxis::LeftX, 0.0f);
    Frames(2);
    ASSERT_TRUE(Input::padCursor().visible);
    const Vector2 at = Input::padCursor().position;
    EXPECT_GT(at.x, 500);
    EXPECT_NEAR(at.y, 300, 1);

    // The cursor is in the frame the window shows: its white dot where it points.
    PixelImage drawn;
    ASSERT_TRUE(window->PumpEvents());
    engine->Frame(1.0 / 60.0);
    ASSERT_TRUE(window->ReadDrawnFrame(drawn));
    window->Present();
    Color dot = PatchAt(drawn, at);
    EXPECT_GT(dot.r + dot.g + dot.b, 2.7f) << dot.r << " " << dot.g << " " << dot.b;

    int clicks = 0;
    GameObject* buttonGo = GameObject::CreateWith<RectTransform>("Button", &canvas->transform());
    static_cast<RectTransform*>(&buttonGo->transform())
        ->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, at, {120, 120});
    buttonGo->AddComponent<Image>();
    buttonGo->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Frames(1);
    Press(pad, PadButton::A);
    EXPECT_EQ(clicks, 1);
    Press(pad, PadButton::Start);
    Press(pad, PadButton::B);
    Press(pad, PadButton::DPadUp);
    // The D-pad put the cursor away and showed the keyboard focus on the button;
    // A confirms now (Return), which presses the focused button.
    EXPECT_EQ(engine->System<EventSystem>().focused(), buttonGo->GetComponent<Button>());
    Press(pad, PadButton::A);
    EXPECT_EQ(keys->down,
              (std::vector<KeyCode>{KeyCode::Pause, KeyCode::Escape, KeyCode::UpArrow, KeyCode::Return}));
    EXPECT_EQ(clicks, 2);

    window->DetachVirtualPad(pad);
    Frames(2);
    EXPECT_EQ(Input::connectedPads(), 0);
    // Hot-plugging works more than once.
    const int again = window->AttachVirtualPad();
    ASSERT_GE(again, 0);
    Frames(2);
    EXPECT_EQ(Input::connectedPads(), 1);
    keys->down.clear();
    Press(again, PadButton::Start);
    EXPECT_EQ(keys->down, (std::vector<KeyCode>{KeyCode::Pause}));
    window->DetachVirtualPad(again);
    Frames(2);
    EXPECT_EQ(Input::connectedPads(), 0);
}
