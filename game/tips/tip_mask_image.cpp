#include "game/tips/tip_mask_image.h"

#include <algorithm>

namespace game {

using namespace engine;

ENGINE_REGISTER(TipMaskImage) {
    t.Field("hole", &TipMaskImage::hole);
}

void TipMaskImage::EmitDraw(std::vector<UiDrawItem>& out, const Vector2 corners[4], float groupAlpha,
                            const Rect* clip) const {
    RectTransform* h = hole.get();
    Rect r = h && h->gameObject().activeInHierarchy() ? h->GetWorldRect() : Rect{};
    // The layer is never rotated, so its corners span an axis-aligned rectangle.
    const float x0 = std::min(corners[0].x, corners[2].x), x1 = std::max(corners[0].x, corners[2].x);
    const float y0 = std::min(corners[0].y, corners[2].y), y1 = std::max(corners[0].y, corners[2].y);
    const float hx0 = std::clamp(r.xMin(), x0, x1), hx1 = std::clamp(r.xMax(), x0, x1);
    const float hy0 = std::clamp(r.yMin(), y0, y1), hy1 = std::clamp(r.yMax(), y0, y1);
    if (hx1 <= hx0 || hy1 <= hy0) return Image::EmitDraw(out, corners, groupAlpha, clip);
    // Four bands around the hole: below and above it across the whole width, and
    // beside it at its height.
    auto band = [&](float bx0, float by0, float bx1, float by1) {
        if (bx1 <= bx0 || by1 <= by0) return;
        const Vector2 c[4] = {{bx0, by0}, {bx0, by1}, {bx1, by1}, {bx1, by0}};
        Image::EmitDraw(out, c, groupAlpha, clip);
    };
    band(x0, y0, x1, hy0);
    band(x0, hy1, x1, y1);
    band(x0, hy0, hx0, hy1);
    band(hx1, hy0, x1, hy1);
}

}  // namespace game
