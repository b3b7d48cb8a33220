// Keyboard focus: moving it with the arrows and Tab, pressing with Return and
// Space, which widgets can take it, where it goes when its widget is covered or
// closed, and its outline in the draw list.
#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

class FocusTest : public UiFixture {
public:
    using UiFixture::MakeBox;

protected:
    EventSystem& events() { return Engine::Current().System<EventSystem>(); }
    void Key(KeyCode key) {
        Input::InjectKey(key);
        Engine::Current().Frame(1.0 / 60.0);
    }
    std::string Focused() {
        Selectable* s = events().focused();
        return s ? s->gameObject().name() : std::string("-");
    }
    // The frame quads of the outline in the last draw list.
    std::vector<UiDrawItem> Outline() {
        std::vector<UiDrawItem> out;
        for (const UiDrawItem& i : Engine::Current().System<UiSystem>().BuildDrawList())
            if (i.sprite == "frame") out.push_back(i);
        return out;
    }
};

}  // namespace

TEST_F(FocusTest, ArrowsMoveToTheNearestWidgetInTheirDirection) {
    // A B C
    // D   E       (E sits lower and a little to the right of C)
    MakeButton("A", {300, 800}, {200, 100}, nullptr);
    MakeButton("B", {700, 800}, {200, 100}, nullptr);
    MakeButton("C", {1100, 800}, {200, 100}, nullptr);
    MakeButton("D", {300, 500}, {200, 100}, nullptr);
    MakeButton("E", {1200, 480}, {200, 100}, nullptr);
    EXPECT_EQ(Focused(), "-");
    const struct {
        KeyCode key;
        const char* after;
    } steps[] = {
        {KeyCode::RightArrow, "A"},  // the first key only shows the focus
        {KeyCode::RightArrow, "B"},
        {KeyCode::RightArrow, "C"},
        {KeyCode::RightArrow, "C"},  // nothing further right
        {KeyCode::DownArrow, "E"},
        {KeyCode::LeftArrow, "D"},
        {KeyCode::UpArrow, "A"},
        {KeyCode::UpArrow, "A"},
        {KeyCode::DownArrow, "D"},
        // From B straight down there is nothing; the nearest below counts sideways double.
        {KeyCode::UpArrow, "A"},
        {KeyCode::RightArrow, "B"},
        {KeyCode::DownArrow, "D"},
    };
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(Focused(), s.after);
    }
}

TEST_F(FocusTest, TabGoesInReadingOrderAndWraps) {
    // Made out of order; a slightly lower widget in the same row still reads left to right.
    MakeButton("Second", {700, 805}, {200, 100}, nullptr);
    MakeButton("Fourth", {300, 400}, {200, 100}, nullptr);
    MakeButton("First", {300, 800}, {200, 100}, nullptr);
    MakeButton("Third", {1100, 790}, {200, 100}, nullptr);
    std::vector<std::string> order;
    for (Selectable* s : events().FocusCandidates())
        order.push_back(s->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        Key(KeyCode::Tab);
        seen.push_back(Focused());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"First", "Second", "Third", "Fourth", "First", "Second"}));
}

TEST_F(FocusTest, ReturnAndSpacePressTheFocusedWidgetOnlyWhileTheFocusIsShown) {
    int left = 0, right = 0;
    MakeButton("Left", {400, 500}, {200, 100}, &left);
    MakeButton("Right", {800, 500}, {200, 100}, &right);
    // No focus yet: the keys are left to others.
    Key(KeyCode::Return);
    Key(KeyCode::Space);
    EXPECT_EQ(left + right, 0);
    EXPECT_FALSE(events().UsedKey(KeyCode::Space));

    Key(KeyCode::Tab);
    Key(KeyCode::Return);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(events().UsedKey(KeyCode::Return));
    Key(KeyCode::RightArrow);
    Key(KeyCode::Space);
    EXPECT_EQ(right, 1);
    EXPECT_TRUE(events().UsedKey(KeyCode::Space));
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(events().UsedKey(KeyCode::Space));  // only for the frame of the press

    // A tap hides the focus; Return is free again until a navigation key.
    Tap(1500, 900);
    EXPECT_EQ(Focused(), "-");
    Key(KeyCode::Return);
    EXPECT_EQ(right, 1);
    Key(KeyCode::DownArrow);
    EXPECT_EQ(Focused(), "Right");  // the focus comes back where it was
}

