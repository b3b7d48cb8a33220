// The input queue and the frame's view of it.
#include "platform/input.h"

#include <algorithm>
#include <cmath>

#include "platform/rendering.h"

namespace engine {

namespace {
// Looks the system up again on each call, so the free functions below keep no state of their own
// and work on the engine that is current at that moment.
InputSystem& Sys() {
    return Engine::Current().System<InputSystem>();
}
}  // namespace

// ============================================================================
// INPUT SYSTEM
// ============================================================================

void InputSystem::Queue(PointerEvent e, int framesAhead) {
    Pending p;
    // At least one frame ahead, even when framesAhead is zero or negative: an event queued during
    // frame 10 is due in frame 11 or later. That keeps the lists of the running frame unchanged
    // once its input phase is over.
    p.frame = Time::frameCount() + static_cast<std::uint64_t>(std::max(framesAhead, 1));
    p.pointer = e;
    pending_.push_back(p);
}

void InputSystem::Queue(KeyEvent e, int framesAhead) {
    Pending p;
    p.frame = Time::frameCount() + static_cast<std::uint64_t>(std::max(framesAhead, 1));
    p.kind = Kind::Key;
    p.key = e;
    pending_.push_back(p);
}

void InputSystem::Queue(PadEvent e, int framesAhead) {
    Pending p;
    p.frame = Time::frameCount() + static_cast<std::uint64_t>(std::max(framesAhead, 1));
    p.kind = Kind::Pad;
    p.pad = e;
    pending_.push_back(p);
}

void InputSystem::QueueScroll(float notches, int framesAhead) {
    // A NaN or an infinity is dropped here, because added to frameScroll_ it would spoil the sum
    // for the whole frame.
    if (!std::isfinite(notches)) return;
    Pending p;
    p.frame = Time::frameCount() + static_cast<std::uint64_t>(std::max(framesAhead, 1));
    p.kind = Kind::Scroll;
    p.scroll = notches;
    pending_.push_back(p);
}

void InputSystem::QueueRecorded(const InputRecord& r) {
    Pending p = r;
    // A record for frame 40 queued while the count is 41 goes to frame 42; one for frame 50 keeps
    // its frame, and with it its distance from the other records.
    p.frame = std::max<std::uint64_t>(r.frame, Time::frameCount() + 1);
    pending_.push_back(p);
}

// Finds the pointer's entry or adds one at the origin, not pressed. The reference points into
// pointers_, so a later call that adds a pointer may invalidate it; use it before calling State
// again.
InputSystem::PointerState& InputSystem::State(int pointerId) {
    for (auto& s : pointers_)
        if (s.id == pointerId) return s;
    pointers_.push_back(PointerState{pointerId, {}, false});
    return pointers_.back();
}

// Rebuilds the frame's view: the per-frame lists start empty, while held keys, pointer states and
// pads carry over from earlier frames. Due events are then applied one by one, so each handler
// sees the state its predecessors left.
void InputSystem::OnInput() {
    frame_ = Time::frameCount();
    framePointers_.clear();
    frameKeys_.clear();
    frameScroll_ = 0;
    // Events keep their queueing order; the ones not yet due stay queued.
    std::vector<Pending> due, later;
    for (const Pending& p : pending_)
        (p.frame > frame_ ? later : due).push_back(p);
    // The queue is replaced before any event is handled, so an event queued from the recorder
    // lands in pending_ and not in the list being walked.
    pending_ = std::move(later);
    for (const Pending& p : due) {
        if (recorder_) {
            InputRecord taken = p;
            // Stamped with the frame that really took the event in, which may be later than the
            // one it was due in. Only queued events reach the recorder; keys and pointer events
            // made from a pad do not, since replaying the pad event makes them again.
            taken.frame = frame_;
            recorder_(taken);
        }
        switch (p.kind) {
            case Kind::Pointer:
                TakePointer(p.pointer);
                break;
            case Kind::Key:
                TakeKey(p.key);
                break;
            case Kind::Pad:
                TakePad(p.pad);
                break;
            case Kind::Scroll:
                frameScroll_ += p.scroll;
                break;
        }
    }
    // Last, so that the sticks include this frame's axis events, and on every frame, because a
    // stick held still sends no new events but must keep the cursor moving.
    MoveCursor();
}

// Lists the event for the frame and updates the pointer's lasting state. Hiding the pad cursor
// comes first, so the Cancel of a tap in progress stands in the list ahead of the event that
// caused it. That nested call carries kPadPointerId and so does not hide the cursor again.
void InputSystem::TakePointer(const PointerEvent& e) {
    // The mouse or a finger takes over from the pad's cursor.
    if (e.pointerId != kPadPointerId && cursor_.visible) HideCursor();
    framePointers_.push_back(e);
    PointerState& s = State(e.pointerId);
    // Stored for every type of event, so the last position can still be asked for after Up or
    // Cancel.
    s.position = e.position;
    if (e.type == PointerEvent::Type::Down) s.down = true;
    if (e.type == PointerEvent::Type::Up || e.type == PointerEvent::Type::Cancel) s.down = false;
}

// A repeated down is listed again in frameKeys_ but held_ keeps one entry per key, so a single
// release ends the hold. A release with no press before it is listed and changes nothing else.
void InputSystem::TakeKey(const KeyEvent& e) {
    frameKeys_.push_back(e);
    auto it = std::find(held_.begin(), held_.end(), e.key);
    if (e.down && it == held_.end()) held_.push_back(e.key);
    if (!e.down && it != held_.end()) held_.erase(it);
}

// ============================================================================
// GAME PADS
// ============================================================================

InputSystem::PadState* InputSystem::Pad(int pad) {
    for (auto& p : pads_)
        if (p.pad == pad) return &p;
    return nullptr;
}

void InputSystem::TakePad(const PadEvent& e) {
    PadState* pad = Pad(e.pad);
    switch (e.type) {
        case PadEvent::Type::Connected:
            // A second announcement of a known pad changes nothing, so its axes and held buttons
            // survive.
            if (!pad) pads_.push_back(PadState{e.pad, {0, 0, 0, 0, 0, 0}, {}});
            return;
        case PadEvent::Type::Disconnected: {
            if (!pad) return;
            // What the pad held is let go, so nothing stays pressed after it is gone.
            std::vector<PadButton> held = pad->held;
            // The offset from the start of the vector gives the index to erase. The held buttons
            // were copied before this because the erase destroys or overwrites them.
            pads_.erase(pads_.begin() + (pad - pads_.data()));
            for (PadButton b : held)
                PadButtonChanged(b, false);
            if (pads_.empty()) HideCursor();
            return;
        }
        case PadEvent::Type::Button: {
            // A device that was never announced is taken as connected now.
            if (!pad) {
                pads_.push_back(PadState{e.pad, {0, 0, 0, 0, 0, 0}, {}});
                pad = &pads_.back();
            }
            auto it = std::find(pad->held.begin(), pad->held.end(), e.button);
            // True for a press of a button already held and for a release of one that is not.
            // Without this a repeated press of A would send a second pointer Down in the middle of
            // a tap.
            if (e.down == (it != pad->held.end())) return;  // no change
            if (e.down)
                pad->held.push_back(e.button);
            else
                pad->held.erase(it);
            PadButtonChanged(e.button, e.down);
            return;
        }
        case PadEvent::Type::Axis: {
            if (!pad) {
                pads_.push_back(PadState{e.pad, {0, 0, 0, 0, 0, 0}, {}});
                pad = &pads_.back();
            }
            int i = static_cast<int>(e.axis);
            // Guards the array against an axis number outside the enum, such as one cast from a
            // device's raw number.
            if (i < 0 || i >= 6) return;
            // Triggers rest at 0 and cannot go below it; sticks span -1..1. A reading that is not
            // finite counts as rest.
            float lo = i >= static_cast<int>(PadAxis::LeftTrigger) ? 0.0f : -1.0f;
            pad->axes[i] = std::isfinite(e.value) ? std::clamp(e.value, lo, 1.0f) : 0.0f;
            return;
        }
    }
}

// Turns a change of a pad button into the key or pointer event it stands for, handing it straight
// to TakeKey or TakePointer so that it belongs to the same frame. TakePad filters out repeats
// before it gets here.
void InputSystem::PadButtonChanged(PadButton button, bool down) {
    switch (button) {
        case PadButton::DPadUp:
        case PadButton::DPadDown:
        case PadButton::DPadLeft:
        case PadButton::DPadRight: {
            // Moving the focus: the cursor steps aside.
            if (down) HideCursor();
            KeyCode k = button == PadButton::DPadUp     ? KeyCode::UpArrow
                        : button == PadButton::DPadDown ? KeyCode::DownArrow
                        : button == PadButton::DPadLeft ? KeyCode::LeftArrow
                                                        : KeyCode::RightArrow;
            // Press and release are both passed on, but only the press hides the cursor.
            TakeKey({k, down});
            return;
        }
        case PadButton::A:
            // The press decides what the release will be, and the two flags remember it. If A went
            // down as Return and the stick then shows the cursor, letting go still releases Return
            // and sends no stray pointer Up.
            if (down) {
                if (cursor_.visible) {
                    cursorTapping_ = true;
                    TakePointer({PointerEvent::Type::Down, kPadPointerId, cursor_.position});
                } else {
                    returnFromA_ = true;
                    TakeKey({KeyCode::Return, true});
                }
            } else if (cursorTapping_) {
                cursorTapping_ = false;
                TakePointer({PointerEvent::Type::Up, kPadPointerId, cursor_.position});
            } else if (returnFromA_) {
                returnFromA_ = false;
                TakeKey({KeyCode::Return, false});
            }
            return;
        case PadButton::B:
            TakeKey({KeyCode::Escape, down});
            return;
        case PadButton::Start:
            TakeKey({KeyCode::Pause, down});
            return;
        default:
            return;
    }
}

// A tap in progress ends as Cancel, not Up, so hiding the cursor does not complete a click. With
// the flag cleared, the later release of A sends nothing.
void InputSystem::HideCursor() {
    if (cursorTapping_) {
        cursorTapping_ = false;
        TakePointer({PointerEvent::Type::Cancel, kPadPointerId, cursor_.position});
    }
    cursor_.visible = false;
}

// Moves the cursor and adds the zoom for one frame from the sticks' current deflection. It uses
// unscaled time, so both go on at the same pace whatever the game's time scale is.
void InputSystem::MoveCursor() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float dt = Time::unscaledDeltaTime();
    // Past the dead zone the deflection is rescaled to 0..1 and squared: slow and
    // exact near the middle, quick at the edge.
    auto shaped = [](float m) {
        // A deflection of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, squared 0.25: a quarter of full
        // speed. At 0.2 the result is 0, so motion starts without a jump.
        float t = std::clamp((m - kDeadZone) / (1.0f - kDeadZone), 0.0f, 1.0f);
        return t * t;
    };
    Vector2 stick;
    float zoom = 0;
    for (const PadState& p : pads_) {
        // Pads report y downwards and the screen grows upwards, hence the minus. With several pads
        // the stick pushed furthest wins; they are not added up.
        Vector2 s{p.axes[static_cast<int>(PadAxis::LeftX)], -p.axes[static_cast<int>(PadAxis::LeftY)]};
        if (s.magnitude() > stick.magnitude()) stick = s;
        float ry = -p.axes[static_cast<int>(PadAxis::RightY)];
        if (std::fabs(ry) > std::fabs(zoom)) zoom = ry;
    }
    if (std::fabs(zoom) > kDeadZone)
        frameScroll_ += (zoom > 0 ? 1 : -1) * shaped(std::fabs(zoom)) * kStickZoomRate * dt;

