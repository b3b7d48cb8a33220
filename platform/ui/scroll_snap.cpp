// The paged scroll view: pages side by side, snapping drags, fast swipes,
// page indicators and previous / next buttons.
#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace engine {

// Shows one page at a time by sliding a container sideways inside a view as wide as a page. Init
// lays out the pages, builds the indicators and hooks up the buttons; Start calls it when nobody
// else has. Buttons, indicators and finished drags end in LerpToPage, which sets a target that
// Update glides to, while SetPage jumps there at once. A drag moves the container directly and
// holds the glide off until it ends. The current page changes when a glide starts, not when it
// arrives.
ENGINE_REGISTER(ScrollSnapRect) {
    t.Field("container", &ScrollSnapRect::container);
    t.Field("startingPage", &ScrollSnapRect::startingPage);
    t.Field("fastSwipeThresholdTime", &ScrollSnapRect::fastSwipeThresholdTime);
    t.Field("fastSwipeThresholdDistance", &ScrollSnapRect::fastSwipeThresholdDistance);
    t.Field("decelerationRate", &ScrollSnapRect::decelerationRate);
    t.Field("prevButton", &ScrollSnapRect::prevButton);
    t.Field("nextButton", &ScrollSnapRect::nextButton);
    t.Field("pageSelectionIcons", &ScrollSnapRect::pageSelectionIcons);
    t.Field("unselectedPage", &ScrollSnapRect::unselectedPage);
    t.Field("selectedPage", &ScrollSnapRect::selectedPage);
    t.Field("unselectedColor", &ScrollSnapRect::unselectedColor);
    t.Field("selectedColor", &ScrollSnapRect::selectedColor);
    t.Field("indicatorSize", &ScrollSnapRect::indicatorSize);
    t.Field("indicatorSpacing", &ScrollSnapRect::indicatorSpacing);
    t.Check([](const ScrollSnapRect& s, CheckContext& ctx) {
        // The rate scales the step Update takes towards the target, so at 0 a glide would stand
        // still without ending.
        if (s.decelerationRate <= 0) ctx.Problem("decelerationRate", "needs to be above 0");
        if (s.fastSwipeThresholdTime < 0) ctx.Problem("fastSwipeThresholdTime", "must not be negative");
    });
}

// Measured on the view itself, not on the container, and read afresh on each call. It is 0 without
// a RectTransform.
float ScrollSnapRect::pageWidth() const {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    return rt ? rt->rect().width : 0.0f;
}

// Pages extend to the right, so the container moves left to show them: page 2 at a width of 300
// needs x = -600.
float ScrollSnapRect::PagePosition(int page) const {
    return -static_cast<float>(page) * pageWidth();
}

// The inverse of PagePosition, rounded. At a width of 300, x = -430 gives 1.43 and so page 1,
// while -460 gives 1.53 and page 2. Positions dragged past either end are clamped to the first or
// last page.
int ScrollSnapRect::NearestPage() const {
    RectTransform* c = container.get();
    float w = pageWidth();
    if (!c || pageCount_ <= 0 || w <= 0) return 0;
    int p = static_cast<int>(std::lround(-c->anchoredPosition().x / w));
    return Mathf::Clamp(p, 0, pageCount_ - 1);
}

void ScrollSnapRect::LayoutPages() {
    RectTransform* c = container.get();
    if (!c) return;
    float w = pageWidth();
    // The page count comes from the caller and may exceed the children there are. Children beyond
    // the count are left where they stand.
    int n = std::min(pageCount_, c->childCount());
    for (int i = 0; i < n; ++i)
        if (auto* page = dynamic_cast<RectTransform*>(c->GetChild(i)))
            page->SetAnchoredPosition({static_cast<float>(i) * w, page->anchoredPosition().y});
}

void ScrollSnapRect::ClearIndicators() {
    for (Ref<Button>& b : indicators_)
        if (Button* btn = b.get()) {
            // Gone from sight at once; the object itself goes at the end of the frame.
            btn->gameObject().SetActive(false);
            Destroy(&btn->gameObject());
        }
    indicators_.clear();
}