TEST_F(FocusTest, OnlyWidgetsATapWouldReachTakeTheFocus) {
    struct Case {
        const char* name;
        std::function<void(Button* target, FocusTest& t)> setUp;
    };
    const Case cases[] = {
        {"not interactable", [](Button* b, FocusTest&) { b->interactable = false; }},
        {"group forbids interaction",
         [](Button* b, FocusTest&) { b->gameObject().AddComponent<CanvasGroup>()->interactable = false; }},
        {"inactive", [](Button* b, FocusTest&) { b->gameObject().SetActive(false); }},
        {"disabled", [](Button* b, FocusTest&) { b->set_enabled(false); }},
        {"covered by a panel",
         [](Button*, FocusTest& t) {
             t.MakeBox("Cover", {500, 500}, {400, 400})->gameObject().AddComponent<Image>();
         }},
        {"scrolled out of a mask",
         [](Button* b, FocusTest& t) {
             RectTransform* view = t.MakeBox("View", {1500, 500}, {200, 200});
             view->gameObject().AddComponent<RectMask2D>();
             b->transform().SetParent(view, false);
             static_cast<RectTransform*>(&b->transform())->SetAnchoredPosition({400, 0});
         }},
        {"no size",
         [](Button* b, FocusTest&) {
             static_cast<RectTransform*>(&b->transform())->SetSizeDelta({0, 0});
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine fresh;
        UiFixture::SetUp();
        Button* target = MakeButton("Target", {500, 500}, {200, 100}, nullptr);
        MakeButton("Other", {500, 900}, {200, 100}, nullptr);
        tc.setUp(target, *this);
        std::vector<Selectable*> c = events().FocusCandidates();
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c.front()->gameObject().name(), "Other");
    }
}

TEST_F(FocusTest, APopupTakesTheFocusAndGivesItBackWhenItCloses) {
    // The scope is the topmost open popup, else the whole window, as a screen manager gives it.
    MakeButton("Play", {500, 600}, {300, 100}, nullptr);
    int opened = 0;
    Button* settings = MakeButton("Settings", {500, 400}, {300, 100}, &opened);
    RectTransform* popup = MakeBox("Popup", {960, 540}, {1920, 1080});
    popup->gameObject().AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    Button* close = MakeButton("Close", {1500, 900}, {100, 100}, nullptr, popup);
    Button* sound = MakeButton("Sound", {900, 500}, {200, 100}, nullptr, popup);
    popup->gameObject().SetActive(false);
    settings->onClick.AddListener([popup] { popup->gameObject().SetActive(true); });
    close->onClick.AddListener([popup] { popup->gameObject().SetActive(false); });
    events().SetFocusScopeProvider([popup, sound]() -> EventSystem::FocusScope {
        if (popup->gameObject().activeSelf()) return {&popup->gameObject(), sound};
        return {};
    });

    Key(KeyCode::DownArrow);
    EXPECT_EQ(Focused(), "Play");
    Key(KeyCode::DownArrow);
    Key(KeyCode::Return);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Focused(), "Sound");  // the popup's preferred widget, at once
    Key(KeyCode::UpArrow);
    EXPECT_EQ(Focused(), "Close");
    Key(KeyCode::Space);
    EXPECT_EQ(Focused(), "Settings");  // back on what opened it
    // Opened again, the popup remembers its own last focus.
    Key(KeyCode::Return);
    EXPECT_EQ(Focused(), "Close");
}

TEST_F(FocusTest, TheOutlineFramesTheFocusedWidgetWhileShown) {
    MakeButton("A", {500, 500}, {200, 100}, nullptr);
    EXPECT_TRUE(Outline().empty());
    Key(KeyCode::Tab);
    std::vector<UiDrawItem> rims = Outline();
    ASSERT_EQ(rims.size(), 2u);
    // Drawn last, over everything, around the widget's rectangle (400..600 x 450..550).
    const auto& list = Engine::Current().System<UiSystem>().BuildDrawList();
    EXPECT_EQ(list.back().sprite, "frame");
    for (const UiDrawItem& r : rims) {
        EXPECT_LT(r.corners[0].x, 400);
        EXPECT_LT(r.corners[0].y, 450);
        EXPECT_GT(r.corners[2].x, 600);
        EXPECT_GT(r.corners[2].y, 550);
    }
    EXPECT_EQ(rims.back().color, events().focusColor);
    Tap(1500, 900);
    EXPECT_TRUE(Outline().empty());
}

TEST_F(FocusTest, AnArrowAtThePagedViewsEdgeTurnsThePageAndGoesOnIntoIt) {
    // Two pages of two buttons in a 600-wide view; nothing else on the screen.
    RectTransform* view = MakeBox("View", {960, 540}, {600, 300});
    view->gameObject().AddComponent<RectMask2D>();
    RectTransform* content = MakeRect("Content", view, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    for (int p = 0; p < 2; ++p) {
        RectTransform* page =
            MakeRect("Page" + std::to_string(p), content, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        for (int b = 0; b < 2; ++b)
            MakeButton("P" + std::to_string(p) + "B" + std::to_string(b), {150.0f + 300.0f * b, 150},
                       {200, 100}, nullptr, page);
    }
    auto* scroll = view->gameObject().AddComponent<ScrollSnapRect>();
    scroll->container = Ref<RectTransform>(content);
    scroll->Init(0, 2);
    const struct {
        KeyCode key;
        const char* after;
        int page;
    } steps[] = {
        {KeyCode::RightArrow, "P0B0", 0}, {KeyCode::RightArrow, "P0B1", 0}, {KeyCode::RightArrow, "P1B0", 1},
        {KeyCode::RightArrow, "P1B1", 1}, {KeyCode::RightArrow, "P1B1", 1},  // the last page: nowhere to go
        {KeyCode::LeftArrow, "P1B0", 1},  {KeyCode::LeftArrow, "P0B1", 0},
    };
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(Focused(), s.after);
        EXPECT_EQ(scroll->currentPage(), s.page);
    }
}
