#include <gtest/gtest.h>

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
