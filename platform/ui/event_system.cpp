// The UI system (canvases, draw list, hit list) and the event system that
// routes pointers to widgets and, past them, to the 3D scene.
#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/ui.h"

namespace engine {

// EventSystem's constructor asks for the other two itself, so this order matches its needs.
void EnsureUiSystems() {
    Engine& e = Engine::Current();
    e.System<InputSystem>();
    e.System<UiSystem>();
    e.System<EventSystem>();
}

// ============================================================================
// UI SYSTEM
// ============================================================================

UiSystem::UiSystem() = default;

// Adding a canvas twice leaves one entry. The list holds plain pointers that later passes
// dereference, so a canvas has to be removed before it is destroyed.
void UiSystem::AddCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

void UiSystem::RefreshCanvases() {
    // Loops over a copy, because a Refresh that ended in AddCanvas or RemoveCanvas would
    // invalidate iterators into canvases_.
    auto copy = canvases_;
    for (Canvas* c : copy)
        c->Refresh();
}

void UiSystem::OnInput() {
    RefreshCanvases();
}

void UiSystem::OnRender() {
    RefreshCanvases();
}

namespace {

// Always fills `out`, with sizes clamped at zero: spans 0..10 and 20..30 give x0 = 20, x1 = 10 and
// width 0. All edges are read before `out` is written, so it may be the same object as an input,
// as in Walk.
bool Intersect(const Rect& a, const Rect& b, Rect& out) {
    float x0 = std::fmax(a.xMin(), b.xMin()), y0 = std::fmax(a.yMin(), b.yMin());
    float x1 = std::fmin(a.xMax(), b.xMax()), y1 = std::fmin(a.yMax(), b.yMax());
    out = Rect{x0, y0, std::fmax(0.0f, x1 - x0), std::fmax(0.0f, y1 - y0)};
    return x1 > x0 && y1 > y0;
}

float Cross(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Inside the quad (either winding; zero-area quads hold nothing).
bool InQuad(const Vector2 c[4], Vector2 p) {
    // The point is inside when it never lies on opposite sides of two edges. In the square (0,0),
    // (0,1), (1,1), (1,0), the point (0.5,0.5) gives -0.5 for every edge; (2,0.5) gives -2 for the
    // first and +1 for the third, so it is outside. A zero, on an edge line, sets neither flag.
    bool neg = false, pos = false;
    for (int i = 0; i < 4; ++i) {
        float d = Cross(c[i], c[(i + 1) % 4], p);
        if (d < 0) neg = true;
        if (d > 0) pos = true;
    }
    // Needed for a quad collapsed to one point: each cross product is then 0, neither flag is set,
    // and without this test it would hold every point.
    float area = Cross(c[0], c[1], c[2]) + Cross(c[0], c[2], c[3]);
    return area != 0 && !(neg && pos);
}

bool InClip(const Rect& r, Vector2 p) {
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace

// Goes depth first, parents before children, so both lists end up ordered back to front. `alpha`,
// `blocks` and `clip` are passed by value: a change reaches the subtree but not the siblings. An
// inactive object cuts off its whole subtree.
void UiSystem::Walk(GameObject* go, float alpha, bool blocks, const Rect* clip, bool withDraw) {
    if (!go->activeSelf()) return;
    auto* rt = dynamic_cast<RectTransform*>(&go->transform());
    Rect ownClip;
    if (rt) {
        if (CanvasGroup* g = rt->canvasGroup()) {
            // Groups multiply, so 0.5 inside 0.5 draws at 0.25. Once an outer group stops
            // blocking, an inner one cannot turn it back on.
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
        }
        if (Graphic* gr = rt->graphic()) {
            Vector3 w[4];
            rt->GetWorldCorners(w);
            Vector2 c[4] = {{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}, {w[3].x, w[3].y}};
            // Alpha plays no part here: a fully transparent graphic still takes hits while it is a
            // raycast target.
            if (blocks && gr->raycastTarget) {
                // The clip is copied by value because `clip` may point at an `ownClip` in a
                // caller's stack frame, which is gone by the time HitTest reads the entry.
                HitEntry h{gr, {c[0], c[1], c[2], c[3]}, clip ? *clip : Rect{}, clip != nullptr};
                hits_.push_back(h);
            }
            if (withDraw) gr->EmitDraw(drawList_, c, alpha, clip);
        }
        // Done after the object's own graphic was handled, so a mask cuts its children but not
        // itself. Nested masks narrow to their overlap.
        if (rt->rectMask()) {
            Rect r = rt->GetWorldRect();
            if (clip) Intersect(*clip, r, r);
            ownClip = r;
            clip = &ownClip;
        }
    }
    for (size_t i = 0; i < go->childCount(); ++i)
        Walk(go->child(i), alpha, blocks, clip, withDraw);
}

// Hits are rebuilt every time but the draw list only on request, so a raycast between frames
// leaves the last draw list as it was.
void UiSystem::Rebuild(bool withDraw) {
    RefreshCanvases();
    hits_.clear();
    if (withDraw) drawList_.clear();
    std::vector<Canvas*> order;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) order.push_back(c);
    // A higher sortingOrder is walked later, so it draws on top and is hit first. The instance id
    // settles ties, which keeps the order independent of when canvases were added.
    std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->instanceId() < b->instanceId();
    });
    for (Canvas* c : order)
        Walk(&c->gameObject(), 1.0f, true, nullptr, withDraw);
    if (withDraw) {
        if (const EventSystem* events = Engine::Current().FindSystem<EventSystem>())
            events->EmitFocus(drawList_);
        DrawPadCursor();
    }
}

// Over everything, and never in the way of a tap: a ring with a dot, white on a
// dark rim so it shows on the sky and on the pavement alike.
void UiSystem::DrawPadCursor() {
    InputSystem* in = Engine::Current().FindSystem<InputSystem>();
    if (!in || !in->padCursor().visible) return;
    const Vector2 p = in->padCursor().position;
    // Six percent of the shorter screen side, but at least 36: a side of 1080 gives 65, a side of
    // 400 would give 24 and so gets 36.
    const float size = std::max(
        36.0f, std::round(0.06f * static_cast<float>(std::min(UiScreen::width(), UiScreen::height()))));
    auto quad = [&](const char* sprite, float s, Color color) {
        UiDrawItem item;
        item.sprite = sprite;
        item.color = color;
        const float r = s * 0.5f;
        item.corners[0] = {p.x - r, p.y - r};
        item.corners[1] = {p.x - r, p.y + r};
        item.corners[2] = {p.x + r, p.y + r};
        item.corners[3] = {p.x + r, p.y - r};
        drawList_.push_back(item);
    };
    const Color rim{0.05f, 0.06f, 0.08f, 0.75f};
    quad("circle", size, {0.05f, 0.06f, 0.08f, 0.2f});
    // The rim is 4 larger than the white shape and drawn before it, so 2 units of dark show on
    // each side.
    quad("ring", size + 4, rim);
    quad("ring", size, Color::white());
    quad("circle", size * 0.25f + 4, rim);
    quad("circle", size * 0.25f, Color::white());
}

// The reference is to the member list, so the next call overwrites what an earlier caller still
// holds.
const std::vector<UiDrawItem>& UiSystem::BuildDrawList() {
    Rebuild(true);
    return drawList_;
}

// Searches from the back, since the last entry walked is the topmost. It reads the hits of the
// latest Rebuild, so callers rebuild first to avoid stale corners or graphics.
Graphic* UiSystem::HitTest(Vector2 p) const {
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (it->clipped && !InClip(it->clip, p)) continue;
        if (InQuad(it->corners, p)) return it->graphic;
    }
    return nullptr;
}