// May be called again for a new set of pages: the old indicators and button listeners are removed
// first.
void ScrollSnapRect::Init(int startBlock, int countPanel) {
    // Keeps a later Start from replacing this setup with startingPage and the child count.
    initialised_ = true;
    ClearIndicators();
    pageCount_ = countPanel > 0 ? countPanel : 0;
    LayoutPages();

    // The listeners hold this reference instead of a plain pointer, so a click after the view is
    // gone does nothing.
    Ref<ScrollSnapRect> self(this);
    if (RectTransform* icons = pageSelectionIcons.get()) {
        float step = indicatorSize.x + indicatorSpacing;
        // Centres the row on its parent. Three pages with a size of 20 and a spacing of 10 have a
        // step of 30 and sit at -30, 0 and 30.
        float first = -0.5f * step * static_cast<float>(pageCount_ - 1);
        for (int i = 0; i < pageCount_; ++i) {
            GameObject* go = GameObject::CreateWith<RectTransform>("Page " + std::to_string(i + 1), icons);
            auto* rt = static_cast<RectTransform*>(&go->transform());
            rt->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {first + step * static_cast<float>(i), 0},
                          indicatorSize);
            go->AddComponent<Image>();
            Button* b = go->AddComponent<Button>();
            b->onClick.AddListener([self, i] {
                if (ScrollSnapRect* s = self.get()) s->LerpToPage(i);
            });
            indicators_.push_back(Ref<Button>(b));
        }
    }
    if (Button* prev = prevButton.get()) {
        // Without this a second Init would leave two listeners on the button, and one click would
        // turn two pages.
        prev->onClick.RemoveListener(prevHandle_);
        prevHandle_ = prev->onClick.AddListener([self] {
            if (ScrollSnapRect* s = self.get()) s->PreviousScreen();
        });
    }
    if (Button* next = nextButton.get()) {
        next->onClick.RemoveListener(nextHandle_);
        nextHandle_ = next->onClick.AddListener([self] {
            if (ScrollSnapRect* s = self.get()) s->NextScreen();
        });
    }
    // Comes last because MarkPage, called from SetPage, colours the indicators just made and needs
    // the new page count.
    SetPage(pageCount_ > 0 ? Mathf::Clamp(startBlock, 0, pageCount_ - 1) : 0);
}

// Leaves a view with no pages, scrolled to the start. MarkPage(0) then disables both buttons,
// since 0 > 0 and 0 < -1 are false. The container's children stay, and so does initialised_.
void ScrollSnapRect::ResetPanels() {
    ClearIndicators();
    pageCount_ = 0;
    lerp_ = false;
    dragging_ = false;
    if (RectTransform* c = container.get()) c->SetAnchoredPosition({0, c->anchoredPosition().y});
    MarkPage(0);
}

// Sets the current page and everything that displays it, without moving the container. The
// previous button is off on the first page and the next button on the last.
void ScrollSnapRect::MarkPage(int page) {
    currentPage_ = page;
    for (int i = 0; i < static_cast<int>(indicators_.size()); ++i)
        if (Button* b = indicators_[i].get())
            if (Image* img = b->GetComponent<Image>()) {
                bool on = i == page;
                img->sprite = on ? selectedPage : unselectedPage;
                img->color = on ? selectedColor : unselectedColor;
            }
    if (Button* prev = prevButton.get()) prev->interactable = page > 0;
    if (Button* next = nextButton.get()) next->interactable = page < pageCount_ - 1;
}

void ScrollSnapRect::SetPage(int aPageIndex) {
    int p = pageCount_ > 0 ? Mathf::Clamp(aPageIndex, 0, pageCount_ - 1) : 0;
    // Stops a running glide, which would otherwise pull the container away from the page set here.
    lerp_ = false;
    if (RectTransform* c = container.get())
        c->SetAnchoredPosition({PagePosition(p), c->anchoredPosition().y});
    MarkPage(p);
}

