// The dimming layer of a tutorial tip: its colour over the whole of its
// rectangle except a hole, the tip's highlighted rectangle, through which the
// element the player must tap shows as it is. Taps are not holed: the hole's
// own button lies above the layer and takes the taps inside it.
#pragma once

#include "platform/ui.h"

namespace game {

class TipMaskImage : public engine::Image {
    ENGINE_COMPONENT(TipMaskImage, engine::Image)
public:
    // The highlighted rectangle; without one, or with an empty one, nothing is holed.
    engine::Ref<engine::RectTransform> hole;

    void EmitDraw(std::vector<engine::UiDrawItem>& out, const engine::Vector2 corners[4], float groupAlpha,
                  const engine::Rect* clip) const override;
};

}  // namespace game