    const float m = stick.magnitude();
    if (m > kDeadZone) {
        if (!cursor_.visible) {
            // Centred only the first time; after being hidden the cursor comes back where it was
            // left.
            if (!cursorPlaced_) cursor_.position = {w * 0.5f, h * 0.5f};
            cursorPlaced_ = true;
            cursor_.visible = true;
        }
        // Dividing by m leaves the direction alone, and the cap at 1 keeps a diagonal with a
        // length above 1 from running faster. At 0.6 on a screen 1000 pixels high the speed is
        // 0.25 * 0.9 * 1000 = 225 pixels a second.
        cursor_.position += stick / m * (shaped(std::min(m, 1.0f)) * kCursorSpeed * h * dt);
    }
    // Kept on the screen, also when the window shrinks under it.
    Vector2 kept{std::clamp(cursor_.position.x, 0.0f, std::max(w - 1, 0.0f)),
                 std::clamp(cursor_.position.y, 0.0f, std::max(h - 1, 0.0f))};
    bool moved = m > kDeadZone || kept.x != cursor_.position.x || kept.y != cursor_.position.y;
    cursor_.position = kept;
    // A pressed tap follows the cursor as a drag, also when only the clamping shifted it. Without
    // A held the cursor moves without any pointer events.
    if (moved && cursorTapping_) TakePointer({PointerEvent::Type::Move, kPadPointerId, cursor_.position});
}

