// Colour-blind safety of the shipped objects: the markers of an object's two
// states differ in shape, not only in colour, and a traffic light's lamps keep
// their places (red above green) in every head.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "game/objects/basic_object_game.h"
#include "game/objects/traffic_light_object_game.h"
#include "levels/shipped_content.h"

using namespace engine;
using namespace game;

namespace {

// A marker's shape: the mesh, place and proportions of each part, colours and
// overall size left out (a bigger copy of the same shape is the same shape).
using Shape = std::vector<std::tuple<int, int, int, int, int, int, int>>;

Shape ShapeOf(const GameObject& marker) {
    std::vector<MeshRenderer*> parts;
    const_cast<GameObject&>(marker).GetComponentsInChildren(parts, true);
    const Matrix4x4 toMarker = marker.transform().worldToLocalMatrix();
    float largest = 1e-6f;
    for (const MeshRenderer* r : parts) {
        const Vector3 size = r->transform().lossyScale();
        largest = std::max({largest, std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)});
    }
    Shape shape;
    auto share = [&](float v) { return static_cast<int>(std::lround(v / largest * 100)); };
    for (const MeshRenderer* r : parts) {
        const Vector3 at = toMarker.MultiplyPoint3x4(r->transform().position());
        const Vector3 size = r->transform().lossyScale();
        shape.emplace_back(static_cast<int>(r->mesh), share(at.x), share(at.y), share(at.z), share(size.x),
                           share(size.y), share(size.z));
    }
    std::sort(shape.begin(), shape.end());
    return shape;
}

class StateMarkers : public levels::ShippedContentTest {
protected:
    Engine engine;
};

TEST_F(StateMarkers, TheTwoStatesOfEverySwitchableObjectLookDifferentInShape) {
    namespace fs = std::filesystem;
    int objects = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(Application::contentPath()) / "prefabs")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = "prefabs/" + entry.path().filename().string();
        auto prefab = Content::LoadPrefab(name);
        ASSERT_TRUE(prefab) << name;
        GameObject* go = Content::Instantiate(*prefab);
        ASSERT_NE(go, nullptr) << name;
        std::vector<std::pair<const GameObject*, const GameObject*>> pairs;
        auto* light = go->GetComponent<TrafficLightObjectGame>();
        // A light's markers are its heads'.
        if (auto* o = go->GetComponent<BasicObjectGame>(); o && o->IsCanInteract() && !light)
            pairs.emplace_back(o->canAcitavateSprite.get(), o->activateSprite.get());
        if (light)
            for (const TrafficLightInfo& head : light->trafficLights) {
                pairs.emplace_back(head.canAcitavateSprite.get(), head.activateSprite.get());
                // The lamps: red on top, green at the bottom, as everywhere.
                const Transform* headT = head.animator ? &head.animator->transform() : nullptr;
                ASSERT_NE(headT, nullptr) << name;
                const Transform* red = headT->Find("Red");
                const Transform* green = headT->Find("Green");
                ASSERT_TRUE(red && green) << name;
                EXPECT_GT(red->localPosition().y, green->localPosition().y + 0.2f) << name;
            }
        for (const auto& [first, second] : pairs) {
            ++objects;
            ASSERT_TRUE(first && second) << name << ": both states need a marker";
            EXPECT_NE(ShapeOf(*first), ShapeOf(*second)) << name << ": the markers differ only in colour";
        }
        DestroyImmediate(go);
    }
    EXPECT_GE(objects, 7) << "the hatch, dog, fence, shield, urn, ball and traffic lights";
}

}  // namespace
