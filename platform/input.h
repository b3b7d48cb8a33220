// Pointer, key, wheel and game-pad input: the queue the backends fill and the
// frame's view of it.
//
// Backends (and scripted input in tests) queue events at any time; the input
// phase of the next frame takes them in, so every query answers for the whole
// frame. Positions are screen pixels with the origin at the bottom-left corner
// and y growing upwards (the windowed backend flips the window's y).
//
// A game pad is turned into the input the rest of the game already reads, so a
// screen that works with the keyboard and the mouse works with a pad:
//   - the D-pad presses the arrow keys (moving the UI focus), and hides the cursor;
//   - the left stick moves a pad cursor (shown from its first move, drawn over
//     everything); A taps where it points (pointer kPadPointerId: down on press,
//     moves while held, up on release); with the cursor hidden A presses Return;
//   - B presses Escape (back), Start presses Pause;
//   - the right stick, up and down, zooms as the mouse wheel does.
// The mouse or a finger hides the cursor again; so does unplugging the last pad.
//
// Sections: events | queries and injection | the input system.
#pragma once

#include <cstdint>
#include <functional>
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
    DownArrow,
    // Pauses and resumes play: the Pause key, P, a pad's Start.
    Pause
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

// A pad's buttons and sticks, named as SDL's game controllers lay them out.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

struct PadEvent {
    enum class Type { Connected, Disconnected, Button, Axis };
    Type type = Type::Button;
    int pad = 0;  // the backend's number for the device while it is connected
    PadButton button = PadButton::A;
    bool down = true;
    PadAxis axis = PadAxis::LeftX;
    // Sticks -1..1 (x to the right, y downwards, as pads report them); triggers 0..1.
    float value = 0;
};

// The pointer the pad cursor taps with (fingers count from 0, far below it).
constexpr int kPadPointerId = 16;

struct PadCursor {
    bool visible = false;
    Vector2 position;  // screen pixels
};

// ============================================================================
// QUERIES AND INJECTION
// ============================================================================

namespace Input {
// ---- For backends: reach the game at the next frame's input phase. ----
void QueuePointer(PointerEvent::Type type, int pointerId, Vector2 position);
void QueueKey(KeyCode key, bool down);
// Mouse-wheel notches: positive away from the player (zooms in), fractions for
// smooth wheels and touchpads.
void QueueScroll(float notches);
void QueuePadConnected(int pad, bool connected);
void QueuePadButton(int pad, PadButton button, bool down);
void QueuePadAxis(int pad, PadAxis axis, float value);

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
// This frame's wheel notches (and the right stick's share), positive towards the scene.
float scrollDelta();
// Pads connected now.
int connectedPads();
PadCursor padCursor();
}  // namespace Input

// ============================================================================
// THE INPUT SYSTEM
// ============================================================================

// One event as the input phase took it in, with the frame it was taken in: what a
// recorded session keeps, and what a replay queues again for the same frame.
struct InputRecord {
    enum class Kind { Pointer, Key, Pad, Scroll };
    std::uint64_t frame = 0;
    Kind kind = Kind::Pointer;
    PointerEvent pointer;
    KeyEvent key;
    PadEvent pad;
    float scroll = 0;
};

// Holds the queue and the current frame's events of one engine. Runs first in the
// input phase so that the user-interface event system sees this frame's events.
class InputSystem : public EngineSystem {
public:
    int order() const override { return -1000; }
    void OnInput() override;

    // Called with every event as it is taken in, in order (null: none).
    void SetRecorder(std::function<void(const InputRecord&)> recorder) { recorder_ = std::move(recorder); }
    // Queues a recorded event for the input phase of its own frame (or the next one,
    // when that frame has passed).
    void QueueRecorded(const InputRecord& record);

    void Queue(PointerEvent e, int framesAhead = 1);
    void Queue(KeyEvent e, int framesAhead = 1);
    void Queue(PadEvent e, int framesAhead = 1);
    void QueueScroll(float notches, int framesAhead = 1);

    const std::vector<PointerEvent>& pointerEvents() const { return framePointers_; }
    const std::vector<KeyEvent>& keyEvents() const { return frameKeys_; }
    bool KeyHeld(KeyCode key) const;
    Vector2 PointerPosition(int pointerId) const;
    bool PointerDown(int pointerId) const;
    float scroll() const { return frameScroll_; }
    int connectedPads() const { return static_cast<int>(pads_.size()); }
    const PadCursor& padCursor() const { return cursor_; }

    // Screen heights a second the cursor crosses at full deflection.
    static constexpr float kCursorSpeed = 0.9f;
    // Stick deflection below this is taken as rest.
    static constexpr float kDeadZone = 0.2f;
    // Wheel notches a second of the right stick at full deflection.
    static constexpr float kStickZoomRate = 4.0f;

private:
    using Kind = InputRecord::Kind;
    // A queued event; its frame is the one it is due in.
    using Pending = InputRecord;
    struct PadState {
        int pad = 0;
        float axes[6] = {0, 0, 0, 0, 0, 0};
        std::vector<PadButton> held;
    };
    struct PointerState {
        int id = 0;
        Vector2 position;
        bool down = false;
    };
    PointerState& State(int pointerId);
    void TakePointer(const PointerEvent& e);
    void TakeKey(const KeyEvent& e);
    void TakePad(const PadEvent& e);
    void PadButtonChanged(PadButton button, bool down);
    void HideCursor();
    void MoveCursor();
    PadState* Pad(int pad);
    std::vector<Pending> pending_;
    std::vector<PointerEvent> framePointers_;
    std::vector<KeyEvent> frameKeys_;
    std::vector<KeyCode> held_;
    std::vector<PointerState> pointers_;
    std::vector<PadState> pads_;
    PadCursor cursor_;
    bool cursorPlaced_ = false;
    bool cursorTapping_ = false;  // A holds the cursor's pointer down
    bool returnFromA_ = false;    // A's press went out as Return
    float frameScroll_ = 0;
    std::uint64_t frame_ = 0;  // the frame whose events are current
    std::function<void(const InputRecord&)> recorder_;
};

}  // namespace engine