Graphic* UiSystem::Raycast(Vector2 screenPoint) {
    Rebuild(false);
    return HitTest(screenPoint);
}

// ============================================================================
// EVENT SYSTEM
// ============================================================================

EventSystem::EventSystem() {
    Engine& e = Engine::Current();
    e.System<InputSystem>();
    e.System<UiSystem>();
    sceneRaycaster_ = [](Vector2 p) { return Physics::PickAtScreenPoint(p); };
}

Graphic* EventSystem::RaycastUI(Vector2 screenPoint) {
    return Engine::Current().System<UiSystem>().Raycast(screenPoint);
}

namespace {

template <class I>
Component* FindHandler(GameObject* from) {
    for (GameObject* g = from; g; g = g->parent())
        for (size_t i = 0; i < g->componentCount(); ++i) {
            Component* c = g->componentAt(i);
            if (!c->alive() || !c->isActiveAndEnabled()) continue;
            if (dynamic_cast<I*>(c)) return c;
        }
    return nullptr;
}

// A handler may decline through AcceptsClicks, in which case FindClickTarget goes on looking, up
// to the parents.
bool AcceptsClick(Component* c) {
    if (!c->alive() || !c->isActiveAndEnabled()) return false;
    auto* h = dynamic_cast<IPointerClickHandler*>(c);
    return h && h->AcceptsClicks();
}

// Calls OnPointerClick on the components of `go` chosen by `pick`; they may destroy things.
template <class Pick>
void DeliverClick(GameObject* go, const PointerEventData& data, Pick pick) {
    // Collects first and calls afterwards, because a handler may destroy `go` or its other
    // components. The shared token outlives its component, so `alive` can be read before each call
    // without touching a dead one.
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> comps;
    for (size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (pick(c)) comps.emplace_back(c, c->token());
    }
    for (auto& [c, tok] : comps)
        if (tok->alive) c->OnPointerClick(&data);
}

}  // namespace

