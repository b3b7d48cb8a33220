// Lets the player look a little closer at the street: the mouse wheel (or a
// pad's right stick) and a two-finger pinch zoom the camera on this object in
// and out around the middle of its view, the line of sight the level's camera
// anchor gives it, between `minZoom` and `maxZoom`. The wheel's steps are eased
// in over a moment; a pinch follows the fingers at once.
#pragma once

#include <vector>

#include "platform/input.h"
#include "platform/scene.h"

namespace game {

class CameraZoom : public engine::Component {
    ENGINE_COMPONENT(CameraZoom, engine::Component)
public:
    float minZoom = 1.0f;
    float maxZoom = 1.6f;
    // Magnification of one wheel notch (1.1: ten per cent closer).
    float notchFactor = 1.1f;
    // How quickly the view catches up with the wheel, per second of real time.
    float easing = 12.0f;

    // The magnification the view is heading for, and the one shown now.
    float targetZoom() const { return target_; }
    float currentZoom() const { return current_; }

    void Start() override;
    void Update() override;

private:
    void Apply();
    struct Finger {
        int id;
        engine::Vector2 position;
    };
    std::vector<Finger> fingers_;
    float pinchDistance_ = 0;
    float target_ = 1.0f;
    float current_ = 1.0f;
};

}  // namespace game
