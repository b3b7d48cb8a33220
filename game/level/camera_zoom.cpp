/*
 * Keeps two magnifications, a target that input moves and a current one that follows it, and
 * writes the current one to the camera's zoom on every Update. Update applies the wheel first,
 * then tracks touches in fingers_, then reads a two-finger pinch, and eases last. Both kinds of
 * input clamp the target to the same range.
 */
#include "game/level/camera_zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/rendering.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(CameraZoom) {
    t.Field("minZoom", &CameraZoom::minZoom);
    t.Field("maxZoom", &CameraZoom::maxZoom);
    t.Field("notchFactor", &CameraZoom::notchFactor);
    t.Field("easing", &CameraZoom::easing);
    t.Check([](const CameraZoom& z, CheckContext& ctx) {
        if (!(z.minZoom > 0)) ctx.Problem("minZoom", "needs to be above 0");
        if (!(z.maxZoom >= z.minZoom)) ctx.Problem("maxZoom", "needs to be at least minZoom");
        if (!(z.notchFactor > 1)) ctx.Problem("notchFactor", "needs to be above 1");
        if (!(z.easing > 0)) ctx.Problem("easing", "needs to be above 0");
    });
}

void CameraZoom::Start() {
    target_ = current_ = std::clamp(1.0f, minZoom, std::max(minZoom, maxZoom));
    Apply();
}

void CameraZoom::Update() {
    const float lo = minZoom, hi = std::max(minZoom, maxZoom);
    // Notches multiply the target, so equal turns in and out cancel unless the clamp cuts in: at
    // 1.1, two notches give 1.21 times.
    if (float notches = Input::scrollDelta(); notches != 0)
        target_ = std::clamp(target_ * std::pow(notchFactor, notches), lo, hi);

    // Fingers, not the mouse or the pad's cursor: those never come two at a time.
    for (const PointerEvent& e : Input::pointerEvents()) {
        if (e.pointerId == kPadPointerId) continue;
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.id == e.pointerId; });
        if (e.type == PointerEvent::Type::Down || e.type == PointerEvent::Type::Move) {
            if (it != fingers_.end())
                it->position = e.position;
            else if (e.type == PointerEvent::Type::Down)
                fingers_.push_back({e.pointerId, e.position});
        } else if (it != fingers_.end()) {
            fingers_.erase(it);
        }
    }
    // The first frame with two fingers finds pinchDistance_ at 0 and only records the spacing.
    // Afterwards a spacing going from 200 to 250 turns 1.2 into 1.5.
    if (fingers_.size() == 2) {
        const float d = (fingers_[0].position - fingers_[1].position).magnitude();
        // A pinch follows the fingers: the magnification grows as they part.
        if (pinchDistance_ > 1 && d > 1) {
            target_ = std::clamp(target_ * d / pinchDistance_, lo, hi);
            current_ = target_;
        }
        pinchDistance_ = d;
    } else {
        pinchDistance_ = 0;
    }

    // The exponential keeps the catch-up independent of frame rate: easing 12 over 0.05 s closes
    // about 45% of the gap.
    const float k = 1.0f - std::exp(-easing * Time::unscaledDeltaTime());
    current_ += (target_ - current_) * k;
    if (std::fabs(target_ - current_) < 1e-4f) current_ = target_;
    Apply();
}

void CameraZoom::Apply() {
    if (Camera* camera = GetComponent<Camera>()) camera->zoom = current_;
}

}  // namespace game
