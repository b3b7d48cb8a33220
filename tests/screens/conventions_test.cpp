// The conventions every screen follows: each button of a layout answers through
// the screen's one press entry point with its object's name, the back key reaches
// only the top screen, and a key shortcut presses its button only where a tap
// at the button's centre would.
#include <gtest/gtest.h>

#include "game/screens/key_shortcut.h"
#include "game/screens/widget_lookup.h"
#include "tests/screens/screens_fixture.h"

using namespace screentest;

namespace {

// Notes every press and back key it is given.
class PressScreen : public GUIScreen {
    ENGINE_COMPONENT(PressScreen, GUIScreen)
public:
    std::vector<std::string> presses;
    int backs = 0;
    bool usesBack = true;
    int loaded = 0;
    bool OnBack() override {
        ++backs;
        return usesBack;
    }
    void Bind(Button& b, const std::string& name) { BindPress(b, name); }

protected:
    void OnLoaded() override { ++loaded; }
    void OnPress(const std::string& widget) override { presses.push_back(widget); }
};
class OtherPressScreen : public PressScreen {
    ENGINE_COMPONENT(OtherPressScreen, PressScreen)
};

ENGINE_REGISTER(PressScreen) {}
ENGINE_REGISTER(OtherPressScreen) {}

struct ConventionsTest : ScreensFixture {
    // A screen with a full-screen catcher at the back (a popup's dim) when asked, and buttons.
    template <class T>
    T* MakePressScreen(const std::string& name, ScreenLayer layer, std::vector<std::string> buttons,
                       bool blocksAll = false) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, canvasRt);
        static_cast<RectTransform*>(&go->transform())
            ->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        go->SetActive(false);  // built whole, then awoken as a layout is
        if (blocksAll) go->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
        float x = 200;
        for (const std::string& b : buttons) {
            GameObject* bgo = GameObject::CreateWith<RectTransform>(b, &go->transform());
            static_cast<RectTransform*>(&bgo->transform())
                ->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, {x, 200}, {120, 120});
            bgo->AddComponent<Image>();
            bgo->AddComponent<Button>();
            x += 200;
        }
        T* s = go->AddComponent<T>();
        s->guiLayer = layer;
        go->SetActive(true);
        gui->currentScreens.push_back(Ref<GUIScreen>(s));
        return s;
    }
    Button* ButtonOf(GUIScreen* s, const std::string& name) {
        return s->transform().Find(name)->gameObject().GetComponent<Button>();
    }
    void TapOn(GUIScreen* s, const std::string& name) {
        Vector2 c = static_cast<RectTransform*>(&ButtonOf(s, name)->transform())->GetWorldRect().center();
        Input::InjectTap(c.x, c.y);
        Frames(1);
    }
};

}  // namespace

TEST_F(ConventionsTest, EveryButtonAnswersThroughOnePressEntryWithItsName) {
    auto* s = MakePressScreen<PressScreen>("S", ScreenLayer::Main, {"okButton", "closeButton"});
    Start();
    EXPECT_EQ(s->loaded, 1);
    TapOn(s, "closeButton");
    TapOn(s, "okButton");
    ButtonOf(s, "okButton")->Press();
    EXPECT_EQ(s->presses, (std::vector<std::string>{"closeButton", "okButton", "okButton"}));
    // A not interactable button gives nothing.
    ButtonOf(s, "okButton")->interactable = false;
    TapOn(s, "okButton");
    EXPECT_EQ(s->presses.size(), 3u);
}

TEST_F(ConventionsTest, BindingAgainReplacesTheEarlierBindingAndDestroyingUnbinds) {
    auto* s = MakePressScreen<PressScreen>("S", ScreenLayer::Main, {"state0"});
    Start();
    Button* b = ButtonOf(s, "state0");
    s->Bind(*b, "first");
    s->Bind(*b, "second");
    b->Press();
    EXPECT_EQ(s->presses, (std::vector<std::string>{"second"}));
    EXPECT_EQ(b->onClick.listenerCount(), 1u);
    // A button kept after its screen is gone calls nothing.
    GameObject* keep = &b->gameObject();
    keep->transform().SetParent(canvasRt, false);
    DestroyImmediate(&s->gameObject());
    EXPECT_EQ(keep->GetComponent<Button>()->onClick.listenerCount(), 0u);
    keep->GetComponent<Button>()->Press();
}