// MarkPage runs right away, so a second press of the next button during a glide from page 0 counts
// from page 1 and aims for page 2.
void ScrollSnapRect::LerpToPage(int aPageIndex) {
    if (pageCount_ <= 0) return;
    int p = Mathf::Clamp(aPageIndex, 0, pageCount_ - 1);
    lerpTo_ = PagePosition(p);
    lerp_ = true;
    MarkPage(p);
}

void ScrollSnapRect::NextScreen() {
    if (currentPage_ < pageCount_ - 1) LerpToPage(currentPage_ + 1);
}

void ScrollSnapRect::PreviousScreen() {
    if (currentPage_ > 0) LerpToPage(currentPage_ - 1);
}

void ScrollSnapRect::Start() {
    // Views that nobody initialises show the container's children as their pages.
    if (!initialised_ && container) Init(startingPage, container->childCount());
}

void ScrollSnapRect::Update() {
    if (!lerp_ || dragging_) return;
    RectTransform* c = container.get();
    if (!c) {
        lerp_ = false;
        return;
    }
    float x = c->anchoredPosition().x;
    // Real time, so that the view glides while the game is frozen.
    float k = Mathf::Clamp01(decelerationRate * Time::unscaledDeltaTime());
    // Covers a share of the remaining way: a rate of 10 and a frame of 0.016 s cover 16 percent.
    // The clamp to 1 keeps a long frame from overshooting the target.
    x = x + (lerpTo_ - x) * k;
    // The steps shrink with the distance, so the last quarter unit is closed in one go to let the
    // glide end.
    if (std::fabs(x - lerpTo_) < 0.25f) {
        x = lerpTo_;
        lerp_ = false;
    }
    c->SetAnchoredPosition({x, c->anchoredPosition().y});
}

// The buttons are separate objects that may outlive the view, so its listeners are taken off them.
void ScrollSnapRect::OnDestroy() {
    if (Button* prev = prevButton.get()) prev->onClick.RemoveListener(prevHandle_);
    if (Button* next = nextButton.get()) next->onClick.RemoveListener(nextHandle_);
}

void ScrollSnapRect::OnBeginDrag(const PointerEventData& data) {
    RectTransform* c = container.get();
    if (!c || pageCount_ <= 0) return;
    dragging_ = true;
    lerp_ = false;
    // Measured from the press, so the pages stay under the finger.
    dragStartPointer_ = data.pressPosition;
    dragStartTime_ = data.pressTime;
    // The container may be caught in the middle of a glide, so its actual position is noted rather
    // than that of the current page.
    dragStartX_ = c->anchoredPosition().x;
}

void ScrollSnapRect::OnDrag(const PointerEventData& data) {
    RectTransform* c = container.get();
    if (!dragging_ || !c) return;
    RectTransform* p = c->parentRect();
    float scale = p ? std::fabs(p->lossyScale().x) : 1.0f;
    if (!(scale > 0)) scale = 1.0f;
    // Pointer distances are in pixels and positions in the parent's units: 60 pixels at a scale of
    // 2 move the container by 30. The position is not limited here; past the first or last page it
    // is OnEndDrag that brings it back.
    float x = dragStartX_ + (data.position.x - dragStartPointer_.x) / scale;
    c->SetAnchoredPosition({x, c->anchoredPosition().y});
}

void ScrollSnapRect::OnEndDrag(const PointerEventData& data) {
    if (!dragging_) return;
    // Applies the final pointer position, which NearestPage reads below. It has to come before
    // dragging_ is cleared, because OnDrag does nothing without it.
    OnDrag(data);
    dragging_ = false;
    float dx = data.position.x - dragStartPointer_.x;
    float dt = Time::realtimeSinceStartup() - dragStartTime_;
    // The swipe distance is compared in screen pixels, not in canvas units.
    if (dt < fastSwipeThresholdTime && std::fabs(dx) > fastSwipeThresholdDistance) {
        // A short fast swipe turns one page from where the drag began.
        int target = currentPage_ + (dx < 0 ? 1 : -1);
        // A swipe beyond the first or last page is clamped to that page, so the container glides
        // back to it.
        LerpToPage(Mathf::Clamp(target, 0, std::max(pageCount_ - 1, 0)));
    } else {
        LerpToPage(NearestPage());
    }
}

}  // namespace engine
