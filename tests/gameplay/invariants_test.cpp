// The soak's checks of every frame: each names what breaks it, and a scene that
// keeps them passes.
#include "game/play/invariants.h"
#include "game/profile/data_manager.h"
#include "game/profile/profile_file.h"
#include "storage/temp_dir.h"
#include "tests/gameplay/gameplay_fixture.h"
#include "tests/gameplay/movers.h"

using namespace engine;
using namespace game;
using gameplay_test::GameplayTest;
using gameplay_test::MakeMover;
using gameplay_test::MoverSetup;

namespace {

// CheckGameInvariants returns one text, empty when the checks hold and otherwise naming what
// broke, so the tests here compare it with "" or search it for a phrase.
class Invariants : public GameplayTest {
protected:
    Invariants() { InitTime(5, 1, 1e5f); }
    // One recorded walker, registered as a level registers its objects.
    PeopleObjectGame* Walker() {
        // MakeMover leaves the object uninitialised, so Init has to run here before the walker
        // joins the time listeners.
        MoverSetup s;
        s.recorded = true;
        PeopleObjectGame* p = MakeMover<PeopleObjectGame>("Walker", s);
        p->Init();
        time->AddListenerObject(p);
        return p;
    }
    testsupport::TempDataFolder data;
};

}  // namespace

TEST_F(Invariants, AFairSceneKeepsThemAll) {
    Walker();
    Play();
    Step(60);
    EXPECT_EQ(CheckGameInvariants(), "");
}

TEST_F(Invariants, EachNamesWhatBreaksIt) {
    PeopleObjectGame* p = Walker();
    Play();
    Step(20);
    // A clean baseline after 20 steps, so that a message found below comes from the change just
    // made and not from the walk.
    ASSERT_EQ(CheckGameInvariants(), "");

    // No Step follows the move, so the check sees exactly this position before the walker can be
    // moved on along its path.
    p->transform().SetPosition({0, -3, 0});
    EXPECT_NE(CheckGameInvariants().find("Walker stands at a height of -3, below the ground"),
              std::string::npos);
    // The height goes back to 0 here, which leaves the distance as the one thing out of range.
    p->transform().SetPosition({4000, 0, 0});
    EXPECT_NE(CheckGameInvariants().find("beyond 1 km"), std::string::npos);
    p->transform().SetPosition({0, 0, 0});

    // RecordInfoBase gives a const view. One extra entry in InfoKeyframes alone makes that list
    // longer than its companions, and pop_back evens them again, as the empty result below
    // confirms.
    auto* record = const_cast<BaseRecordInfoObjectGame*>(p->RecordInfoBase());
    record->InfoKeyframes.emplace_back(Vector3::zero(), Vector3::zero());
    EXPECT_NE(CheckGameInvariants().find("Walker's keyframe lists differ in length"), std::string::npos);
    record->InfoKeyframes.pop_back();
    ASSERT_EQ(CheckGameInvariants(), "");

    // The scene already holds one manager, so this makes two. It comes last because nothing here
    // removes it again.
    GameObject::Create("Second")->AddComponent<GameManager>();
    EXPECT_NE(CheckGameInvariants().find("2 GameManager live at once"), std::string::npos);
}

TEST_F(Invariants, AProfileOverItsCapIsCaught) {
    GameData d;
    d.PlayerData.energyInfo.Energy = 500;
    d.PlayerData.energyInfo.MaxEnergy = 100;
    // The file must be in place before Init reads it. The message quotes 500 and 100, so the load
    // keeps both values as written.
    testsupport::Put(data.File("MainProfile.json"), WriteProfile(d));
    DataManager* dm = DataManager::Instance();
    dm->Init("MainProfile", false, nullptr, "EN");
    Step();
    EXPECT_NE(CheckGameInvariants().find("energy is 500, above its cap 100"), std::string::npos);
}

// The profile's checks, one case each on the live profile: energy within 0..cap
// unless endless, and LevelFinished naming each catalogue level once at most.
TEST_F(Invariants, TheProfilesChecksNameEnergyOutOfRangeAndLevelsRepeatedOrUnknown) {
    struct Case {
        const char* name;
        int energy, maxEnergy;
        bool endless;
        std::vector<int> levels;
        const char* expected;  // empty: every check holds
    } cases[] = {
        {"full", 100, 100, false, {2, 3}, ""},
        {"over the cap", 101, 100, false, {2}, "energy is 101, above its cap 100"},
        {"below 0", -1, 100, false, {2}, "energy is -1, below 0"},
        {"endless over the cap", 5000, 100, true, {2}, ""},
        {"a level twice", 10, 100, false, {2, 3, 2}, "LevelFinished names level 2 twice"},
        {"a level the catalogue lacks", 10, 100, false, {2, 9}, "names level 9, which the catalogue lacks"},
        {"no level", 10, 100, false, {}, "LevelFinished opens no level"},
    };
    DataManager* dm = DataManager::Instance();
    dm->Init("MainProfile", false, nullptr, "EN");
    // With levels 2, 3 and 4 known, a finished level 9 is unknown while 2 and 3 are accepted.
    dm->SetLevelCatalogue({2, 3, 4});
    Step();
    // The game never lets these into the profile, so they are put there by hand.
    auto& live = const_cast<GameData&>(dm->GetCurrentData());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four fields are written in each case, so nothing of the previous case carries over.
        live.PlayerData.energyInfo.Energy = c.energy;
        live.PlayerData.energyInfo.MaxEnergy = c.maxEnergy;
        live.PlayerData.energyInfo.InfinityEnergy = c.endless;
        live.PlayerData.LevelFinished = c.levels;
        const std::string broken = CheckGameInvariants();
        if (*c.expected)
            EXPECT_NE(broken.find(c.expected), std::string::npos) << broken;
        else
            EXPECT_EQ(broken, "");
    }
}