GameObject* EventSystem::FindClickTarget(GameObject* from) {
    for (GameObject* g = from; g; g = g->parent())
        for (size_t i = 0; i < g->componentCount(); ++i)
            if (AcceptsClick(g->componentAt(i))) return g;
    return nullptr;
}

// Tracks are not removed on release; Down resets the old one when the same id presses again.
EventSystem::PointerTrack& EventSystem::Track(int id) {
    for (auto& t : tracks_)
        if (t.id == id) return t;
    tracks_.push_back(PointerTrack{});
    tracks_.back().id = id;
    return tracks_.back();
}

void EventSystem::OnInput() {
    InputSystem* in = Engine::Current().FindSystem<InputSystem>();
    usedKeys_.clear();
    if (!in) return;
    // A local copy, so nothing a handler does to the input system can change the list being looped
    // over.
    std::vector<PointerEvent> events = in->pointerEvents();
    // Keys first: a press and a tap in one frame act in that order.
    HandleFocusKeys(in->keyEvents());
    for (const PointerEvent& e : events) {
        PointerTrack& t = Track(e.pointerId);
        switch (e.type) {
            case PointerEvent::Type::Down:
                // Ending the old press as cancelled still sends OnPointerUp or OnEndDrag, so no
                // handler is left in its pressed state, but no click is made.
                if (t.down) Up(t, e.position, true);  // a lost release
                Down(t, e.position);
                break;
            case PointerEvent::Type::Move:
                Move(t, e.position);
                break;
            case PointerEvent::Type::Up:
                Up(t, e.position, false);
                break;
            case PointerEvent::Type::Cancel:
                Up(t, e.position, true);
                break;
        }
    }
}

void EventSystem::Down(PointerTrack& t, Vector2 p) {
    // Pointing and keys do not fight over the focus: a press puts it out of sight.
    focusShown_ = false;
    float now = Time::realtimeSinceStartup();
    t.down = true;
    t.dragging = false;
    t.press.reset();
    t.pressHit.reset();
    t.dragHandler.reset();
    t.pressHandlerOwner.reset();
    t.data = PointerEventData{};
    t.data.pointerId = t.id;
    t.data.position = t.data.pressPosition = p;
    t.data.pressTime = now;
    t.lastPosition = p;
    t.lastTime = now;

    UiSystem& ui = Engine::Current().System<UiSystem>();
    ui.Rebuild(false);
    // UI wins over the scene: any graphic hit ends the search, even one with no handler at all.
    if (Graphic* g = ui.HitTest(p)) {
        t.overUI = true;
        GameObject* hit = &g->gameObject();
        // The click, drag and press targets are looked up separately and may differ: on a button
        // inside a scrolling list, the click can go to the button and the drag to the list.
        t.pressHit = Ref<GameObject>(hit);
        t.press = Ref<GameObject>(FindClickTarget(hit));
        t.dragHandler = Ref<Component>(FindHandler<IDragHandler>(hit));
        t.data.pointerPress = t.press.get();
        t.data.pointerCurrentRaycast = hit;
        if (Component* ph = FindHandler<IPointerPressHandler>(hit)) {
            t.pressHandlerOwner = Ref<Component>(ph);
            dynamic_cast<IPointerPressHandler*>(ph)->OnPointerDown(t.data);
        }
        return;
    }
    t.overUI = false;
    Component* c = sceneRaycaster_ ? sceneRaycaster_(p) : nullptr;
    if (c) {
        // In the scene the picked object itself is the target, without a search through parents.
        // No drag handler is set, so such a press never becomes a drag.
        t.press = Ref<GameObject>(&c->gameObject());
        t.pressHit = t.press;
        t.data.pointerPress = t.data.pointerCurrentRaycast = &c->gameObject();
    }
}

