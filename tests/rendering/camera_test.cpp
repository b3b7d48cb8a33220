// Camera maths headless: projection to the screen, rays through screen points,
// the main camera, and the backend slot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/rendering.h"

using namespace engine;

namespace {

// Restores the screen size a test changes.
class ScreenSize {
public:
    // The old size is read in the initialiser list, before the body changes it; the destructor
    // then has something to go back to.
    ScreenSize(int w, int h) : w_(Screen::width()), h_(Screen::height()) { Screen::SetResolution(w, h); }
    ~ScreenSize() { Screen::SetResolution(w_, h_); }

private:
    int w_, h_;
};

// Takes p relative to the ray's origin, removes the part that runs along the ray and measures what
// is left. This needs a direction of length 1. With origin 0, direction (0, 0, 1) and p (3, 4, 9),
// along is 9, the rest is (3, 4, 0) and the distance is 5. A negative along is accepted, so the
// ray counts as a full line.
float DistanceToRay(const Ray& ray, Vector3 p) {
    Vector3 d = p - ray.origin;
    float along = Vector3::Dot(d, ray.direction);
    return (d - ray.direction * along).magnitude();
}

class CameraTest : public ::testing::Test {
protected:
    // The camera is returned as a plain pointer and lives with its game object; a test that wants
    // it gone destroys that object.
    Camera* MakeCamera(Vector3 position, Vector3 euler, bool main = true) {
        GameObject* go = GameObject::Create("Main Camera");
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(euler);
        auto* cam = go->AddComponent<Camera>();
        cam->isMain = main;
        return cam;
    }
    Engine engine;
};

}  // namespace

TEST_F(CameraTest, ProjectsPointsAheadAroundTheScreenCentre) {
    ScreenSize screen(1920, 1080);
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(cam->pixelWidth(), 1920);
    EXPECT_EQ(cam->pixelHeight(), 1080);
    // A point on the axis lands at half the screen size, and z carries its distance in world
    // units, not a value squeezed into 0 to 1.
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 960, 1e-3f);
    EXPECT_NEAR(centre.y, 540, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-5f);
    // The top edge of a 60-degree view is tan(30) * depth above the axis.
    float top = std::tan(30 * Mathf::Deg2Rad) * 10;
    Vector3 edge = cam->WorldToScreenPoint({0, top, 10});
    EXPECT_NEAR(edge.y, 1080, 1e-2f);
    // The half width of the view is the half height times the aspect ratio: about 5.77 * 1.78 =
    // 10.26 units at depth 10.
    Vector3 right = cam->WorldToScreenPoint({top * 1920.0f / 1080.0f, 0, 10});
    EXPECT_NEAR(right.x, 1920, 1e-2f);  // +X is to the right, y grows upwards
    // The sign of z is how a caller tells a point behind the camera from one in front.
    Vector3 behind = cam->WorldToScreenPoint({0, 0, -5});
    EXPECT_LT(behind.z, 0);
    // Viewport coordinates run from 0 to 1 over the picture, so the same top edge point is at
    // (0.5, 1) whatever the resolution.
    Vector3 vp = cam->WorldToViewportPoint({0, top, 10});
    EXPECT_NEAR(vp.x, 0.5f, 1e-5f);
    EXPECT_NEAR(vp.y, 1.0f, 1e-5f);
}

TEST_F(CameraTest, TheDepthIsMeasuredAlongTheCameraForward) {
    Camera* cam = MakeCamera({5, 2, 0}, {0, 90, 0});  // looking along +X
    // The point is 10 units ahead along +X and has the same world z as the camera, so a depth
    // taken from world z would give 0 here.
    Vector3 p = cam->WorldToScreenPoint({15, 2, 0});
    EXPECT_NEAR(p.z, 10, 1e-4f);
    EXPECT_NEAR(p.x, Screen::width() / 2.0f, 1e-2f);
    // Left-handed: turning right about +Y makes world -Z the camera's right.
    EXPECT_GT(cam->WorldToScreenPoint({15, 2, -1}).x, p.x);
}

TEST_F(CameraTest, ScreenPointsAndRaysRoundTripAtTwoAspectRatios) {
    struct Case {
        const char* name;
        int width, height;
        float fov;
    };
    // One picture is wider than high and one higher than wide (1080 / 2340 is about 0.46), so a
    // swapped or missing aspect ratio would show in one of them.
    const Case cases[] = {{"landscape 16:9", 1920, 1080, 60}, {"portrait phone", 1080, 2340, 40}};
    const Vector3 points[] = {{1, 2, 3}, {-4, 0.5f, 12}, {6, -3, 20}, {0, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenSize screen(c.width, c.height);
        Camera* cam = MakeCamera({0.5f, 6, -10}, {25, 10, 0});
        cam->fieldOfView = c.fov;
        for (Vector3 p : points) {
            Vector3 s = cam->WorldToScreenPoint(p);
            // The round trip is meant for points in front of the camera; a point that fell behind
            // it stops the test here.
            ASSERT_GT(s.z, 0);
            Ray ray = cam->ScreenPointToRay(s);
            EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
            EXPECT_LT(DistanceToRay(ray, p), 1e-3f);
            // The ray starts on the near plane.
            EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-4f);
            // s.z still holds the depth from WorldToScreenPoint, and that is what singles out one
            // point on the ray.
            Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_LT(Vector3::Distance(back, p), 1e-3f);
        }
        // Removed at once, as no frame runs inside this loop, so that the next case starts with
        // just its own camera.
        DestroyImmediate(&cam->gameObject());
    }
}