bool InputSystem::KeyHeld(KeyCode key) const {
    return std::find(held_.begin(), held_.end(), key) != held_.end();
}

// A pointer that has not been seen yet gives the origin, the same value as a real touch in the
// bottom-left corner.
Vector2 InputSystem::PointerPosition(int pointerId) const {
    for (auto& s : pointers_)
        if (s.id == pointerId) return s.position;
    return {};
}

bool InputSystem::PointerDown(int pointerId) const {
    for (auto& s : pointers_)
        if (s.id == pointerId) return s.down;
    return false;
}

// ============================================================================
// QUERIES AND INJECTION
// ============================================================================

namespace Input {

void QueuePointer(PointerEvent::Type type, int pointerId, Vector2 position) {
    Sys().Queue(PointerEvent{type, pointerId, position});
}

void QueueKey(KeyCode key, bool down) {
    Sys().Queue(KeyEvent{key, down});
}

void QueueScroll(float notches) {
    Sys().QueueScroll(notches);
}

// Both directions travel through the queue like the buttons do, so a disconnect stays behind the
// button events queued before it.
void QueuePadConnected(int pad, bool connected) {
    PadEvent e;
    e.type = connected ? PadEvent::Type::Connected : PadEvent::Type::Disconnected;
    e.pad = pad;
    Sys().Queue(e);
}

void QueuePadButton(int pad, PadButton button, bool down) {
    PadEvent e;
    e.type = PadEvent::Type::Button;
    e.pad = pad;
    e.button = button;
    e.down = down;
    Sys().Queue(e);
}

void QueuePadAxis(int pad, PadAxis axis, float value) {
    PadEvent e;
    e.type = PadEvent::Type::Axis;
    e.pad = pad;
    e.axis = axis;
    e.value = value;
    Sys().Queue(e);
}

// Down and Up fall in the same frame, so IsPointerDown is already false when the frame is queried;
// the tap shows only in pointerEvents().
void InjectTap(float x, float y, int pointerId) {
    InputSystem& s = Sys();
    s.Queue(PointerEvent{PointerEvent::Type::Down, pointerId, {x, y}});
    s.Queue(PointerEvent{PointerEvent::Type::Up, pointerId, {x, y}});
}

void InjectDrag(Vector2 from, Vector2 to, int frames, int pointerId) {
    InputSystem& s = Sys();
    frames = std::max(frames, 1);
    // With frames = 4 and a drag from x 0 to 100, Down is due in frame +1, the moves to 25, 50, 75
    // and 100 in frames +2 to +5, and Up in +5.
    s.Queue(PointerEvent{PointerEvent::Type::Down, pointerId, from}, 1);
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        s.Queue(PointerEvent{PointerEvent::Type::Move, pointerId, Vector2::Lerp(from, to, t)}, 1 + i);
    }
    // Queued after the last Move of the same frame; queueing order is kept, so the pointer arrives
    // before it is lifted.
    s.Queue(PointerEvent{PointerEvent::Type::Up, pointerId, to}, 1 + frames);
}

