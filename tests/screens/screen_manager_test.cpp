// The screen manager: layer order, the stack, hiding, finding, effect timing.
#include "tests/screens/screens_fixture.h"

using namespace screentest;

// Registers the test screens, then checks how the screen manager orders, shows, hides and animates
// them. A test makes its screens and sets their layers and effects before Start, since that is
// when the manager sorts them and shows the ones in currentScreens. After that, calls on the
// manager or on a screen take effect at once, while Frames lets the delayed show notices and the
// effects advance. Counters in the screens, such as shows and hides, tell how often a notice came.
ENGINE_REGISTER(CountingScreen) {}
ENGINE_REGISTER(ScreenA) {}
ENGINE_REGISTER(ScreenB) {}
ENGINE_REGISTER(ScreenASub) {}
ENGINE_REGISTER(ScreenMissing) {}
// Only closeButton is required: the content tests rely on a file without it being refused, and on
// one without titleText loading with no problem.
ENGINE_REGISTER(TestPopupScreen) {
    t.Field("closeButton", &TestPopupScreen::closeButton).Required();
    t.Field("titleText", &TestPopupScreen::titleText);
}

namespace {

struct LayerCase {
    const char* name;
    std::vector<std::pair<ScreenLayer, int>> screens;  // in creation order
    std::vector<int> drawOrder;                        // creation indices, bottom first
};

// An offset counts in hundredths of a layer, and Popup is one layer above Top. So Top with 150
// lies 1.5 above plain Top and beats Popup at 1, while Top with 99 lies at 0.99 and stays below
// it. In the orders, {2, 1, 0} means that the screen made last is drawn at the bottom.
const LayerCase kLayerCases[] = {
    {"layers_ascend", {{ScreenLayer::Popup, 0}, {ScreenLayer::Main, 0}, {ScreenLayer::Bottom, 0}}, {2, 1, 0}},
    {"offset_one_above_zero", {{ScreenLayer::Popup, 1}, {ScreenLayer::Popup, 0}}, {1, 0}},
    {"top_150_above_popup_0", {{ScreenLayer::Top, 150}, {ScreenLayer::Popup, 0}}, {1, 0}},
    {"top_99_below_popup_0", {{ScreenLayer::Popup, 0}, {ScreenLayer::Top, 99}}, {1, 0}},
    {"message_over_everything",
     {{ScreenLayer::Message, 0}, {ScreenLayer::Popup, 50}, {ScreenLayer::None, 0}},
     {2, 1, 0}},
};

class LayerTable : public ScreensFixture, public ::testing::WithParamInterface<LayerCase> {};

}  // namespace

TEST_P(LayerTable, SortByLayerOrdersTheDrawing) {
    const LayerCase& c = GetParam();
    std::vector<GUIScreen*> made;
    for (size_t i = 0; i < c.screens.size(); ++i)
        made.push_back(MakeScreen<ScreenA>("S" + std::to_string(i), c.screens[i].first, c.screens[i].second));
    // A child that is not a screen keeps its place under the canvas.
    GameObject* other = GameObject::CreateWith<RectTransform>("Background", canvasRt);
    // Placed first, so that index 0 after sorting shows the sort left it where it was.
    other->transform().SetAsFirstSibling();
    Start();
    gui->SortByLayer();
    std::vector<GUIScreen*> expected;
    for (int i : c.drawOrder)
        expected.push_back(made[static_cast<size_t>(i)]);
    EXPECT_EQ(gui->Screens(), expected);
    EXPECT_EQ(other->transform().GetSiblingIndex(), 0);
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LT(expected[i - 1]->transform().GetSiblingIndex(), expected[i]->transform().GetSiblingIndex());
}

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LayerTable, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreensFixture, TheScreenDrawnOnTopTakesTheTap) {
    auto* top150 = MakeScreen<ScreenA>("Top150", ScreenLayer::Top, 150);
    auto* popup0 = MakeScreen<ScreenB>("Popup0", ScreenLayer::Popup, 0);
    int topClicks = 0, popupClicks = 0;
    for (auto [screen, counter] : {std::pair{static_cast<GUIScreen*>(top150), &topClicks},
                                   std::pair{static_cast<GUIScreen*>(popup0), &popupClicks}}) {
        screen->gameObject().AddComponent<Image>();
        // A lambda in C++17 can't capture a structured binding, so the pointer is copied to a
        // plain variable; each listener then keeps its own counter.
        int* n = counter;
        screen->gameObject().AddComponent<Button>()->onClick.AddListener([n] { ++*n; });
    }
    // Popup0 ends up as the last sibling and would take the tap if Start did not sort the screens;
    // SortByLayer is not called here.
    top150->transform().SetAsLastSibling();
    popup0->transform().SetAsLastSibling();  // created order must not matter
    Start();
    Input::InjectTap(960, 540);
    Frames(1);
    EXPECT_EQ(topClicks, 1);  // Top + 1.5 is above Popup + 0
    EXPECT_EQ(popupClicks, 0);
}