TEST_F(CameraTest, MatricesAgreeWithThePointMaths) {
    ScreenSize screen(1280, 720);
    Camera* cam = MakeCamera({1, 2, 3}, {10, 20, 0});
    Vector3 p{3, 1, 15};
    // The same path taken in two steps: world to camera space, then the projection, whose result
    // runs from -1 to 1 across the picture.
    Vector3 view = cam->worldToCameraMatrix().MultiplyPoint3x4(p);
    Vector3 ndc = cam->projectionMatrix().MultiplyPoint(view);
    Vector3 s = cam->WorldToScreenPoint(p);
    // Maps -1..1 to pixels: an ndc.x of 0.5 becomes 0.75 * 1280 = 960.
    EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1280, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 720, s.y, 1e-2f);
    // Camera space has +Z pointing ahead, so the view depth equals the screen depth without a
    // change of sign.
    EXPECT_NEAR(view.z, s.z, 1e-4f);
    Vector3 again = cam->cameraToWorldMatrix().MultiplyPoint3x4(view);
    EXPECT_LT(Vector3::Distance(again, p), 1e-4f);
    // Depth maps the clip planes to -1 and 1.
    EXPECT_NEAR(cam->projectionMatrix().MultiplyPoint({0, 0, cam->nearClipPlane}).z, -1, 1e-4f);
    EXPECT_NEAR(cam->projectionMatrix().MultiplyPoint({0, 0, cam->farClipPlane}).z, 1, 1e-3f);
}

TEST_F(CameraTest, BrokenLensValuesStillProject) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    // A zero angle, a negative near plane and a NaN far plane would each spoil the projection if
    // used as they stand. The test asks for finite results and promises no particular position.
    cam->fieldOfView = 0;
    cam->nearClipPlane = -1;
    cam->farClipPlane = NAN;
    Vector3 s = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    Ray r = cam->ScreenPointToRay({10, 10, 0});
    EXPECT_TRUE(std::isfinite(r.direction.x) && std::isfinite(r.origin.z));
    // The depth is 0 here, so a plain perspective divide would divide by zero.
    Vector3 onAxis = cam->WorldToScreenPoint({0, 0, 0});  // in the camera's own plane
    EXPECT_TRUE(std::isfinite(onAxis.x));
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledOneMarkedMain) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* side = MakeCamera({0, 0, 0}, {0, 0, 0}, false);
    // Being the sole enabled camera is not enough; without isMain it is passed over.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera({0, 0, 0}, {0, 0, 0}, true);
    Camera* second = MakeCamera({0, 0, 0}, {0, 0, 0}, true);
    EXPECT_EQ(Camera::main(), first);
    // Disabling the first camera hands the role to the next marked one in the order of enabling.
    first->set_enabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->set_enabled(true);  // enabled again: now after the second
    EXPECT_EQ(Camera::main(), second);
    // An inactive game object takes its camera out just as disabling the component does.
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    // The flag is read when main() is asked, so marking a camera late works. side has been enabled
    // the longest and therefore comes before first.
    side->isMain = true;
    EXPECT_EQ(Camera::main(), side);
    // A frame is run after Destroy, before main() is asked again.
    Destroy(&side->gameObject());
    engine.Frame(0.01);
    EXPECT_EQ(Camera::main(), first);
}

TEST_F(CameraTest, CamerasAreDrawnByDepth) {
    Camera* a = MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera* b = MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0});
    a->depth = 1;
    b->depth = -1;
    c->depth = 1;
    // Lowest depth first; a and c share depth 1 and keep the order in which they were created.
    EXPECT_EQ(RenderingSystem::Get().CamerasByDepth(), (std::vector<Camera*>{b, a, c}));
}

TEST_F(CameraTest, RenderingIntoAnImageHeadlessIsEmptyAndSaidOnce) {
    // The warnings below depend on an empty backend slot, so a backend left over from another test
    // stops this one.
    ASSERT_EQ(Rendering::backend(), nullptr);
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    LogCapture log;
    EXPECT_TRUE(cam->RenderToImage(512, 512).empty());
    EXPECT_TRUE(cam->RenderToImage(512, 512).empty());
    // Two failed pictures, one warning: a caller that asks again and again does not fill the log.
    EXPECT_EQ(log.Count(LogLevel::Warning, "no renderer runs headless"), 1);
    EXPECT_TRUE(cam->RenderToImage(0, 512).empty());
    // Zero and far too large sizes are both refused with an empty image, and the size warning is
    // likewise expected once for the two calls.
    EXPECT_TRUE(cam->RenderToImage(100000, 10).empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "is not a picture size"), 1);
}

