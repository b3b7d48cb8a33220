// A real SDL window on an X server of the test's own: clicks at a car's projected
// point reach its tap handler unless a widget covers it, keys reach Input, F11
// toggles full screen, and the frame is drawn into the window.
#include <gtest/gtest.h>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

// Counts the clicks delivered to its object, so a test can tell a click that arrived from one that
// something in front took.
class Tappable : public Component, public IPointerClickHandler {
public:
    int taps = 0;
    void OnPointerClick(const PointerEventData*) override { ++taps; }
    // Reports the base class's type info, so through it this class cannot be told from a plain
    // Component.
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

// Asks Input about a fixed set of keys in each Update. Within one frame the presses are recorded
// in the order of that set, not in the order they arrived, and a key gives at most one entry.
class KeyWatcher : public Component {
public:
    std::vector<KeyCode> pressed;
    void Update() override {
        for (KeyCode k :
             {KeyCode::Escape, KeyCode::Space, KeyCode::F, KeyCode::Return, KeyCode::F11, KeyCode::Pause})
            if (Input::GetKeyDown(k)) pressed.push_back(k);
    }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

class DragCounter : public Component, public IDragHandler {
public:
    int begins = 0, drags = 0, ends = 0;
    // Sum of the OnDrag deltas; movement that comes with OnBeginDrag is not added.
    Vector2 travelled;
    void OnBeginDrag(const PointerEventData&) override { ++begins; }
    void OnDrag(const PointerEventData& d) override {
        ++drags;
        travelled += d.delta;
    }
    void OnEndDrag(const PointerEventData&) override { ++ends; }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

// Appends the events Input holds at each Update, so a test can look at several frames' events
// together.
class PointerLog : public Component {
public:
    std::vector<PointerEvent> events;
    void Update() override {
        for (const PointerEvent& e : Input::pointerEvents())
            events.push_back(e);
    }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

// Gives each test its own X server, window and engine. A test pushes made-up input into the
// window, and Frames carries it through the event pump into the engine, where the components above
// record it.
class WindowInput : public ::testing::Test {
protected:
    std::unique_ptr<XServer> x;
    std::unique_ptr<sdl::Platform> window;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        x = std::make_unique<XServer>();
        // A skip or a failed ASSERT here keeps the test body from running, but TearDown still
        // runs, so it has to cope with pointers that were never set.
        if (!x->ok()) GTEST_SKIP() << x->reason();
        sdl::WindowConfig config;
        config.width = 800;
        config.height = 600;
        config.vsync = false;
        std::string error;
        window = sdl::Platform::Open(config, error);
        ASSERT_TRUE(window) << error;
        engine = std::make_unique<Engine>();
        EnsureUiSystems();
    }
    void TearDown() override {
        // Reverse order of SetUp: the engine goes while its window is open, and the window closes
        // while the X server still runs.
        engine.reset();
        window.reset();
        x.reset();
    }
    // Events are pumped before the engine's frame, so input pushed before Frames(1) is seen in
    // that very frame. A failed ASSERT leaves this helper only; the calling test goes on, already
    // marked as failed.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window->PumpEvents());
            engine->Frame(1.0 / 60.0);
            window->Present();
        }
    }
    // Clicks where the window system would report a screen point (origin bottom-left).
    void ClickAt(Vector2 screen) {
        // Turns the y axis over: in a window 600 high, a screen point at y 550 is pushed at 50.
        // The casts drop the fraction of a pixel.
        window->PushMouseClick(static_cast<int>(screen.x), static_cast<int>(window->height() - screen.y));
        Frames(3);
    }
};

TEST_F(WindowInput, AClickOnTheCarReachesItAndAWidgetOverItTakesItInstead) {
    EXPECT_EQ(UiScreen::width(), window->width());
    EXPECT_EQ(UiScreen::height(), window->height());
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().SetPosition({0, 5, -10});
    cam->transform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>()->isMain = true;
    GameObject* carGo = GameObject::Create("Car");
    carGo->transform().SetPosition({-2, 0.5f, 0});
    carGo->AddComponent<Rigidbody>();
    carGo->AddComponent<BoxCollider>();
    auto* body = carGo->AddComponent<MeshRenderer>();
    body->mesh = PrimitiveMesh::Box;
    body->SetSharedMaterial(std::make_shared<Material>("Paint", Color{0.9f, 0.1f, 0.1f, 1}));
    carGo->transform().SetLocalScale({2, 1, 4});
    auto* car = carGo->AddComponent<Tappable>();
    Frames(1);

    // The car's own position is projected, so the click aims at the middle of its body.
    Vector3 s = Camera::main()->WorldToScreenPoint({-2, 0.5f, 0});
    Vector2 onCar{s.x, s.y};
    // The window shows the car where the click goes, as the picture path draws it.
    ASSERT_TRUE(window->PumpEvents());
    // Spelt out instead of calling Frames, because the drawn frame has to be read between Frame
    // and Present and the window captured after it.
    engine->Frame(1.0 / 60.0);
    PixelImage img, drawn;
    ASSERT_TRUE(window->ReadDrawnFrame(drawn));
    window->Present();
    ASSERT_TRUE(window->CaptureFrame(img));
    // The loop below uses one index for both images, so a difference in size must end the test
    // here.
    ASSERT_EQ(drawn.width, img.width);
    ASSERT_EQ(drawn.height, img.height);
    long differing = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i)
        differing += std::abs(img.pixels[i] - drawn.pixels[i]) > 8;
    // Values up to 8 apart count as equal, and fewer than one in a hundred may differ by more.
    EXPECT_LT(differing, static_cast<long>(img.pixels.size() / 100));
    std::string why;
    // Finding the paint's red at the point shows that the projection hits the car before a click
    // relies on it.
    EXPECT_TRUE(LooksLike(PatchAt(img, onCar), {0.9f, 0.1f, 0.1f, 1}, &why)) << why;