TEST_F(ScreensFixture, StartShowsThePlacedScreens) {
    auto* a = MakeScreen<ScreenA>("A", ScreenLayer::Main);
    Start();
    EXPECT_TRUE(a->IsShowed());
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(gui->Screens(), (std::vector<GUIScreen*>{a}));
    EXPECT_EQ(GUIController::Instance(), gui);
}

TEST_F(ScreensFixture, ShowScreenWithHideAllKeepsScreensOfTheSameType) {
    auto* a1 = MakeScreen<ScreenA>("A1", ScreenLayer::Main);
    auto* a2 = MakeScreen<ScreenA>("A2", ScreenLayer::Main);
    auto* b = MakeScreen<ScreenB>("B", ScreenLayer::Popup);
    auto* sub = MakeScreen<ScreenASub>("Sub", ScreenLayer::Main);
    Start();
    // Start has shown all four screens. Pushing b puts an entry on the stack, so the count of 0 at
    // the end shows that hiding the others also empties it.
    gui->PushScreen(b, true);
    gui->ShowScreen(a1, true);
    EXPECT_TRUE(a1->IsShowed());
    EXPECT_TRUE(a2->IsShowed());
    EXPECT_FALSE(b->IsShowed());
    EXPECT_FALSE(sub->IsShowed());  // a subclass is another type
    EXPECT_EQ(gui->CountScreenInStack(), 0);
}

TEST_F(ScreensFixture, PushHidesTheStackUnlessPopupAndPopBringsItBack) {
    auto* a = MakeScreen<ScreenA>("A", ScreenLayer::Popup);
    auto* b = MakeScreen<ScreenB>("B", ScreenLayer::Popup);
    Start();
    gui->HideAll();
    gui->PopScreen();  // empty: nothing happens
    EXPECT_EQ(gui->CountScreenInStack(), 0);
    EXPECT_EQ(gui->GetTopPopupScreen(), nullptr);

    // The second argument says whether the screens already on the stack stay visible: with false,
    // pushing b hides a, though a keeps its place on the stack.
    gui->PushScreen(a, false);
    gui->PushScreen(b, false);
    EXPECT_FALSE(a->IsShowed());
    EXPECT_TRUE(b->IsShowed());
    EXPECT_EQ(gui->Stack(), (std::vector<GUIScreen*>{a, b}));
    EXPECT_EQ(gui->GetTopPopupScreen(), b);
    // Offsets are dealt out from the top of the stack down: the newest screen gets 0 and the one
    // under it 1.
    EXPECT_EQ(b->OffsetZ(), 0);
    EXPECT_EQ(a->OffsetZ(), 1);
    // Same layer: the higher offset is drawn above, so the pushed screen is drawn below.
    EXPECT_EQ(gui->Screens(), (std::vector<GUIScreen*>{b, a}));

    gui->PopScreen();
    EXPECT_FALSE(b->IsShowed());
    EXPECT_TRUE(a->IsShowed());
    EXPECT_EQ(gui->CountScreenInStack(), 1);

    gui->PushScreen(b, true);  // a popup keeps what is under it
    EXPECT_TRUE(a->IsShowed());
    EXPECT_TRUE(b->IsShowed());
    // Finds b by its type and pushes it again although it is already on top. The stack accepts the
    // duplicate, so a, b, b count 3.
    gui->PushScreen<ScreenB>(true);
    EXPECT_EQ(gui->CountScreenInStack(), 3);
}

TEST_F(ScreensFixture, HideAllAndHideScreenEvents) {
    auto* a = MakeScreen<ScreenA>("A", ScreenLayer::Main);
    auto* b = MakeScreen<ScreenB>("B", ScreenLayer::Popup);
    auto* c = MakeScreen<ScreenASub>("C", ScreenLayer::Popup);
    b->isCanCloseEvent = true;
    c->isCanCloseEvent = true;
    Start();
    c->Hide();
    // Taken after c is hidden, as the base for two checks: HideScreenEvents must add nothing to
    // it, and HideAll must add one.
    int cHides = c->hides;
    gui->HideScreenEvents();
    EXPECT_TRUE(a->IsShowed());
    EXPECT_FALSE(b->IsShowed());
    EXPECT_EQ(c->hides, cHides);  // it was hidden already: left alone
    gui->PushScreen(a, true);
    gui->HideAll();
    EXPECT_FALSE(a->IsShowed());
    EXPECT_EQ(c->hides, cHides + 1);  // every screen, shown or not
    EXPECT_EQ(gui->CountScreenInStack(), 0);
}

