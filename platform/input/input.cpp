// The input queue and the frame's view of it.
#include "platform/input.h"

#include <algorithm>

namespace engine {

namespace {
InputSystem& Sys() {
    return Engine::Current().System<InputSystem>();
}
}  // namespace

// ============================================================================
// INPUT SYSTEM
// ============================================================================

void InputSystem::Queue(PointerEvent e, int framesAhead) {
    Pending p;
    p.dueFrame = Time::frameCount() + static_cast<std::uint64_t>(std::max(framesAhead, 1));
    p.pointer = e;
    pending_.push_back(p);
}

void InputSystem::Queue(KeyEvent e, int framesAhead) {
    Pending p;
    p.dueFrame = Time::frameCount() + static_cast<std::uint64_t>(std::max(framesAhead, 1));
    p.isKey = true;
    p.key = e;
    pending_.push_back(p);
}

InputSystem::PointerState& InputSystem::State(int pointerId) {
    for (auto& s : pointers_)
        if (s.id == pointerId) return s;
    pointers_.push_back(PointerState{pointerId, {}, false});
    return pointers_.back();
}

void InputSystem::OnInput() {
    frame_ = Time::frameCount();
    framePointers_.clear();
    frameKeys_.clear();
    // Events keep their queueing order; the ones not yet due stay queued.
    std::vector<Pending> later;
    for (const Pending& p : pending_) {
        if (p.dueFrame > frame_) {
            later.push_back(p);
            continue;
        }
        if (p.isKey) {
            frameKeys_.push_back(p.key);
            auto it = std::find(held_.begin(), held_.end(), p.key.key);
            if (p.key.down && it == held_.end()) held_.push_back(p.key.key);
            if (!p.key.down && it != held_.end()) held_.erase(it);
        } else {
            framePointers_.push_back(p.pointer);
            PointerState& s = State(p.pointer.pointerId);
            s.position = p.pointer.position;
            if (p.pointer.type == PointerEvent::Type::Down) s.down = true;
            if (p.pointer.type == PointerEvent::Type::Up || p.pointer.type == PointerEvent::Type::Cancel)
                s.down = false;
        }
    }
    pending_ = std::move(later);
}

bool InputSystem::KeyHeld(KeyCode key) const {
    return std::find(held_.begin(), held_.end(), key) != held_.end();
}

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

void InjectTap(float x, float y, int pointerId) {
    InputSystem& s = Sys();
    s.Queue(PointerEvent{PointerEvent::Type::Down, pointerId, {x, y}});
    s.Queue(PointerEvent{PointerEvent::Type::Up, pointerId, {x, y}});
}

void InjectDrag(Vector2 from, Vector2 to, int frames, int pointerId) {
    InputSystem& s = Sys();
    frames = std::max(frames, 1);
    s.Queue(PointerEvent{PointerEvent::Type::Down, pointerId, from}, 1);
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        s.Queue(PointerEvent{PointerEvent::Type::Move, pointerId, Vector2::Lerp(from, to, t)}, 1 + i);
    }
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

const std::vector<PointerEvent>& pointerEvents() {
    return Sys().pointerEvents();
}

Vector2 pointerPosition(int pointerId) {
    return Sys().PointerPosition(pointerId);
}

bool IsPointerDown(int pointerId) {
    return Sys().PointerDown(pointerId);
}

}  // namespace Input

}  // namespace engine