namespace {
// Fills pictures with the camera's background colour and counts frames.
class FakeBackend : public RenderBackend {
public:
    std::string deviceType() const override { return "OpenGLCore"; }
    void RenderFrame(const RenderingSystem& world) override {
        ++frames;
        // Cleared first so that items holds the latest frame alone, while frames keeps counting
        // up.
        items.clear();
        world.CollectDrawItems(items);
        cameras = world.CamerasByDepth().size();
    }
    // Returning false reports a failed picture, which the camera turns into an empty image and a
    // warning.
    bool RenderToImage(const Camera& camera, const RenderingSystem&, int w, int h, PixelImage& out) override {
        if (failPictures) return false;
        out.width = w;
        out.height = h;
        // Three bytes a pixel, red, green, blue. The cast makes the product a size_t calculation
        // instead of an int one; a 4 by 2 picture takes 24 bytes.
        out.pixels.assign(static_cast<size_t>(w) * h * 3, 0);
        for (size_t i = 0; i < out.pixels.size(); i += 3) {
            // Scales a channel from 0..1 to 0..255 and cuts the fraction, so 0.5 becomes 127.
            out.pixels[i] = static_cast<std::uint8_t>(camera.backgroundColor.r * 255);
            out.pixels[i + 1] = static_cast<std::uint8_t>(camera.backgroundColor.g * 255);
            out.pixels[i + 2] = static_cast<std::uint8_t>(camera.backgroundColor.b * 255);
        }
        return true;
    }
    int frames = 0;
    size_t cameras = 0;
    bool failPictures = false;
    std::vector<DrawItem> items;
};

// Fills the process-wide backend slot for one scope. It does not own the backend, and it leaves
// the slot empty at the end instead of putting an earlier backend back.
class BackendSlot {
public:
    explicit BackendSlot(RenderBackend* b) { Rendering::SetBackend(b); }
    ~BackendSlot() { Rendering::SetBackend(nullptr); }
};
}  // namespace

TEST_F(CameraTest, ABackendDrawsEveryFrameAndFulfilsPictures) {
    FakeBackend backend;
    // Declared after the backend, so it is destroyed first and the slot is empty before the
    // backend goes away.
    BackendSlot slot(&backend);
    EXPECT_EQ(SystemInfo::graphicsDeviceType(), "OpenGLCore");
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->backgroundColor = Color::red();
    auto* r = GameObject::Create("Box")->AddComponent<MeshRenderer>();
    r->sharedMaterials = {std::make_shared<Material>("Crate")};
    engine.RunFrames(3);
    EXPECT_EQ(backend.frames, 3);
    EXPECT_EQ(RenderingSystem::Get().framesRendered(), 3u);
    EXPECT_EQ(backend.cameras, 1u);
    // One item after three frames, because the fake backend starts its list afresh each time.
    ASSERT_EQ(backend.items.size(), 1u);
    EXPECT_EQ(backend.items[0].material->name(), "Crate");

    PixelImage img = cam->RenderToImage(4, 2);
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.height, 2);
    // Red is (1, 0, 0), so the first pixel's bytes begin with 255 and 0.
    EXPECT_EQ(img.pixels[0], 255);
    EXPECT_EQ(img.pixels[1], 0);

    backend.failPictures = true;
    LogCapture log;
    EXPECT_TRUE(cam->RenderToImage(4, 2).empty());
    // The renderer's name in the warning is the text the backend returns from deviceType().
    EXPECT_EQ(log.Count(LogLevel::Warning, "the OpenGLCore renderer could not draw the picture"), 1);
}

TEST_F(CameraTest, HeadlessTheDeviceIsNullAndTheScreenIsFullHd) {
    EXPECT_EQ(SystemInfo::graphicsDeviceType(), "Null");
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    // Sizes below one pixel are raised to 1, so width and height stay usable as divisors.
    ScreenSize tiny(0, -3);
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
}

TEST_F(CameraTest, ContentChecksTheLens) {
    // The checks run on the bare component, with no game object or engine behind it.
    auto cam = std::make_unique<Camera>();
    cam->fieldOfView = 180;
    cam->nearClipPlane = 0;
    cam->farClipPlane = -1;
    std::vector<ContentProblem> problems;
    CheckContext ctx;
    ctx.problems = &problems;
    Camera::StaticType().RunChecks(static_cast<const Component*>(cam.get()), ctx);
    // One problem for each broken lens value, in the order fieldOfView, nearClipPlane,
    // farClipPlane.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].field, "fieldOfView");
    EXPECT_EQ(problems[1].field, "nearClipPlane");
    EXPECT_EQ(problems[2].field, "farClipPlane");
}