TEST_F(ScreensFixture, FindingIsByExactTypeAndMissingScreensWarn) {
    // Made before the ScreenA, so a lookup that also accepted subclasses could return this one for
    // it.
    auto* sub = MakeScreen<ScreenASub>("Sub", ScreenLayer::Main);
    auto* a = MakeScreen<ScreenA>("A", ScreenLayer::Main);
    Start();
    EXPECT_EQ(gui->FoundScreen<ScreenA>(), a);
    EXPECT_EQ(gui->FoundScreen<ScreenASub>(), sub);
    EXPECT_EQ(gui->FoundScreen(typeid(ScreenA)), a);
    EXPECT_EQ(gui->FoundScreen<ScreenMissing>(), nullptr);
    LogCapture log;
    gui->ShowScreen<ScreenMissing>();
    gui->HideScreen<ScreenMissing>();
    gui->PushScreen<ScreenMissing>(false);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Screen ScreenMissing not found!"), 3);
    gui->ShowScreen(nullptr);  // a caller that did not check: refused, not a crash
    EXPECT_EQ(log.Count(LogLevel::Error, "ShowScreen"), 1);
    gui->HideScreen<ScreenA>();
    EXPECT_FALSE(a->IsShowed());
}

TEST_F(ScreensFixture, OnShowComesOneFrameLaterAndOnHideAtOnce) {
    auto* a = MakeScreen<ScreenA>("A", ScreenLayer::Main);
    // currentScreens lists what Start shows. With a as its only entry, the first notice counted
    // below comes from Start alone.
    gui->currentScreens.clear();
    gui->currentScreens.push_back(Ref<GUIScreen>(a));
    Start();
    EXPECT_EQ(a->shows, 0);  // shown at start, told one frame later
    Frames(1);
    EXPECT_EQ(a->shows, 1);
    a->Show();  // showing a shown screen tells it again
    EXPECT_EQ(a->shows, 1);
    Frames(1);
    EXPECT_EQ(a->shows, 2);
    a->Hide();
    EXPECT_EQ(a->hides, 1);
    EXPECT_FALSE(a->gameObject().activeSelf());  // no fade effect: gone at once
    a->Hide();                                   // hiding a hidden screen tells it again
    EXPECT_EQ(a->hides, 2);
}

namespace {

struct EffectCase {
    const char* name;
    GUIScreen::EffectType effect;
    bool panel;
    // Whether endEffects is expected to rise when the appear effect ends; in this table only
    // scaling a panel does that.
    bool endEffect;
};

const EffectCase kEffectCases[] = {
    {"scale_panel", GUIScreen::EffectType::Scale, true, true},
    {"scale_screen", GUIScreen::EffectType::Scale, false, false},
    {"alpha_panel", GUIScreen::EffectType::Alpha, true, false},
    {"alpha_screen", GUIScreen::EffectType::Alpha, false, false},
    {"none", GUIScreen::EffectType::None, true, false},
};

class EffectTable : public ScreensFixture, public ::testing::WithParamInterface<EffectCase> {};

float Opacity(const Transform& t) {
    // Without a CanvasGroup a transform counts as opaque, so the same check serves the cases that
    // use no alpha effect.
    CanvasGroup* g = t.GetComponent<CanvasGroup>();
    return g ? g->alpha : 1.0f;
}

}  // namespace

