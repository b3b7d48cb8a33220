// Pointer and key input: the queue the backends fill and the frame's view of it.
//
// Backends (and scripted input in tests) queue events at any time; the input
// phase of the next frame takes them in, so every query answers for the whole
// frame. Positions are screen pixels with the origin at the bottom-left corner
// and y growing upwards (the windowed backend flips the window's y).
//
// Sections: events | queries and injection | the input system.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace engine {

// ============================================================================
// EVENTS
// ============================================================================

// The keys the game reads. Escape doubles as the device's back key.
enum class KeyCode {
    None,
    Escape,
    Space,
    Return,
    Tab,
    Backspace,
    F,
    F11,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow
};

struct PointerEvent {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Down;
    // 0 for the mouse and the first finger; further fingers count up.
    int pointerId = 0;
    Vector2 position;
};

struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
};

// ============================================================================
// QUERIES AND INJECTION
// ============================================================================

namespace Input {
// ---- For backends: reach the game at the next frame's input phase. ----
void QueuePointer(PointerEvent::Type type, int pointerId, Vector2 position);
void QueueKey(KeyCode key, bool down);

// ---- Scripted input (tests, the level checker, the scenario driver). ----
// A tap: pointer down and up at (x, y), both in the next frame.
void InjectTap(float x, float y, int pointerId = 0);
// A drag from `from` to `to`: down in the next frame, `frames` evenly spaced moves in
// the frames after it, and up together with the last move. At least one move frame.
void InjectDrag(Vector2 from, Vector2 to, int frames = 6, int pointerId = 0);
// A key press and release, both in the next frame (GetKeyDown and GetKeyUp both hold then).
void InjectKey(KeyCode key);
void InjectKeyDown(KeyCode key);
void InjectKeyUp(KeyCode key);

// ---- Queries for the current frame (valid from the input phase on). ----
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
// Held at the end of this frame's input (a key pressed and released within the frame is not).
bool GetKey(KeyCode key);
// This frame's pointer events, in the order they happened.
const std::vector<PointerEvent>& pointerEvents();
// The last known position of a pointer (screen pixels).
Vector2 pointerPosition(int pointerId = 0);
bool IsPointerDown(int pointerId = 0);
}  // namespace Input

// ============================================================================
// THE INPUT SYSTEM
// ============================================================================

// Holds the queue and the current frame's events of one engine. Runs first in the
// input phase so that the user-interface event system sees this frame's events.
class InputSystem : public EngineSystem {
public:
    int order() const override { return -1000; }
    void OnInput() override;

    void Queue(PointerEvent e, int framesAhead = 1);
    void Queue(KeyEvent e, int framesAhead = 1);

    const std::vector<PointerEvent>& pointerEvents() const { return framePointers_; }
    const std::vector<KeyEvent>& keyEvents() const { return frameKeys_; }
    bool KeyHeld(KeyCode key) const;
    Vector2 PointerPosition(int pointerId) const;
    bool PointerDown(int pointerId) const;

private:
    struct Pending {
        std::uint64_t dueFrame = 0;
        bool isKey = false;
        PointerEvent pointer;
        KeyEvent key;
    };
    struct PointerState {
        int id = 0;
        Vector2 position;
        bool down = false;
    };
    PointerState& State(int pointerId);
    std::vector<Pending> pending_;
    std::vector<PointerEvent> framePointers_;
    std::vector<KeyEvent> frameKeys_;
    std::vector<KeyCode> held_;
    std::vector<PointerState> pointers_;
    std::uint64_t frame_ = 0;  // the frame whose events are current
};

}  // namespace engine
