// The screen size and the camera maths: view and projection matrices, world
// to screen, screen to world and tap rays.
#include <cmath>

#include "platform/rendering.h"

namespace engine {

// ============================================================================
// SCREEN
// ============================================================================

namespace Screen {
namespace {
int g_width = 1920;
int g_height = 1080;
}  // namespace
int width() {
    return g_width;
}
int height() {
    return g_height;
}
void SetResolution(int w, int h) {
    // Both sides stay at least 1, because the aspect ratio and the screen-to-world maths below
    // divide by them. A minimised window reporting 0 x 0 is stored as 1 x 1.
    g_width = w < 1 ? 1 : w;
    g_height = h < 1 ? 1 : h;
}
}  // namespace Screen

// ============================================================================
// CAMERA
// ============================================================================

ENGINE_REGISTER(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("depth", &Camera::depth);
    t.Field("isMain", &Camera::isMain);
    // The comparisons are written as "not in range" so that a NaN, which fails every comparison,
    // is reported too. At 180 degrees the half angle would be 90, where the tangent has no finite
    // value.
    t.Check([](const Camera& c, CheckContext& ctx) {
        if (!(c.fieldOfView > 0 && c.fieldOfView < 180))
            ctx.Problem("fieldOfView",
                        "expected an angle between 0 and 180 degrees, got " + std::to_string(c.fieldOfView));
        if (!(c.nearClipPlane > 0)) ctx.Problem("nearClipPlane", "expected a distance above 0");
        if (!(c.farClipPlane > c.nearClipPlane))
            ctx.Problem("farClipPlane", "expected a distance beyond nearClipPlane");
    });
}

Camera* Camera::main() {
    // Asking for the rendering system needs a current engine, so this test has to come first.
    if (!Engine::HasCurrent()) return nullptr;
    // The list is in the order of enabling, so with several main cameras the earliest enabled one
    // wins; depth plays no part in the choice.
    for (Camera* c : RenderingSystem::Get().cameras())
        if (c->isMain && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::OnEnable() {
    RenderingSystem::Get().Add(this);
}
void Camera::OnDisable() {
    RenderingSystem::Get().Remove(this);
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight() > 0 ? pixelHeight() : 1);
}

void Camera::SafeLens(float& fov, float& nearZ, float& farZ) const {
    // Content checks report bad lenses; code that sets them at run time gets a lens
    // that still projects instead of dividing by zero.
    fov = std::isfinite(fieldOfView) ? Mathf::Clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
    // Zoom divides the tangent of the half angle, not the angle, because the visible height grows
    // with the tangent. With 60 degrees and zoom 2, tan 30 = 0.577 becomes 0.289, which gives
    // about 32.2 degrees and exactly half the visible height. A zero, negative or non-finite zoom
    // counts as 1.
    if (zoom != 1.0f && std::isfinite(zoom) && zoom > 0) {
        float tanHalf = std::tan(fov * Mathf::Deg2Rad * 0.5f) / Mathf::Clamp(zoom, 0.01f, 100.0f);
        fov = Mathf::Clamp(2.0f * std::atan(tanHalf) * Mathf::Rad2Deg, 0.01f, 179.0f);
    }
    nearZ = std::isfinite(nearClipPlane) && nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    // The far plane must lie beyond the near one, or the depth range would be zero or reversed. A
    // near plane of 0.3 with a far plane of 0.1 gives a far plane of about 0.301. This runs after
    // nearZ is settled because it builds on it.
    farZ = std::isfinite(farClipPlane) && farClipPlane > nearZ * 1.0001f ? farClipPlane
                                                                         : nearZ * 1.0001f + 1e-3f;
}

// The right-hand factor applies first: the world is moved so the camera sits at the origin, then
// turned by the inverse rotation. Scale is left out here and in cameraToWorldMatrix, so the two
// stay inverses of each other.
Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    return Matrix4x4::Rotate(Quaternion::Inverse(t.rotation())) * Matrix4x4::Translate(-t.position());
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
}

Matrix4x4 Camera::projectionMatrix(float targetAspect) const {
    float fov, n, f;
    SafeLens(fov, n, f);
    // An aspect that is zero, negative, NaN or infinite falls back to a square view.
    if (!(targetAspect > 0) || !std::isfinite(targetAspect)) targetAspect = 1;
    return Matrix4x4::Perspective(fov, targetAspect, n, f);
}

// Moves the point into camera space, then divides by depth and by the half extent of the view at
// that depth. With a field of view of 60, a point 10 ahead and 5.77 up gives ndcY = 5.77 / (10 *
// 0.577) = 1, so viewport y is 1, the top edge.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    float fov, n, f;
    SafeLens(fov, n, f);
    Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    float tanHalf = std::tan(fov * Mathf::Deg2Rad * 0.5f);
    // A point in the camera's plane has no projection; keep the sign and avoid a division by zero.
    float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
    float ndcX = v.x / (z * tanHalf * aspect());
    float ndcY = v.y / (z * tanHalf);
    // The depth returned is the unadjusted one. A negative value means the point is behind the
    // camera, where x and y come out mirrored, so callers should test z before using them.
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 vp = WorldToViewportPoint(world);
    return {vp.x * static_cast<float>(pixelWidth()), vp.y * static_cast<float>(pixelHeight()), vp.z};
}

