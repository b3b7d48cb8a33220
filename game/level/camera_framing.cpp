#include "game/level/camera_framing.h"

#include <algorithm>
#include <cmath>

#include "game/level/action_area.h"
#include "game/level/controller_levels.h"
#include "game/level/level.h"
#include "game/level/play_state.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(CameraFraming) {
    t.Field("marginTop", &CameraFraming::marginTop);
    t.Field("marginBottom", &CameraFraming::marginBottom);
    t.Field("marginSide", &CameraFraming::marginSide);
    t.Field("maxFieldOfView", &CameraFraming::maxFieldOfView);
    t.Field("verticalPlacement", &CameraFraming::verticalPlacement);
    t.Check([](const CameraFraming& f, CheckContext& ctx) {
        if (!(f.marginTop >= 0 && f.marginBottom >= 0 && f.marginTop + f.marginBottom < 0.8f))
            ctx.Problem("marginTop",
                        "the top and bottom margins need to be at least 0 and leave a fifth of the "
                        "picture");
        if (!(f.marginSide >= 0 && f.marginSide < 0.4f))
            ctx.Problem("marginSide", "needs to be at least 0 and below 0.4");
        if (!(f.maxFieldOfView > 1 && f.maxFieldOfView < 170))
            ctx.Problem("maxFieldOfView", "needs 1..170 degrees");
        if (!(f.verticalPlacement >= 0 && f.verticalPlacement <= 1))
            ctx.Problem("verticalPlacement", "needs to be within 0..1");
    });
}

namespace {
// The window shape the levels were laid out for.
constexpr float kDesignAspect = 16.0f / 9.0f;
}  // namespace

bool CameraFraming::FitTo(const std::vector<Bounds>& targets, const Quaternion& rotation, float aspect,
                          float nearClip, Fit& out) const {
    if (targets.empty() || !(aspect > 0)) return false;
    const float base = baseFieldOfView_ > 0 ? baseFieldOfView_ : 60.0f;
    // As wide a view across as the levels were made for, unless that needs a wider
    // angle than the most allowed: then the camera steps back instead.
    const float wanted = 2.0f * std::atan(std::tan(base * 0.5f * Mathf::Deg2Rad) * kDesignAspect / aspect);
    const float fov = std::clamp(wanted * Mathf::Rad2Deg, base, std::max(base, maxFieldOfView));
    const float tanY = std::tan(fov * 0.5f * Mathf::Deg2Rad), tanX = tanY * aspect;
    // The picture less the margins, as slopes from the view's axis.
    const float bottom = std::min(marginBottom + banner_, 0.8f - marginTop);
    const float xMax = tanX * (1 - 2 * marginSide), xMin = -xMax;
    const float yMax = tanY * (1 - 2 * marginTop), yMin = -tanY * (1 - 2 * bottom);

    const Vector3 right = rotation * Vector3::right(), up = rotation * Vector3::up(),
                  forward = rotation * Vector3::forward();
    Bounds all = targets[0];
    for (const Bounds& b : targets)
        all = Encapsulate(all, b);
    const Vector3 origin = all.center;
    // With the camera at origin + a*right + b*up - d*forward, a point p is in view
    // when its offsets along right and up lie within d-dependent slopes; each
    // side's bound is linear in d, so the nearest d that fits both is exact.
    float ax = -1e30f, bx = 1e30f, ay = -1e30f, by = 1e30f, nearest = -1e30f;
    for (const Bounds& box : targets)
        for (int i = 0; i < 8; ++i) {
            const Vector3 c{(i & 1) ? box.max().x : box.min().x, (i & 2) ? box.max().y : box.min().y,
                            (i & 4) ? box.max().z : box.min().z};
            const Vector3 p = c - origin;
            const float pr = Vector3::Dot(p, right), pu = Vector3::Dot(p, up), pf = Vector3::Dot(p, forward);
            ax = std::max(ax, pr - xMax * pf);
            bx = std::min(bx, pr - xMin * pf);
            ay = std::max(ay, pu - yMax * pf);
            by = std::min(by, pu - yMin * pf);
            nearest = std::max(nearest, 2 * nearClip - pf);
        }
    const float d = std::max({(ax - bx) / (xMax - xMin), (ay - by) / (yMax - yMin), nearest});
    // Centred across in the room left; placed up or down in it as asked. The
    // lowest camera (the largest offset up) puts the area highest on screen.
    const float a = ((ax - xMax * d) + (bx - xMin * d)) * 0.5f;
    const float low = ay - yMax * d, high = by - yMin * d;  // offsets up: area at the top, at the bottom
    const float b = low + (high - low) * (1 - std::clamp(verticalPlacement, 0.0f, 1.0f));
    out.position = origin + right * a + up * b - forward * d;
    out.fieldOfView = fov;
    return true;
}

float CameraFraming::BottomBannerShare(const std::vector<UiDrawItem>& drawn, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    float top = 0;
    for (const UiDrawItem& item : drawn) {
        if (item.kind != UiDrawItem::Kind::Quad || item.color.a < 0.5f) continue;
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const Vector2& c : item.corners) {
            x0 = std::min(x0, c.x);
            x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y);
            y1 = std::max(y1, c.y);
        }
        if (y0 <= 2 && x1 - x0 >= 0.9f * w && y1 - y0 <= 0.25f * h) top = std::max(top, y1);
    }
    return top / h;
}

void CameraFraming::Start() {
    if (const Camera* camera = GetComponent<Camera>()) baseFieldOfView_ = camera->fieldOfView;
}

float CameraFraming::MeasuredBanner() const {
    if (!Engine::HasCurrent()) return 0;
    return BottomBannerShare(Engine::Current().System<UiSystem>().drawList(), UiScreen::width(),
                             UiScreen::height());
}

bool CameraFraming::FrameLevel() {
    Camera* camera = GetComponent<Camera>();
    ControllerLevels* levels = LiveLevelController();
    Level* level = levels ? levels->CurrentLevel() : nullptr;
    if (!camera || !level || !level->cameraPosition) return false;
    if (baseFieldOfView_ <= 0) baseFieldOfView_ = camera->fieldOfView;
    const Transform& anchor = *level->cameraPosition;
    level_ = level->instanceId();
    width_ = Screen::width();
    height_ = Screen::height();
    banner_ = MeasuredBanner();
    anchorPosition_ = anchor.position();
    anchorRotation_ = anchor.rotation();
    Fit fit;
    if (!FitTo(ActionArea::ViewTargets(*level), anchor.rotation(), camera->aspect(), camera->nearClipPlane,
               fit))
        return false;
    camera->transform().SetPositionAndRotation(fit.position, anchor.rotation());
    camera->fieldOfView = fit.fieldOfView;
    return true;
}

void CameraFraming::LateUpdate() {
    ControllerLevels* levels = LiveLevelController();
    const Level* level = levels ? levels->CurrentLevel() : nullptr;
    if (!level || !level->cameraPosition) return;
    const Transform& anchor = *level->cameraPosition;
    if (level->instanceId() == level_ && Screen::width() == width_ && Screen::height() == height_ &&
        anchor.position() == anchorPosition_ && anchor.rotation() == anchorRotation_ &&
        std::fabs(MeasuredBanner() - banner_) < 0.005f)
        return;
    FrameLevel();
}

}  // namespace game