TEST_F(ConventionsTest, TheBackKeyReachesOnlyTheTopScreen) {
    auto* bottom = MakePressScreen<PressScreen>("Bottom", ScreenLayer::Main, {});
    auto* popup = MakePressScreen<OtherPressScreen>("Popup", ScreenLayer::Popup, {});
    Start();
    EXPECT_EQ(gui->BackTarget(), popup);
    Input::InjectKey(KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(popup->backs, 1);
    EXPECT_EQ(bottom->backs, 0);
    // A top screen that does not use the key does not pass it down.
    popup->usesBack = false;
    Input::InjectKey(KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(popup->backs, 2);
    EXPECT_EQ(bottom->backs, 0);
    // Hidden, the popup is no longer the top; the stack's top comes first when shown.
    gui->HideScreen<OtherPressScreen>();
    EXPECT_EQ(gui->BackTarget(), bottom);
    gui->PushScreen(bottom, true);
    gui->ShowScreen(popup);
    EXPECT_EQ(gui->BackTarget(), bottom);
    gui->HideAll();
    EXPECT_EQ(gui->BackTarget(), nullptr);
}

TEST_F(ConventionsTest, AShortcutPressesItsButtonOnlyWhereATapWould) {
    auto* bar = MakePressScreen<PressScreen>("Bar", ScreenLayer::Bottom, {"pauseButton"});
    ButtonOf(bar, "pauseButton")->gameObject().AddComponent<game::KeyShortcut>()->key = "Space";
    auto* popup = MakePressScreen<OtherPressScreen>("Popup", ScreenLayer::Popup, {}, /*blocksAll=*/true);
    Start();
    gui->HideScreen<OtherPressScreen>();
    Frames(1);

    struct Step {
        const char* name;
        std::function<void()> before;
        size_t pressesAfter;
    } steps[] = {
        {"shown and free", [] {}, 1},
        {"another key", [] {}, 1},
        {"covered by a popup", [&] { gui->ShowScreen(popup); }, 1},
        {"uncovered again", [&] { gui->HideScreen<OtherPressScreen>(); }, 2},
        {"not interactable", [&] { ButtonOf(bar, "pauseButton")->interactable = false; }, 2},
        {"its screen hidden",
         [&] {
             ButtonOf(bar, "pauseButton")->interactable = true;
             gui->HideScreen<PressScreen>();
         },
         2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.before();
        Frames(1);
        Input::InjectKey(std::string(s.name) == "another key" ? KeyCode::Return : KeyCode::Space);
        Frames(1);
        EXPECT_EQ(bar->presses.size(), s.pressesAfter);
    }
}

// A pad's Start arrives as the Pause key: the pause button that takes it beside
// Space answers both, once each.
TEST_F(ConventionsTest, AButtonTakesSeveralShortcutsAndAPadsStartIsPause) {
    auto* bar = MakePressScreen<PressScreen>("Bar", ScreenLayer::Bottom, {"pauseButton"});
    GameObject& pause = ButtonOf(bar, "pauseButton")->gameObject();
    pause.AddComponent<game::KeyShortcut>()->key = "Space";
    pause.AddComponent<game::KeyShortcut>()->key = "Pause";
    Start();
    Input::InjectKey(KeyCode::Space);
    Frames(1);
    EXPECT_EQ(bar->presses.size(), 1u);
    Input::InjectKey(KeyCode::Pause);
    Frames(1);
    EXPECT_EQ(bar->presses.size(), 2u);
    Input::QueuePadButton(0, PadButton::Start, true);
    Frames(1);
    Input::QueuePadButton(0, PadButton::Start, false);
    Frames(1);
    EXPECT_EQ(bar->presses.size(), 3u);
}

TEST_F(ConventionsTest, WidgetsAreFoundByScreenClassAndNameAndTheirTapPointIsChecked) {
    auto* s = MakePressScreen<PressScreen>("S", ScreenLayer::Main, {"okButton"});
    MakePressScreen<OtherPressScreen>("Cover", ScreenLayer::Popup, {}, true);
    Start();
    struct Case {
        const char* path;
        bool found;
    } cases[] = {{"PressScreen/okButton", true},
                 {"PressScreen", true},
                 {"PressScreen/nothing", false},
                 {"NoSuchScreen/okButton", false}};
    for (const Case& c : cases) {
        game::WidgetLookup w = game::FindWidget(c.path);
        EXPECT_EQ(w.widget != nullptr, c.found) << c.path << ": " << w.error;
        EXPECT_EQ(w.error.empty(), c.found) << c.path;
    }
    Vector2 p;
    std::string why;
    GameObject& ok = ButtonOf(s, "okButton")->gameObject();
    EXPECT_FALSE(game::TapPointOf(ok, p, &why));
    EXPECT_NE(why.find("covered by Canvas/Cover"), std::string::npos) << why;
    gui->HideScreen<OtherPressScreen>();
    Frames(1);
    ASSERT_TRUE(game::TapPointOf(ok, p, &why)) << why;
    EXPECT_NEAR(p.x, 200 * canvasRt->localScale().x, 1.0f);
    gui->HideScreen<PressScreen>();
    EXPECT_FALSE(game::TapPointOf(ok, p, &why));
    EXPECT_NE(why.find("not shown"), std::string::npos) << why;
}

// The keyboard focus follows the screens: it starts on the highest screen's first
// widget, stays inside a popup while it is open, comes back when it closes, and a
// key that pressed the focused widget is no shortcut as well.
TEST_F(ConventionsTest, TheKeyboardFocusStaysOnThePopupAndItsPressIsNoShortcut) {
    auto* menu = MakePressScreen<PressScreen>("Menu", ScreenLayer::Main, {"playButton", "settingsButton"});
    menu->firstFocus = Ref<Selectable>(ButtonOf(menu, "settingsButton"));
    ButtonOf(menu, "playButton")->gameObject().AddComponent<game::KeyShortcut>()->key = "Return";
    auto* popup =
        MakePressScreen<OtherPressScreen>("Popup", ScreenLayer::Popup, {"closeButton", "soundButton"},
                                          /*blocksAll=*/true);
    popup->firstFocus = Ref<Selectable>(ButtonOf(popup, "soundButton"));
    Start();
    gui->HideScreen<OtherPressScreen>();
    Frames(1);
    EventSystem& events = engine.System<EventSystem>();
    auto focused = [&] {
        return events.focused() ? events.focused()->gameObject().name() : std::string("-");
    };

    Input::InjectKey(KeyCode::Return);  // no focus shown yet: the shortcut takes it
    Frames(1);
    EXPECT_EQ(menu->presses, (std::vector<std::string>{"playButton"}));
    Input::InjectKey(KeyCode::DownArrow);
    Frames(1);
    EXPECT_EQ(focused(), "settingsButton");
    Input::InjectKey(KeyCode::Return);  // pressed through the focus only
    Frames(1);
    EXPECT_EQ(menu->presses, (std::vector<std::string>{"playButton", "settingsButton"}));

    gui->ShowScreen(popup);
    Frames(1);
    EXPECT_EQ(focused(), "soundButton");
    for (KeyCode k : {KeyCode::LeftArrow, KeyCode::Tab, KeyCode::Tab}) {
        Input::InjectKey(k);
        Frames(1);
        EXPECT_TRUE(focused() == "closeButton" || focused() == "soundButton") << focused();
    }
    gui->HideScreen<OtherPressScreen>();
    Frames(1);
    EXPECT_EQ(focused(), "settingsButton");
}
