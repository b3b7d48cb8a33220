#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/ui.h"

using namespace engine;

namespace {

class Tappable : public Component, public IPointerClickHandler {
public:
    int taps = 0;
    void OnPointerClick(const PointerEventData*) override { ++taps; }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

struct PickingTest : ::testing::Test {
    Engine engine;
    Camera* camera = nullptr;
    Tappable* car = nullptr;
    GameObject* wheel = nullptr;
    void SetUp() override {
        EnsureUiSystems();
        UiScreen::SetSize(1280, 720);
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().SetPosition({0, 5, -10});
        cam->transform().LookAt({0, 0, 0});
        camera = cam->AddComponent<Camera>();
        camera->isMain = true;
        GameObject* body = GameObject::Create("Car");
        body->AddComponent<Rigidbody>();
        car = body->AddComponent<Tappable>();
        // The only collider sits on a child; the tap must climb to the car.
        wheel = GameObject::Create("Wheel", &body->transform());
        wheel->AddComponent<BoxCollider>()->size = {2, 1, 4};
        engine.Frame(0.02);
    }
    Vector2 Projected(Vector3 world) {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
};

}  // namespace

TEST_F(PickingTest, ATapOnASceneObjectReachesItsHandler) {
    {
        Vector2 p = Projected({0, 0, 0});
        Input::InjectTap(p.x, p.y);
    }
    engine.RunFrames(3);
    EXPECT_EQ(car->taps, 1);
    {
        Vector2 p = Projected({8, 0, 0});
        Input::InjectTap(p.x, p.y);
    }  // empty street
    engine.RunFrames(3);
    EXPECT_EQ(car->taps, 1);
    EXPECT_EQ(Physics::PickAtScreenPoint(Projected({0, 0, 0})), car);
}

TEST_F(PickingTest, AWidgetOverTheObjectTakesTheTapInstead) {
    GameObject* canvasGo = GameObject::CreateWith<RectTransform>("Canvas");
    canvasGo->AddComponent<Canvas>();
    GameObject* buttonGo = GameObject::CreateWith<RectTransform>("Button", &canvasGo->transform());
    auto* rt = static_cast<RectTransform*>(&buttonGo->transform());
    rt->SetAnchors({0, 0}, {1, 1});  // covers the whole window
    rt->SetSizeDelta({0, 0});
    buttonGo->AddComponent<Image>();
    Button* button = buttonGo->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    engine.Frame(0.02);
    {
        Vector2 p = Projected({0, 0, 0});
        Input::InjectTap(p.x, p.y);
    }
    engine.RunFrames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(car->taps, 0);
}

// The player's zoom magnifies around the middle of the view: every point's offset
// from the middle grows by the factor, tap rays follow, and a factor that is no
// magnification at all is taken as none.
TEST_F(PickingTest, AZoomedCameraMagnifiesAroundTheMiddleAndTapsFollowIt) {
    const Vector2 middle{640, 360};
    const Vector3 points[] = {{3, 0, 0}, {-2, 1, 2}, {1, 0, -3}};
    for (float zoom : {1.25f, 1.6f, 2.0f}) {
        for (const Vector3& w : points) {
            camera->zoom = 1;
            const Vector2 plain = Projected(w) - middle;
            camera->zoom = zoom;
            const Vector2 zoomed = Projected(w) - middle;
            EXPECT_NEAR(zoomed.x, plain.x * zoom, 0.01f) << zoom;
            EXPECT_NEAR(zoomed.y, plain.y * zoom, 0.01f) << zoom;
            // The ray through the zoomed point passes through the world point.
            Ray ray = camera->ScreenPointToRay({zoomed.x + middle.x, zoomed.y + middle.y, 0});
            Vector3 to = w - ray.origin;
            float along = Vector3::Dot(to, ray.direction);
            EXPECT_NEAR((ray.origin + ray.direction * along - w).magnitude(), 0, 1e-3f) << zoom;
        }
    }
    for (float none : {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        camera->zoom = 1;
        const Vector2 plain = Projected({3, 0, 0});
        camera->zoom = none;
        const Vector2 p = Projected({3, 0, 0});
        EXPECT_NEAR(p.x, plain.x, 1e-3f) << none;
        EXPECT_NEAR(p.y, plain.y, 1e-3f) << none;
    }

    // The car moved to the side: where the zoomed view shows it, the tap lands.
    car->transform().SetPosition({3, 0, 0});
    camera->zoom = 1.6f;
    engine.Frame(0.02);
    const Vector2 shown = Projected({3, 0, 0});
    Input::InjectTap(shown.x, shown.y);
    engine.RunFrames(3);
    EXPECT_EQ(car->taps, 1);
}
