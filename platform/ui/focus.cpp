// The event system's keyboard focus: which widgets can take it, moving it with
// the arrows and Tab, pressing with Return and Space, and its outline.
#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace engine {

namespace {

// The selectable that a graphic belongs to: on its object or the nearest above.
Selectable* SelectableOf(GameObject* from) {
    for (GameObject* g = from; g; g = g->parent())
        for (size_t i = 0; i < g->componentCount(); ++i)
            if (auto* s = dynamic_cast<Selectable*>(g->componentAt(i));
                s && s->alive() && s->isActiveAndEnabled())
                return s;
    return nullptr;
}

Rect ScreenRect(const Selectable& s) {
    auto* rt = dynamic_cast<RectTransform*>(&s.transform());
    return rt ? rt->GetWorldRect() : Rect{};
}

bool IsBelow(const Selectable& s, const GameObject* root) {
    for (const GameObject* g = &s.gameObject(); g; g = g->parent())
        if (g == root) return true;
    return false;
}

bool Contains(const std::vector<Selectable*>& list, const Selectable* s) {
    return s && std::find(list.begin(), list.end(), s) != list.end();
}

// Rows from the top of the screen, left to right within a row. Centres closer in
// height than half the lower widget share a row.
void SortReadingOrder(std::vector<Selectable*>& list) {
    struct Item {
        Selectable* s;
        Rect r;
        int row = 0;
    };
    std::vector<Item> items;
    for (Selectable* s : list)
        items.push_back({s, ScreenRect(*s)});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.r.center().y > b.r.center().y; });
    for (size_t i = 1, start = 0; i < items.size(); ++i) {
        const Item& first = items[start];
        float tolerance = 0.5f * std::min(first.r.height, items[i].r.height);
        if (first.r.center().y - items[i].r.center().y > tolerance) start = i;
        items[i].row = static_cast<int>(start);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.row != b.row) return a.row < b.row;
        return a.r.center().x < b.r.center().x;
    });
    for (size_t i = 0; i < items.size(); ++i)
        list[i] = items[i].s;
}

void PressSelectable(Selectable& s) {
    if (auto* button = dynamic_cast<Button*>(&s)) {
        button->Press();
        return;
    }
    // Any other widget that takes clicks gets one, as from a tap at its centre.
    if (auto* handler = dynamic_cast<IPointerClickHandler*>(&s); handler && handler->AcceptsClicks()) {
        PointerEventData data;
        data.position = data.pressPosition = ScreenRect(s).center();
        data.pointerPress = data.pointerCurrentRaycast = &s.gameObject();
        s.OnPointerClick(&data);
    }
}

}  // namespace

std::vector<Selectable*> EventSystem::FocusCandidates() {
    FocusScope scope = focusScope_ ? focusScope_() : FocusScope{};
    UiSystem& ui = Engine::Current().System<UiSystem>();
    ui.Rebuild(false);
    std::vector<Selectable*> out;
    for (const UiSystem::HitEntry& h : ui.hitList()) {
        Selectable* s = SelectableOf(&h.graphic->gameObject());
        if (!s || Contains(out, s) || !s->IsInteractable()) continue;
        if (scope.root && !IsBelow(*s, scope.root)) continue;
        Rect r = ScreenRect(*s);
        if (r.width <= 0 || r.height <= 0) continue;
        // A tap at the centre must reach it: nothing on top, not clipped away.
        Graphic* top = ui.HitTest(r.center());
        if (!top || SelectableOf(&top->gameObject()) != s) continue;
        out.push_back(s);
    }
    SortReadingOrder(out);
    return out;
}

bool EventSystem::UsedKey(KeyCode key) const {
    return std::find(usedKeys_.begin(), usedKeys_.end(), key) != usedKeys_.end();
}

void EventSystem::SetFocus(Selectable* selectable) {
    focused_ = Ref<Selectable>(selectable);
    focusShown_ = selectable != nullptr;
    if (selectable) Focus(selectable, focusScope_ ? focusScope_() : FocusScope{});
}

void EventSystem::Focus(Selectable* s, const FocusScope& scope) {
    focused_ = Ref<Selectable>(s);
    GameObject* root = scope.root;
    for (auto& [r, last] : lastFocus_)
        if (r.get() == root) {
            last = Ref<Selectable>(s);
            return;
        }
    lastFocus_.emplace_back(Ref<GameObject>(root), Ref<Selectable>(s));
    // Scopes that are gone are forgotten (a null root stays: it is "everything").
    lastFocus_.erase(std::remove_if(lastFocus_.begin(), lastFocus_.end(),
                                    [](const auto& e) { return e.first.raw() && !e.first; }),
                     lastFocus_.end());
}

void EventSystem::KeepFocusValid(const std::vector<Selectable*>& candidates, const FocusScope& scope) {
    // A focus the player has not moved yet goes to the preferred widget as soon as it
    // can take it (a screen that builds its widgets a frame after it opened).
    if (focusByDefault_ && scope.preferred && focused_.get() != scope.preferred &&
        Contains(candidates, scope.preferred)) {
        Focus(scope.preferred, scope);
        focusByDefault_ = false;
        return;
    }
    if (Contains(candidates, focused_.get())) return;
    Selectable* next = nullptr;
    for (const auto& [r, last] : lastFocus_)
        if (r.get() == scope.root && Contains(candidates, last.get())) next = last.get();
    if (!next && Contains(candidates, scope.preferred)) next = scope.preferred;
    bool fallback = false;
    if (!next && !candidates.empty()) {
        next = candidates.front();
        fallback = true;
    }
    if (next)
        Focus(next, scope);
    else
        focused_.reset();
    focusByDefault_ = fallback;
}