    ClickAt(onCar);
    EXPECT_EQ(car->taps, 1);
    // This point is eight units along x from the car's centre, so the tap count has to stay at 1.
    Vector3 empty = Camera::main()->WorldToScreenPoint({6, 0, 0});
    ClickAt({empty.x, empty.y});
    EXPECT_EQ(car->taps, 1);

    GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* buttonGo = GameObject::CreateWith<RectTransform>("Button", &canvas->transform());
    // Anchored to the bottom-left corner, where screen points have their origin, so onCar serves
    // directly as the position of the 120 by 120 button.
    static_cast<RectTransform*>(&buttonGo->transform())
        ->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, onCar, {120, 120});
    buttonGo->AddComponent<Image>()->color = {0.1f, 0.4f, 0.9f, 1};
    int clicks = 0;
    // The listener refers to a local variable, so it must not be called once the test body has
    // ended.
    buttonGo->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Frames(1);
    ClickAt(onCar);
    EXPECT_EQ(clicks, 1);
    // Still the one tap from before the button existed: the covered car got nothing from this
    // click.
    EXPECT_EQ(car->taps, 1);
}

TEST_F(WindowInput, KeysReachInputAndF11TogglesFullScreen) {
    auto* watcher = GameObject::Create("Keys")->AddComponent<KeyWatcher>();
    Frames(1);
    // All five presses go into one pump. They are pushed in the order KeyWatcher asks for them,
    // with P arriving as Pause, so the expected list holds.
    for (const char* name : {"Escape", "Space", "F", "Return", "P"})
        window->PushKeyPress(name);
    Frames(2);
    // In one frame with P it would add no second entry, since the watcher asks for Pause once a
    // frame.
    window->PushKeyPress("Pause");  // the same key as P: pressed in a frame of its own
    Frames(2);
    EXPECT_EQ(watcher->pressed, (std::vector<KeyCode>{KeyCode::Escape, KeyCode::Space, KeyCode::F,
                                                      KeyCode::Return, KeyCode::Pause, KeyCode::Pause}));
    EXPECT_FALSE(window->fullscreen());
    window->PushKeyPress("F11");
    Frames(2);
    EXPECT_TRUE(window->fullscreen());
    // The UI has to follow the size the window takes in full screen.
    EXPECT_EQ(UiScreen::width(), window->width());
    window->PushKeyPress("F11");
    Frames(2);
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(WindowInput, AMouseDragMovesAScrollAreaAndTouchesCountTheirFingers) {
    GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* area = GameObject::CreateWith<RectTransform>("Scroll", &canvas->transform());
    // Anchors from corner to corner with no extra size make the area fill the canvas, so the whole
    // drag stays inside it.
    static_cast<RectTransform*>(&area->transform())->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    area->AddComponent<Image>();
    auto* drag = area->AddComponent<DragCounter>();
    auto* log = GameObject::Create("Log")->AddComponent<PointerLog>();
    Frames(1);
    window->PushMouse(PointerEvent::Type::Down, 600, 300);
    Frames(1);
    // Six moves of 40 pixels, each in a frame of its own, add up to 360 - 600 = -240.
    for (int x = 560; x >= 360; x -= 40) {
        window->PushMouse(PointerEvent::Type::Move, x, 300);
        Frames(1);
    }
    window->PushMouse(PointerEvent::Type::Up, 360, 300);
    Frames(2);
    EXPECT_EQ(drag->begins, 1);
    EXPECT_EQ(drag->ends, 1);
    EXPECT_GT(drag->drags, 2);
    // The tolerance lets one step of 40 go missing: -200 passes, while -160, two steps short,
    // fails.
    EXPECT_NEAR(drag->travelled.x, -240, 41);  // leftwards, less the threshold's step
    EXPECT_NEAR(drag->travelled.y, 0, 1);

    // Drops the mouse's events so that the touches start at index 0.
    log->events.clear();
    // Touches are given as fractions of the window from its top left. Fingers 77 and 78 become
    // pointers 0 and 1, and the second lands at 0.75 * 800 = 600 and (1 - 0.25) * 600 = 450.
    window->PushTouch(PointerEvent::Type::Down, 77, 0.25f, 0.5f);
    window->PushTouch(PointerEvent::Type::Down, 78, 0.75f, 0.25f);
    window->PushTouch(PointerEvent::Type::Up, 77, 0.25f, 0.5f);
    window->PushTouch(PointerEvent::Type::Up, 78, 0.75f, 0.25f);
    Frames(2);
    ASSERT_EQ(log->events.size(), 4u);
    EXPECT_EQ(log->events[0].pointerId, 0);
    EXPECT_EQ(log->events[1].pointerId, 1);
    EXPECT_NEAR(log->events[1].position.x, 600, 1);
    EXPECT_NEAR(log->events[1].position.y, 450, 1);  // a quarter from the top is three quarters up
    EXPECT_EQ(log->events[2].type, PointerEvent::Type::Up);
    // The finger that lifts keeps the number it got when it went down.
    EXPECT_EQ(log->events[2].pointerId, 0);
}

TEST_F(WindowInput, TheWheelReachesInputInNotches) {
    float total = 0;
    // Two turns before one pump have to add up within the frame: 1 + 1.5 = 2.5.
    window->PushWheel(1);
    window->PushWheel(1.5f);
    ASSERT_TRUE(window->PumpEvents());
    engine->Frame(1.0 / 60.0);
    total += Input::scrollDelta();
    window->PushWheel(-3);
    Frames(1);
    EXPECT_EQ(total, 2.5f);
    // The delta belongs to its own frame; carried over from the last one it would be -0.5.
    EXPECT_EQ(Input::scrollDelta(), -3.0f);
}

TEST_F(WindowInput, AResizedWindowResizesTheScreen) {
    // Taller than wide, unlike the 800x600 start, so a mix-up of width and height would show.
    window->Resize(500, 700);
    Frames(3);
    EXPECT_EQ(window->width(), 500);
    EXPECT_EQ(window->height(), 700);
    EXPECT_EQ(UiScreen::width(), 500);
    EXPECT_EQ(Screen::height(), 700);
}

}  // namespace

// Clicks come in window units; the game lays out in drawable pixels, which a
// high-density display has more of.
TEST(WindowToScreen, ScalesWindowPointsToDrawablePixelsWithYUp) {
    const struct {
        const char* name;
        int ww, wh, dw, dh;
        Vector2 window, expected;
    } rows[] = {
        {"ordinary", 800, 600, 800, 600, {100, 50}, {100, 550}},
        {"double density", 640, 360, 1280, 720, {100, 50}, {200, 620}},
        {"one and a half", 1000, 500, 1500, 750, {1000, 500}, {1500, 0}},
        {"top-left corner", 640, 360, 1280, 720, {0, 0}, {0, 720}},
    };
    for (const auto& r : rows) {
        // In the double density row x is 100 * 1280 / 640 = 200 and y is 720 - 50 * 2 = 620:
        // scaled first, then measured from the bottom.
        Vector2 p = sdl::WindowToScreen(r.window.x, r.window.y, r.ww, r.wh, r.dw, r.dh);
        EXPECT_NEAR(p.x, r.expected.x, 1e-3f) << r.name;
        EXPECT_NEAR(p.y, r.expected.y, 1e-3f) << r.name;
    }
}