// Undoes WorldToScreenPoint: pixels become -1..1, then are widened by the view's half extent at
// depth screen.z. At depth 0 every pixel gives the camera's own position, so callers must supply a
// depth to tell pixels apart.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float fov, n, f;
    SafeLens(fov, n, f);
    float tanHalf = std::tan(fov * Mathf::Deg2Rad * 0.5f);
    float ndcX = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    float ndcY = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    Vector3 v{ndcX * screen.z * tanHalf * aspect(), ndcY * screen.z * tanHalf, screen.z};
    return cameraToWorldMatrix().MultiplyPoint3x4(v);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    float fov, n, f;
    SafeLens(fov, n, f);
    float tanHalf = std::tan(fov * Mathf::Deg2Rad * 0.5f);
    float ndcX = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    float ndcY = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    // The z of exactly 1 matters: multiplied by the near distance, this vector ends on the near
    // plane for any pixel. The middle of a 1920 x 1080 screen, (960, 540), gives (0, 0, 1), which
    // is straight ahead.
    Vector3 dirView{ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f};
    const Transform& t = transform();
    Quaternion q = t.rotation();
    Ray ray;
    // The origin uses the direction before it is normalized; a unit vector would fall short of the
    // near plane away from the middle of the screen.
    ray.origin = t.position() + q * (dirView * n);
    ray.direction = (q * dirView).normalized();
    return ray;
}

PixelImage Camera::RenderToImage(int width, int height) const {
    PixelImage img;
    RenderingSystem& world = RenderingSystem::Get();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        // The key is the same for every bad size, so only the first one is logged for this engine.
        world.WarnOnce("RenderToImage.size", "Camera.RenderToImage: " + std::to_string(width) + " x " +
                                                 std::to_string(height) +
                                                 " is not a picture size (1 to 16384 pixels a side)");
        return img;
    }
    RenderBackend* backend = Rendering::backend();
    if (!backend) {
        world.WarnOnce("RenderToImage.headless",
                       "Camera.RenderToImage: no renderer runs headless; the picture is empty");
        return img;
    }
    // The backend's result is checked against the request, so a caller gets either a full picture
    // or an empty one. A 1920 x 1080 picture must hold 6,220,800 bytes.
    if (!backend->RenderToImage(*this, world, width, height, img) || img.width != width ||
        img.height != height ||
        img.pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        world.WarnOnce("RenderToImage.failed", "Camera.RenderToImage: the " + backend->deviceType() +
                                                   " renderer could not draw the picture");
        // A new image is returned because the backend may already have written part of a picture
        // into img.
        return PixelImage{};
    }
    return img;
}

}  // namespace engine
