// The paged scroll view: Init, gliding, snapping drags, fast swipes, indicators.
#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

// A 600x400 view centred at (960, 540) with three pages, indicators below and
// previous / next buttons beside it.
class ScrollTest : public UiFixture {
protected:
    // `Init` is left to the tests and no frame runs after the scroll component is added, because
    // the first frame without an `Init` makes the view set itself up from its children.
    void SetUp() override {
        UiFixture::SetUp();
        view = MakeBox("View", {960, 540}, {600, 400});
        view->gameObject().AddComponent<Image>();
        view->gameObject().AddComponent<RectMask2D>();
        // Content and pages stretch over their parents with no extra size, so each page is as
        // large as the view and one page step is 600 units.
        content = MakeRect("Content", view, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        for (int i = 0; i < 3; ++i) {
            RectTransform* page =
                MakeRect("Page" + std::to_string(i), content, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
            pages.push_back(page);
        }
        icons = MakeBox("Icons", {960, 300}, {300, 40});
        prev = MakeButton("Prev", {600, 540}, {80, 80}, nullptr);
        next = MakeButton("Next", {1320, 540}, {80, 80}, nullptr);
        scroll = view->gameObject().AddComponent<ScrollSnapRect>();
        scroll->container = Ref<RectTransform>(content);
        scroll->pageSelectionIcons = Ref<RectTransform>(icons);
        scroll->prevButton = Ref<Button>(prev);
        scroll->nextButton = Ref<Button>(next);
        scroll->selectedPage = "dot_on";
        scroll->unselectedPage = "dot_off";
    }
    float ContentX() const { return content->anchoredPosition().x; }
    // Finds the lit dot by its sprite name. It returns -1 when none is lit and the last one when
    // several are.
    int SelectedIndicator() const {
        int found = -1;
        for (size_t i = 0; i < scroll->indicators().size(); ++i)
            if (scroll->indicators()[i]->GetComponent<Image>()->sprite == "dot_on")
                found = static_cast<int>(i);
        return found;
    }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    RectTransform* icons = nullptr;
    std::vector<RectTransform*> pages;
    Button* prev = nullptr;
    Button* next = nullptr;
    ScrollSnapRect* scroll = nullptr;
};

}  // namespace

TEST_F(ScrollTest, InitLaysOutPagesAndShowsTheStartPageAtOnce) {
    scroll->Init(1, 3);
    EXPECT_EQ(scroll->pageCount(), 3);
    EXPECT_EQ(scroll->currentPage(), 1);
    // Page n is shown with the content at -600 * n. The start page is placed directly, with no
    // glide to wait for.
    EXPECT_FLOAT_EQ(ContentX(), -600);
    EXPECT_FALSE(scroll->isLerping());
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(pages[i]->anchoredPosition().x, 600.0f * i);
    // Page 1 is the one in the view.
    ExpectRectNear(pages[1]->GetWorldRect(), {660, 340, 600, 400});
    ASSERT_EQ(scroll->indicators().size(), 3u);
    EXPECT_EQ(SelectedIndicator(), 1);
    EXPECT_TRUE(prev->interactable);
    EXPECT_TRUE(next->interactable);
}

TEST_F(ScrollTest, StartPageIsClampedAndEndsLookOff) {
    // Page 7 of 3 becomes the last index, 2, so the content sits at -1200; -3 becomes 0. The
    // button that would lead past the end is switched off each time.
    scroll->Init(7, 3);
    EXPECT_EQ(scroll->currentPage(), 2);
    EXPECT_FLOAT_EQ(ContentX(), -1200);
    EXPECT_FALSE(next->interactable);
    EXPECT_TRUE(prev->interactable);
    scroll->Init(-3, 3);
    EXPECT_EQ(scroll->currentPage(), 0);
    EXPECT_FALSE(prev->interactable);
    // A second Init replaces the indicators instead of adding to them.
    EXPECT_EQ(scroll->indicators().size(), 3u);
    // The indicator list is right at once, but the icon objects are counted after a frame has
    // passed.
    Frames(1);
    EXPECT_EQ(icons->childCount(), 3);
}

TEST_F(ScrollTest, LerpToPageGlidesAndLands) {
    scroll->Init(0, 3);
    scroll->LerpToPage(2);
    // The dot changes when the glide starts, not when it arrives.
    EXPECT_EQ(SelectedIndicator(), 2);
    Frames(1);
    EXPECT_LT(ContentX(), 0);
    EXPECT_GT(ContentX(), -1200);
    // Two seconds of frames. The exact comparison after them requires the glide to finish on its
    // target, not just come ever closer to it.
    Frames(120);
    EXPECT_FLOAT_EQ(ContentX(), -1200);
    EXPECT_FALSE(scroll->isLerping());
    EXPECT_EQ(scroll->currentPage(), 2);
    scroll->LerpToPage(99);  // clamped
    EXPECT_EQ(scroll->currentPage(), 2);
}

// With a time scale of 0 the game clock stands still, so the glide has to run on unscaled time.
// The scale is set through a static call, so it is put back to 1 at the end for whatever runs
// next.
TEST_F(ScrollTest, GlidesWhileGameTimeIsFrozen) {
    scroll->Init(0, 3);
    Time::SetTimeScale(0);
    scroll->LerpToPage(1);
    Frames(120);
    EXPECT_FLOAT_EQ(ContentX(), -600);
    Time::SetTimeScale(1);
}

TEST_F(ScrollTest, SlowDragsSnapToTheNearestPage) {
    struct Case {
        const char* name;
        float dx;
        int page;
    };
    // Half a page is 300: a drag of 250 falls short and returns, 350 passes it. Dragging right on
    // page 0 has no page to reach.
    const Case cases[] = {
        {"short drag snaps back", -250, 0}, {"past half a page", -350, 1}, {"wrong way", 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->Init(0, 3);
        // Spread over a whole second, the drag is too slow to count as a swipe, so distance alone
        // decides. The page is already chosen one frame after the drag, while the content may
        // still be gliding.
        Input::InjectDrag({960, 540}, {960 + c.dx, 540}, 60);  // one second
        Frames(61);
        EXPECT_EQ(scroll->currentPage(), c.page);
        Frames(120);
        EXPECT_FLOAT_EQ(ContentX(), -600.0f * c.page);
    }
}

TEST_F(ScrollTest, ContentFollowsTheFingerDuringADrag) {
    scroll->Init(1, 3);
    Input::InjectDrag({960, 540}, {860, 540}, 10);
    // Six frames show five of the ten steps of 10 pixels, so the content is at -600 - 50 with the
    // finger still down.
    Frames(6);  // half way: 50 pixels
    EXPECT_NEAR(ContentX(), -650, 1e-3f);
}

TEST_F(ScrollTest, AFastSwipeMovesOnePage) {
    scroll->Init(0, 3);
    // 150 pixels in 0.1 s: not past half a page, but fast.
    Input::InjectDrag({960, 540}, {810, 540}, 6);
    Frames(8);
    EXPECT_EQ(scroll->currentPage(), 1);
    Frames(120);
    EXPECT_FLOAT_EQ(ContentX(), -600);
    // Backwards, and at the first page a swipe back stays.
    Input::InjectDrag({960, 540}, {1110, 540}, 6);
    Frames(130);
    EXPECT_EQ(scroll->currentPage(), 0);
    Input::InjectDrag({960, 540}, {1110, 540}, 6);
    Frames(130);
    EXPECT_EQ(scroll->currentPage(), 0);
    EXPECT_FLOAT_EQ(ContentX(), 0);
    // A short fast flick under the distance threshold just snaps back.
    Input::InjectDrag({960, 540}, {900, 540}, 3);
    Frames(130);
    EXPECT_EQ(scroll->currentPage(), 0);
}

TEST_F(ScrollTest, IndicatorsAndButtonsChangePages) {
    scroll->Init(0, 3);
    Frames(1);
    // The dot's place is read from its live rectangle, so the test does not depend on how the view
    // spaces the indicators.
    Rect dot = scroll->indicators()[2]->GetComponent<Image>()->rectTransform()->GetWorldRect();
    Tap(dot.center().x, dot.center().y);
    EXPECT_EQ(scroll->currentPage(), 2);
    Frames(120);
    EXPECT_FLOAT_EQ(ContentX(), -1200);
    Tap(600, 540);  // previous
    EXPECT_EQ(scroll->currentPage(), 1);
    Tap(1320, 540);  // next
    EXPECT_EQ(scroll->currentPage(), 2);
    Tap(1320, 540);  // next at the last page: off, nothing happens
    EXPECT_EQ(scroll->currentPage(), 2);
}

// The drag begins right on the button, since page 0 starts at (660, 340) and adding (300, 200)
// gives (960, 540). Once the press becomes a drag it belongs to the scroll view, and letting go
// must not click.
TEST_F(ScrollTest, DraggingFromAButtonOnAPageScrollsInsteadOfPressing) {
    int clicks = 0;
    MakeButton("Level", {300, 200}, {200, 100}, &clicks, pages[0]);  // page-local: centre of the view
    scroll->Init(0, 3);
    Input::InjectDrag({960, 540}, {500, 540}, 6);
    Frames(130);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(scroll->currentPage(), 1);
    // Pages outside the view take no taps: the view clips them.
    Tap(360, 540);  // where the level button is now, outside the view
    EXPECT_EQ(clicks, 0);
    // `SetPage` moves without a glide, so the tap that follows directly finds the button back in
    // the centre.
    scroll->SetPage(0);
    Tap(960, 540);
    EXPECT_EQ(clicks, 1);
}

// The page count, the list and the content position are reset at once, while the icon objects are
// checked a frame later. With no pages there is no valid index to clamp to, so a glide request has
// to be ignored.
TEST_F(ScrollTest, ResetPanelsForgetsThePages) {
    scroll->Init(2, 3);
    scroll->ResetPanels();
    EXPECT_EQ(scroll->pageCount(), 0);
    EXPECT_TRUE(scroll->indicators().empty());
    EXPECT_FLOAT_EQ(ContentX(), 0);
    Frames(1);
    EXPECT_EQ(icons->childCount(), 0);
    scroll->LerpToPage(1);  // nothing to go to
    EXPECT_FALSE(scroll->isLerping());
}

// Without an `Init`, one frame is enough for the view to count the three children of its container
// and start at page 0.
TEST_F(ScrollTest, UninitialisedViewUsesItsChildren) {
    Frames(1);
    EXPECT_EQ(scroll->pageCount(), 3);
    EXPECT_EQ(scroll->currentPage(), 0);
}
