// Fits the camera on this object to the current level's action area
// (action_area.h) for the window's shape: when the level is placed and again
// whenever the window's size changes. The view keeps the direction of the
// level's camera anchor; the field of view widens for tall windows (up to
// `maxFieldOfView`, so that a portrait view is not a keyhole), and the camera
// moves along and across that direction until everything the level must show
// fits inside the window less the margins kept for the top and bottom bars,
// and less a banner along the bottom edge while one shows (measured from what
// the interface draws, so the view moves up when an advertisement banner
// appears and back when it goes). The player's zoom (camera_zoom.h) narrows the
// view from there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

class Level;

class CameraFraming : public engine::Component {
    ENGINE_COMPONENT(CameraFraming, engine::Component)
public:
    // Shares of the window's height kept clear at the top and the bottom, and of
    // its width at each side.
    float marginTop = 0.12f;
    float marginBottom = 0.16f;
    float marginSide = 0.03f;
    // Degrees, vertical; the camera's own field of view is the narrowest used.
    float maxFieldOfView = 72.0f;
    // Where the area sits in the height left over when the width decides the
    // distance: 0 as low as the bottom margin lets it (more of the houses above
    // it), 1 as high as the top margin lets it, 0.5 in the middle.
    float verticalPlacement = 0.3f;

    // Where a camera at `anchor`'s direction must stand, and its vertical field of
    // view, to show every box of `targets` inside a picture of `aspect` (width over
    // height) less the margins; false when there is nothing to show.
    struct Fit {
        engine::Vector3 position;
        float fieldOfView = 60;
    };
    bool FitTo(const std::vector<engine::Bounds>& targets, const engine::Quaternion& rotation, float aspect,
               float nearClip, Fit& out) const;

    // Frames the current level now; false when there is none (or nothing to show).
    bool FrameLevel();

    // The share of the window's height covered by a banner along its bottom edge in
    // what the interface drew last (a strip across nearly the whole width, standing
    // on the edge); 0 when none.
    static float BottomBannerShare(const std::vector<engine::UiDrawItem>& drawn, int width, int height);

    void Start() override;
    void LateUpdate() override;

private:
    float MeasuredBanner() const;
    float baseFieldOfView_ = -1;
    // What the last framing was made for.
    std::int64_t level_ = 0;
    int width_ = 0, height_ = 0;
    float banner_ = 0;
    engine::Vector3 anchorPosition_;
    engine::Quaternion anchorRotation_;
};

}  // namespace game
