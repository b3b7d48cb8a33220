// The whole state of a level in play, taken between two frames of forward play
// and put back exactly: every listed object (its own state, its keyframe
// record, its parts' placement, active flags, enabled flags and animators),
// the level timer, the recorder's counters, the game mode, the physics world's
// overlaps and the engine's clocks. The timeline recorder keeps only what a
// rewind shows; this keeps everything, so that play resumed from a snapshot
// goes on exactly as it went on when the snapshot was taken. The solver
// branches from snapshots instead of replaying each plan from the start.
//
// A snapshot goes back into the scene it was taken in. It is made for branching
// forward play: the recorder's keyframes are not part of it (forward play only
// adds to them), so keyframes recorded since are dropped, and a scene that
// stands before the snapshot repeats its newest keyframe up to the count then;
// a rewind after such a restore shows the repeated keyframe for that stretch.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class Animator;
class Component;
class GameObject;
}  // namespace engine

namespace game {

class BasicObjectGame;
class ControllerTime;
class Level;

// Where a level's state lives, found once for many snapshots: the parts of every
// listed object and of the death panel, their components and animators. It stands as
// long as the level's trees keep their shape (objects are not added or destroyed in
// play).
class SnapshotLayout {
public:
    explicit SnapshotLayout(Level& level);

    // What the snapshot walks; nothing to use outside it.
    struct Part {
        engine::GameObject* go;
        bool root;    // the object's own placement decides play
        bool moving;  // part of a moving object: its animators decide play too
        std::vector<engine::Component*> components;
        std::vector<engine::Animator*> animators;
        size_t children;
    };
    struct Object {
        BasicObjectGame* object;  // null for an empty entry of the list
        size_t firstPart, endPart;
    };

private:
    friend class SceneSnapshot;
    std::vector<Part> parts_;
    std::vector<Object> objects_;
    size_t panelFirst_ = 0, panelEnd_ = 0;
};

class SceneSnapshot {
public:
    // Takes the state of `level` and of what plays it (`time`: the timer and the recorder).
    void Take(Level& level, ControllerTime& time);
    // With `lookToo` false only what decides play is taken: enough for Digest, not for Restore.
    void Take(Level& level, ControllerTime& time, const SnapshotLayout& layout, bool lookToo = true);
    // Puts it back; false (the scene as it was, or partly restored) when the scene cannot
    // take it: a rewind came between, or the level is not the one it was taken from.
    bool Restore(Level& level, ControllerTime& time) const;
    bool Restore(Level& level, ControllerTime& time, const SnapshotLayout& layout) const;

    // A digest of what decides how play goes on from here: two snapshots of the same
    // level with the same digest play on alike. Left out are the parts that only show
    // (the posture of a body's parts, the animation of a two-state object), so that two
    // plans that differ only in when an obstacle was switched, before anyone reached it,
    // meet again.
    std::uint64_t Digest() const;
    bool empty() const { return play_.empty(); }
    size_t bytes() const { return play_.size() + look_.size(); }

private:
    std::vector<std::uint8_t> play_;  // what decides play
    std::vector<std::uint8_t> look_;  // what only shows
};

}  // namespace game
