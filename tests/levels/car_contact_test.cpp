// The shipped car hurts with its own trigger volume, the body: its queueing
// zones at front and back only queue it behind other cars.
#include "game/objects/car_object_game.h"
#include "game/objects/people_object_game.h"
#include "gameplay/gameplay_fixture.h"
#include "levels/shipped_content.h"

using namespace engine;
using namespace game;

namespace {

class CarContact : public gameplay_test::GameplayTest {
protected:
    CarContact() {
        saved = Application::contentPath();
        Application::SetContentPath(levels::ShippedContentDir());
        Content::ClearCache();
        InitTime(5, 1, 1e5f);
    }
    ~CarContact() override {
        Content::ClearCache();
        Application::SetContentPath(saved);
    }
    GameObject* Make(const std::string& prefab, Vector3 at) {
        std::vector<ContentProblem> problems;
        auto p = Content::LoadPrefab(prefab, &problems);
        EXPECT_TRUE(p) << prefab;
        if (!p) return nullptr;
        GameObject* go = Content::Instantiate(*p, nullptr, &problems);
        EXPECT_TRUE(problems.empty()) << problems.front().ToString();
        go->transform().SetPosition(at);
        return go;
    }
    std::string saved;
};

}  // namespace

// Drives each shipped car at a person who stands on its lane: she lives while only the
// front zone covers her and dies when the body reaches her, with no gap left between them.
TEST_F(CarContact, APersonInACarsFrontZoneLivesUntilTheBodyTouchesHer) {
    const float personZ = 8;
    for (const char* prefab : {"prefabs/car.json", "prefabs/car_van.json"}) {
        SCOPED_TRACE(prefab);
        GameObject* carObject = Make(prefab, {0, 0, 0});
        GameObject* personObject = Make("prefabs/people.json", {0, 0, personZ});
        ASSERT_TRUE(carObject && personObject);
        auto* car = carObject->GetComponent<CarObjectGame>();
        auto* person = personObject->GetComponent<PeopleObjectGame>();
        car->pathMove = {{0, 0, 0}, {0, 0, 30}};
        car->timerWaitToStart = 0;
        person->pathMove = {{0, 0, personZ}, {5, 0, personZ}};
        person->timerWaitToStart = 1e6f;  // she stands where she is
        car->Init();
        person->Init();
        Collider* body = carObject->GetComponent<Collider>();
        Collider* front = car->bumps[0]->gameObject().GetComponent<Collider>();
        Collider* her = personObject->GetComponent<Collider>();
        ASSERT_TRUE(body && front && her);
        Play();

        bool zoneCoveredHerAlive = false;
        float gapAtDeath = -1;
        for (int i = 0; i < 200 && person->CurrentStateObject() != DynamicStateObjectEnum::Death; ++i) {
            float gapBefore = her->bounds().min().z - body->bounds().max().z;
            Step();
            if (person->CurrentStateObject() == DynamicStateObjectEnum::Death) {
                gapAtDeath = gapBefore;
                break;
            }
            const bool zoneReaches = front->bounds().max().z > her->bounds().min().z + 0.05f;
            const bool bodyReaches = body->bounds().max().z > her->bounds().min().z;
            if (zoneReaches && !bodyReaches) zoneCoveredHerAlive = true;
        }
        ASSERT_EQ(person->CurrentStateObject(), DynamicStateObjectEnum::Death);
        EXPECT_TRUE(zoneCoveredHerAlive);
        // The step that killed her began less than one step's travel (8 m/s × 0.02 s) away.
        EXPECT_LT(gapAtDeath, car->basicSpeed * 0.02f + 1e-3f);
        EXPECT_EQ(State(), StateGameEnum::Pause);  // the death ended the level
        engine::Destroy(carObject);
        engine::Destroy(personObject);
        Step();
        mode->SetGameMode(GameModeEnum::None);
        GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
    }
}