TEST_P(EffectTable, AppearAndDisappear) {
    const EffectCase& c = GetParam();
    auto* s = MakeScreen<ScreenA>("S", ScreenLayer::Popup);
    // Nothing is left for Start to show, so the single notice counted below comes from this test's
    // own Show.
    gui->currentScreens.clear();
    RectTransform* panel = nullptr;
    if (c.panel) {
        GameObject* p = GameObject::CreateWith<RectTransform>("Panel", &s->transform());
        panel = static_cast<RectTransform*>(&p->transform());
        s->panelScreenTransform = Ref<RectTransform>(panel);
    }
    s->appearEffect = c.effect;
    s->fadeEffect = c.effect;
    Start();
    s->gameObject().SetActive(false);
    // The effect plays on the panel if the screen has one, else on the screen itself; the checks
    // have to read the same transform.
    Transform& target = panel ? static_cast<Transform&>(*panel) : s->transform();

    s->Show();
    EXPECT_TRUE(s->gameObject().activeSelf());
    if (c.effect == GUIScreen::EffectType::Scale) {
        EXPECT_FLOAT_EQ(target.localScale().x, 0);
    }
    if (c.effect == GUIScreen::EffectType::Alpha) {
        EXPECT_FLOAT_EQ(Opacity(target), 0);
    }
    Frames(1);
    EXPECT_EQ(s->shows, 1);
    if (c.effect != GUIScreen::EffectType::None) {
        EXPECT_TRUE(s->IsEffectRunning());
    }
    // The usual curve, 1 - 2^(-10t), gives 0.44 at t = 1/12, just over the limit.
    if (c.effect == GUIScreen::EffectType::Scale && !c.panel) {
        // Exponential ease-out: past 40 % after the first of twelve frames.
        EXPECT_GT(target.localScale().x, 0.4f);
    }
    EXPECT_EQ(s->endEffects, 0);
    Frames(12);
    EXPECT_FALSE(s->IsEffectRunning());
    EXPECT_FLOAT_EQ(target.localScale().x, 1);
    EXPECT_FLOAT_EQ(Opacity(target), 1);
    EXPECT_EQ(s->endEffects, c.endEffect ? 1 : 0);

    // The hide notice comes at once. With an effect the object stays active until the fade is
    // over: still there after 6 frames, gone after 14.
    s->Hide();
    EXPECT_EQ(s->hides, 1);
    if (c.effect == GUIScreen::EffectType::None) {
        EXPECT_FALSE(s->gameObject().activeSelf());
        return;
    }
    EXPECT_TRUE(s->gameObject().activeSelf());  // still fading
    Frames(6);
    EXPECT_TRUE(s->gameObject().activeSelf());
    Frames(8);
    EXPECT_FALSE(s->gameObject().activeSelf());
    if (c.effect == GUIScreen::EffectType::Scale) {
        EXPECT_FLOAT_EQ(target.localScale().x, 0);
    }
    if (c.effect == GUIScreen::EffectType::Alpha) {
        EXPECT_FLOAT_EQ(Opacity(target), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EffectTable, ::testing::ValuesIn(kEffectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreensFixture, ShownAtOnceAndShrinksAwayWhenHidden) {
    auto* s = MakeScreen<ScreenA>("S", ScreenLayer::Popup);
    s->appearEffect = GUIScreen::EffectType::None;
    s->fadeEffect = GUIScreen::EffectType::Scale;
    Start();
    EXPECT_FLOAT_EQ(s->transform().localScale().x, 1);
    s->Hide();
    Frames(3);
    float mid = s->transform().localScale().x;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 1);
    Frames(12);
    EXPECT_FALSE(s->gameObject().activeSelf());
    // Shown again: whole at once, whatever the fade left.
    s->Show();
    // The fade left the scale at 0 and no appear effect runs to raise it, so Show itself has to
    // put back 1.
    EXPECT_FLOAT_EQ(s->transform().localScale().x, 1);
    EXPECT_TRUE(s->gameObject().activeSelf());
}

TEST_F(ScreensFixture, ShowingWhileTheDisappearEffectRunsEndsShown) {
    auto* s = MakeScreen<ScreenA>("S", ScreenLayer::Popup);
    s->appearEffect = GUIScreen::EffectType::Alpha;
    s->fadeEffect = GUIScreen::EffectType::Alpha;
    Start();
    // Long enough for the appear effect to finish, so Hide begins from a fully shown screen and
    // Show then interrupts the fade after 5 frames.
    Frames(20);
    s->Hide();
    Frames(5);
    s->Show();
    Frames(60);
    EXPECT_TRUE(s->IsShowed());
    EXPECT_TRUE(s->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Opacity(s->transform()), 1);
}

TEST_F(ScreensFixture, EffectsRunWhileGameTimeIsFrozen) {
    auto* s = MakeScreen<ScreenA>("S", ScreenLayer::Popup);
    s->appearEffect = GUIScreen::EffectType::Scale;
    Start();
    Time::SetTimeScale(0);
    s->Show();
    Frames(20);
    EXPECT_FLOAT_EQ(s->transform().localScale().x, 1);
    // One notice for Start and one for Show: two showings without a frame between them are not
    // merged.
    EXPECT_EQ(s->shows, 2);
    // The time scale is global and would stay frozen for the tests that follow. The checks above
    // are EXPECTs, so this line is reached even if one fails.
    Time::SetTimeScale(1);
}

TEST_F(ScreensFixture, ListenerIsStoredThenCleared) {
    struct Listener : Component, game::IGuiListener {
        const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
    };
    auto* s = MakeScreen<ScreenA>("S", ScreenLayer::Main);
    auto* l = GameObject::Create("L")->AddComponent<Listener>();
    s->SetGuiListener(l);
    EXPECT_EQ(s->listener(), l);
    // Setting and clearing each notify the screen once, hence 1 here and 2 after ClearListener.
    EXPECT_EQ(s->listenerUpdates, 1);
    s->ClearListener();
    EXPECT_EQ(s->listener(), nullptr);
    EXPECT_EQ(s->listenerUpdates, 2);
}
