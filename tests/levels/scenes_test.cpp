// The shipped scenes as content: each scene that can be the first one started
// carries the start-up component, every energy controller names the reminder
// and the energy-full notice by their own texts, and the game's camera takes
// screenshots on F.
#include "game/core/managers_creator.h"
#include "game/core/open_level.h"
#include "game/profile/controller_energy.h"
#include "game/util/take_screenshot.h"
#include "levels/shipped_content.h"
#include "platform/rendering.h"
#include "storage/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

class ShippedScenes : public levels::ShippedContentTest {
protected:
    // A scene as it loads (its components awake, the managers made in a scratch data
    // folder), and everything of type T in it.
    template <class T>
    std::vector<T*> Load(const std::string& scene) {
        std::vector<ContentProblem> problems;
        EXPECT_TRUE(Content::LoadScene(scene, SceneManager::GetActiveScene(), &problems))
            << scene << ": " << (problems.empty() ? "" : problems.front().ToString());
        std::vector<T*> out;
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
            root->GetComponentsInChildren(out, true);
        return out;
    }
    testsupport::TempDataFolder data;
};

}  // namespace

TEST_F(ShippedScenes, EveryEnergyControllerNamesTheReminderAndTheEnergyFullNoticeByTheirOwnTexts) {
    for (const char* scene : {"scenes/menu.json", "scenes/game.json"}) {
        SCOPED_TRACE(scene);
        Engine engine;
        auto controllers = Load<ControllerEnergy>(scene);
        ASSERT_EQ(controllers.size(), 1u);
        EXPECT_EQ(controllers[0]->pushText, "Push_Text");
        EXPECT_EQ(controllers[0]->keyPushEnergyFull, "push_energy_full");
    }
}

TEST_F(ShippedScenes, EachSceneThatCanComeFirstMakesTheManagersWithTheDefaultProfileAndTheCatalogue) {
    for (const char* scene : {"scenes/menu.json", "scenes/game.json"}) {
        SCOPED_TRACE(scene);
        Engine engine;
        auto creators = Load<ManagersCreator>(scene);
        ASSERT_EQ(creators.size(), 1u);
        EXPECT_TRUE(creators[0]->defaultProfile);
        ASSERT_TRUE(creators[0]->levelConfig);
        EXPECT_FALSE(creators[0]->levelConfig->LevelsInformation.empty());
    }
    // The one the headless entries instantiate is the same template.
    std::vector<ContentProblem> problems;
    EXPECT_TRUE(Content::LoadPrefab(kManagersPrefab, &problems)) << problems.front().ToString();
}

TEST_F(ShippedScenes, TheGameScenesMainCameraTakesScreenshots) {
    Engine engine;
    auto shooters = Load<TakeScreenshot>("scenes/game.json");
    ASSERT_EQ(shooters.size(), 1u);
    Camera* cam = shooters[0]->gameObject().GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->isMain);
}
