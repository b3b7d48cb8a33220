// A second placement of a widget for windows taller than wide (a phone held
// upright): the rect transform keeps its authored (landscape) values and takes
// the ones set here while the window is portrait, switching whenever the window
// turns. Only the fields set in content change; leave this off widgets that code
// moves (sliding panels, placed popups).
#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

class PortraitLayout : public engine::Component {
    ENGINE_COMPONENT(PortraitLayout, engine::Component)
public:
    // A coordinate left at this value keeps the authored one.
    static constexpr float kUnset = -1.0e6f;
    engine::Vector2 anchorMin{kUnset, kUnset};
    engine::Vector2 anchorMax{kUnset, kUnset};
    engine::Vector2 pivot{kUnset, kUnset};
    engine::Vector2 anchoredPosition{kUnset, kUnset};
    engine::Vector2 sizeDelta{kUnset, kUnset};

    // Whether the window is portrait now (taller than wide).
    static bool IsPortrait();
    // Applies the placement for the window as it is now.
    void Apply();

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    struct Placement {
        engine::Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    Placement landscape_;
    bool captured_ = false;
    int applied_ = -1;  // 0 landscape, 1 portrait, -1 not yet
};

}  // namespace game