void InjectKey(KeyCode key) {
    InputSystem& s = Sys();
    s.Queue(KeyEvent{key, true});
    s.Queue(KeyEvent{key, false});
}

void InjectKeyDown(KeyCode key) {
    Sys().Queue(KeyEvent{key, true});
}
void InjectKeyUp(KeyCode key) {
    Sys().Queue(KeyEvent{key, false});
}

// Searches the frame's events instead of the held keys, so a press released within the same frame
// still counts.
bool GetKeyDown(KeyCode key) {
    for (const KeyEvent& e : Sys().keyEvents())
        if (e.key == key && e.down) return true;
    return false;
}

bool GetKeyUp(KeyCode key) {
    for (const KeyEvent& e : Sys().keyEvents())
        if (e.key == key && !e.down) return true;
    return false;
}

bool GetKey(KeyCode key) {
    return Sys().KeyHeld(key);
}

// Refers to the system's own list, which the next input phase clears and refills; copy it to keep
// events longer.
const std::vector<PointerEvent>& pointerEvents() {
    return Sys().pointerEvents();
}

Vector2 pointerPosition(int pointerId) {
    return Sys().PointerPosition(pointerId);
}

bool IsPointerDown(int pointerId) {
    return Sys().PointerDown(pointerId);
}

float scrollDelta() {
    return Sys().scroll();
}

int connectedPads() {
    return Sys().connectedPads();
}

PadCursor padCursor() {
    return Sys().padCursor();
}

}  // namespace Input

}  // namespace engine