void EventSystem::Move(PointerTrack& t, Vector2 p) {
    if (!t.down) return;
    float now = Time::realtimeSinceStartup();
    t.data.delta = p - t.data.position;
    t.data.position = p;
    // When no time has passed, lastPosition stays put, so the next sample covers the whole
    // distance. Smoothing takes 60% of the new value: 100 followed by 200 gives 160.
    float dt = now - t.lastTime;
    if (dt > 0) {
        Vector2 v = (p - t.lastPosition) / dt;
        // A little smoothing so that one uneven frame does not decide a swipe.
        t.data.velocity = t.data.velocity.sqrMagnitude() > 0 ? Vector2::Lerp(t.data.velocity, v, 0.6f) : v;
        t.lastPosition = p;
        t.lastTime = now;
    }
    // Measures straight from the press point, not along the path. A UI press without a drag
    // handler keeps its click target however far it moves.
    if (!t.dragging && (p - t.data.pressPosition).magnitude() >= dragThreshold) {
        // A finger sliding over the scene is no tap on what it started on.
        if (!t.overUI) t.press.reset();
        if (Component* h = t.dragHandler.get()) {
            t.dragging = true;
            t.data.dragging = true;
            // The press turns into a drag: no click, and the pressed look ends.
            if (Component* ph = t.pressHandlerOwner.get())
                if (ph != h) dynamic_cast<IPointerPressHandler*>(ph)->OnPointerUp(t.data);
            // A component that handles both press and drag stays the press owner and gets its
            // OnPointerUp at release.
            if (t.pressHandlerOwner.get() != h) t.pressHandlerOwner.reset();
            t.press.reset();
            dynamic_cast<IDragHandler*>(h)->OnBeginDrag(t.data);
        }
    }
    // Also runs for the move that began the drag, with only that move's delta: with a threshold of
    // 10, moves to 4 and then 12 give a first delta of 8. The handler is fetched again because
    // OnBeginDrag may have destroyed it.
    if (t.dragging)
        if (Component* h = t.dragHandler.get()) dynamic_cast<IDragHandler*>(h)->OnDrag(t.data);
}

void EventSystem::Up(PointerTrack& t, Vector2 p, bool cancelled) {
    if (!t.down) return;
    t.down = false;
    t.data.delta = p - t.data.position;
    t.data.position = p;
    // Sent for cancelled presses too, and before OnEndDrag or the click.
    if (Component* ph = t.pressHandlerOwner.get())
        dynamic_cast<IPointerPressHandler*>(ph)->OnPointerUp(t.data);
    if (t.dragging) {
        if (Component* h = t.dragHandler.get()) dynamic_cast<IDragHandler*>(h)->OnEndDrag(t.data);
    } else if (!cancelled && t.press) {
        GameObject* pressed = t.press.get();
        if (t.overUI) {
            UiSystem& ui = Engine::Current().System<UiSystem>();
            // Rebuilt because the layout may have changed since the press, not least through the
            // OnPointerUp just sent.
            ui.Rebuild(false);
            Graphic* g = ui.HitTest(p);
            GameObject* now = g ? FindClickTarget(&g->gameObject()) : nullptr;
            t.data.pointerCurrentRaycast = g ? &g->gameObject() : nullptr;
            // Compares click targets, not graphics: pressing a button's label and releasing on its
            // icon still clicks.
            if (now == pressed) DeliverClick(pressed, t.data, [](Component* c) { return AcceptsClick(c); });
        } else {
            Component* c = sceneRaycaster_ ? sceneRaycaster_(p) : nullptr;
            // The scene is picked again, and the click counts only on the same object. Here it
            // goes to every enabled component, without asking AcceptsClicks.
            if (c && &c->gameObject() == pressed)
                DeliverClick(pressed, t.data,
                             [](Component* comp) { return comp->alive() && comp->isActiveAndEnabled(); });
        }
    }
    t.dragging = false;
    t.press.reset();
    t.pressHit.reset();
    t.dragHandler.reset();
    t.pressHandlerOwner.reset();
}

}  // namespace engine