void EventSystem::MoveFocus(const std::vector<Selectable*>& candidates, Vector2 direction, bool turnPage) {
    Selectable* from = focused_.get();
    if (!from) return;
    Vector2 origin = ScreenRect(*from).center();
    // The nearest widget ahead, weighing sideways distance double, so that Down from
    // a row goes to the widget below rather than to one diagonally nearer.
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : candidates) {
        if (s == from) continue;
        Vector2 d = ScreenRect(*s).center() - origin;
        float ahead = d.x * direction.x + d.y * direction.y;
        if (ahead < 1.0f) continue;
        float aside = std::fabs(d.x * direction.y - d.y * direction.x);
        if (aside > 2.0f * ahead) continue;  // more beside than ahead
        float score = ahead + 2.0f * aside;
        if (!best || score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    if (best) {
        Focus(best, focusScope_ ? focusScope_() : FocusScope{});
        return;
    }
    // At the edge of a paged view the page turns (at once, so that its widgets can be
    // reached now) and the focus goes on into it.
    if (direction.x == 0 || !turnPage) return;
    for (GameObject* g = from->gameObject().parent(); g; g = g->parent())
        if (ScrollSnapRect* view = g->GetComponent<ScrollSnapRect>()) {
            const int page = view->currentPage() + (direction.x > 0 ? 1 : -1);
            if (page < 0 || page >= view->pageCount()) return;
            view->SetPage(page);
            MoveFocus(FocusCandidates(), direction, false);
            return;
        }
}

void EventSystem::HandleFocusKeys(const std::vector<KeyEvent>& keys) {
    bool anyKey = false;
    for (const KeyEvent& k : keys)
        anyKey = anyKey || k.down;
    if (!anyKey && !focusShown_) return;

    FocusScope scope = focusScope_ ? focusScope_() : FocusScope{};
    std::vector<Selectable*> candidates = FocusCandidates();
    if (focusShown_) KeepFocusValid(candidates, scope);
    for (const KeyEvent& k : keys) {
        if (!k.down) continue;
        Vector2 direction;
        switch (k.key) {
            case KeyCode::LeftArrow:
                direction = {-1, 0};
                break;
            case KeyCode::RightArrow:
                direction = {1, 0};
                break;
            case KeyCode::UpArrow:
                direction = {0, 1};
                break;
            case KeyCode::DownArrow:
                direction = {0, -1};
                break;
            case KeyCode::Tab:
            case KeyCode::Return:
            case KeyCode::Space:
                break;
            default:
                continue;
        }
        const bool press = k.key == KeyCode::Return || k.key == KeyCode::Space;
        if (press) {
            // Without a shown focus the key is left to whoever else reads it.
            Selectable* s = focusShown_ ? focused_.get() : nullptr;
            if (!s) continue;
            usedKeys_.push_back(k.key);
            PressSelectable(*s);
            // The press may have opened or closed screens.
            scope = focusScope_ ? focusScope_() : FocusScope{};
            candidates = FocusCandidates();
            KeepFocusValid(candidates, scope);
            continue;
        }
        usedKeys_.push_back(k.key);
        if (!focusShown_ || !focused_) {
            // The first navigation key shows where the focus is.
            focusShown_ = true;
            KeepFocusValid(candidates, scope);
            continue;
        }
        focusByDefault_ = false;
        if (k.key == KeyCode::Tab) {
            auto it = std::find(candidates.begin(), candidates.end(), focused_.get());
            if (it != candidates.end() && ++it == candidates.end()) it = candidates.begin();
            if (it != candidates.end()) Focus(*it, scope);
        } else {
            MoveFocus(candidates, direction);
        }
    }
}

void EventSystem::EmitFocus(std::vector<UiDrawItem>& out) const {
    Selectable* s = focused();
    if (!s || !s->isActiveAndEnabled()) return;
    Rect r = ScreenRect(*s);
    if (r.width <= 0 || r.height <= 0) return;
    // A dark rim outside a bright one reads on light and dark backgrounds alike.
    const struct {
        float margin;
        Color color;
    } rims[] = {{focusMargin + 3.0f, Color{0.05f, 0.05f, 0.08f, 0.7f}}, {focusMargin, focusColor}};
    for (const auto& rim : rims) {
        UiDrawItem item;
        item.kind = UiDrawItem::Kind::Quad;
        item.sprite = "frame";
        item.color = rim.color;
        float x0 = r.xMin() - rim.margin, y0 = r.yMin() - rim.margin;
        float x1 = r.xMax() + rim.margin, y1 = r.yMax() + rim.margin;
        item.corners[0] = {x0, y0};
        item.corners[1] = {x0, y1};
        item.corners[2] = {x1, y1};
        item.corners[3] = {x1, y0};
        out.push_back(item);
    }
}

}  // namespace engine
