// The shipped level catalogue and level templates: the two tutorials (ids 0
// and 1), then ordinary levels with ids from 2 in play order, growing in difficulty, each with its camera
// anchor, death panel, texts and sound; every kind of object in at least four levels, every interactive
// object named, with its two states, its cost and its recording; everything the player must see in the
// camera's view.
#include <map>
#include <set>

#include <fmt/format.h>

#include "game/objects/ball_object_game.h"
#include "game/objects/brick_object_game.h"
#include "game/objects/car_object_game.h"
#include "game/objects/death_panel_object_game.h"
#include "game/objects/people_object_game.h"
#include "game/objects/switchable_obstacles.h"
#include "game/objects/traffic_light_object_game.h"
#include "game/objects/trash_can_object_game.h"
#include "game/play/headless_play.h"
#include "levels/shipped_content.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/sound.h"

using namespace engine;
using namespace game;

namespace {

// Owns the engine that the levels are built in. gtest makes a new fixture for each test, so levels
// left standing by one test are not carried into the next.
class ShippedCatalogue : public levels::ShippedContentTest {
protected:
    // The level template built in a fresh scene.
    Level* Build(const LevelInfo& info) {
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded here
        // and null is returned; callers assert on the result before using it.
        EXPECT_TRUE(info.LevelPrefab) << info.idLevel;
        if (!info.LevelPrefab) return nullptr;
        std::vector<ContentProblem> problems;
        GameObject* go = Content::Instantiate(*info.LevelPrefab, nullptr, &problems);
        EXPECT_TRUE(problems.empty()) << problems.front().ToString();
        // Null when the template's root carries no Level. The level stays in the scene after the
        // call: a test that cares about leftovers from the previous pass, as the tap test does,
        // must destroy it.
        return go ? go->GetComponent<Level>() : nullptr;
    }
    Engine engine;
};

// Drops empty references, so callers may use each pointer without a check. The order of the
// level's own list is kept.
std::vector<BasicObjectGame*> ObjectsOf(Level& level) {
    std::vector<BasicObjectGame*> out;
    for (auto& ref : level.basicObjectGames)
        if (ref) out.push_back(ref.get());
    return out;
}

// The state keys of the popup buttons, entry 0 then entry 1, by kind.
const std::map<NameObjectGameEnum, std::pair<std::string, std::string>> kStateKeys = {
    {NameObjectGameEnum::People, {"state_people_idle", "state_people_move"}},
    {NameObjectGameEnum::Car, {"state_car_idle", "state_car_move"}},
    {NameObjectGameEnum::TrafficLight, {"state_red", "state_green"}},
    {NameObjectGameEnum::Hatch, {"state_hatch_close", "state_hatch_open"}},
    {NameObjectGameEnum::Dog, {"state_dog_close", "state_dog_open"}},
    {NameObjectGameEnum::Fence, {"state_fence_close", "state_fence_open"}},
    {NameObjectGameEnum::ElectricShield, {"state_shield_close", "state_shield_open"}},
    {NameObjectGameEnum::Urn, {"state_urn_close", "state_urn_open"}},
    {NameObjectGameEnum::Ball, {"state_ball_idle", "state_ball_move"}},
    {NameObjectGameEnum::Brick, {"state_brick_idle", "state_brick_move"}},
    {NameObjectGameEnum::TrashCan, {"state_trash_can_idle", "state_trash_can_move"}},
};

// The state list is read through the dynamic or the static base, whichever the object has. Unless
// it holds exactly two entries the result is a pair of empty strings, which equals no entry of
// kStateKeys, so a wrong count shows up as a mismatch in the test.
std::pair<std::string, std::string> StateKeysOf(const BasicObjectGame& o) {
    if (auto* d = dynamic_cast<const DynamicObjectGame*>(&o))
        if (d->InfoState().size() == 2) return {d->InfoState()[0].keyName, d->InfoState()[1].keyName};
    if (auto* s = dynamic_cast<const StaticObjectGame*>(&o))
        if (s->InfoState().size() == 2) return {s->InfoState()[0].keyName, s->InfoState()[1].keyName};
    return {};
}

// Moving objects are recorded, and so is the traffic light, which the tests expect to be recorded
// although it is not a DynamicObjectGame. A new recorded kind outside that base has to be added
// here.
bool IsRecordedKind(const BasicObjectGame& o) {
    return dynamic_cast<const DynamicObjectGame*>(&o) || dynamic_cast<const TrafficLightObjectGame*>(&o);
}

}  // namespace

// Walks the catalogue in order and holds each entry to its position: number, file names, text
// keys, time limit and difficulty all have to agree with it.
TEST_F(ShippedCatalogue, TwoTutorialsThenThirtyOrMoreOrdinaryLevelsFromIdTwoGrowingInDifficulty) {
    std::vector<LevelInfo> levels = Catalogue();
    // Two tutorials and at least thirty ordinary levels. Fatal, so that front() at the end is
    // never called on an empty list.
    ASSERT_GE(levels.size(), 32u);
    int hardest = 0;
    std::set<TypeComplexityLevel> seen;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelInfo& l = levels[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        // Ids equal positions, which rules out gaps, duplicates and a wrong order in one check.
        EXPECT_EQ(l.idLevel, static_cast<int>(i));
        // Ids 0 and 1 are the scripted tutorials, played by their tips.
        const bool tutorial = i < 2;
        ASSERT_TRUE(l.LevelPrefab);
        EXPECT_EQ(l.LevelPrefab->RootHasComponent("LevelTutor"), tutorial);
        // A missing solution is passed over here because the assertion further down reports it.
        if (auto s = levels::ReferenceSolution(l.idLevel)) {
            EXPECT_EQ(s->followTips, tutorial);
        }
        EXPECT_GE(l.timeLevel, 15.0f);
        EXPECT_LE(l.timeLevel, 60.0f);
        // Compares with the entry just before, since hardest is overwritten each time. Values 0,
        // 1, 1, 2 pass; with 0, 2, 1, 1 only the third entry fails, not the ones after it.
        EXPECT_GE(static_cast<int>(l.complexityLevel), hardest);
        hardest = static_cast<int>(l.complexityLevel);
        seen.insert(l.complexityLevel);
        EXPECT_GT(l.rewardEnergy, 0);
        // One number for the level file, its template, its texts and its solution.
        ASSERT_TRUE(l.LevelPrefab);
        // Numbers are padded to two digits: id 7 must give levels/level_07.json, the root
        // Level_07, solutions/level_07.json and the text key level_07_name.
        EXPECT_EQ(l.LevelPrefab->path(), fmt::format("levels/level_{:02}.json", l.idLevel));
        EXPECT_EQ(l.LevelPrefab->rootName(), fmt::format("Level_{:02}", l.idLevel));
        EXPECT_EQ(game::SolutionNameFor(l.idLevel), fmt::format("solutions/level_{:02}.json", l.idLevel));
        auto solution = levels::ReferenceSolution(l.idLevel);
        ASSERT_TRUE(solution);
        EXPECT_EQ(solution->idLevel, l.idLevel);
        EXPECT_EQ(l.keyNameLevel, fmt::format("level_{:02}_name", l.idLevel));
        EXPECT_EQ(l.keyDesctirpyionLevel, fmt::format("level_{:02}_brief", l.idLevel));
        EXPECT_EQ(l.keyStartLevel, "Next");
        EXPECT_EQ(l.videoModeAudioClip, "level_loop");
    }
    // Three different difficulties have to occur; without this a catalogue of one difficulty
    // throughout would satisfy the ordering check.
    EXPECT_EQ(seen.size(), 3u);
    // Early levels are short.
    EXPECT_LE(levels.front().timeLevel, 20.0f);
}

// Checks the wiring of each built level, object by object, against the tables and helpers above.
TEST_F(ShippedCatalogue, EveryLevelHasItsCameraAnchorDeathPanelAndNamedObjects) {
    for (const LevelInfo& info : Catalogue()) {
        SCOPED_TRACE("level " + std::to_string(info.idLevel));
        Level* level = Build(info);
        ASSERT_TRUE(level);
        EXPECT_TRUE(level->cameraPosition);
        ASSERT_TRUE(level->deathPanel);
        EXPECT_GE(level->basicObjectGames.size(), 3u);
        for (BasicObjectGame* o : ObjectsOf(*level)) {
            SCOPED_TRACE(o->gameObject().name());
            // The death panel has its own field and must not be listed among the ordinary objects
            // too.
            EXPECT_NE(o, level->deathPanel.get());
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test: object_car gives 0, my_object_car gives no match.
            EXPECT_EQ(o->KeyNameObject().rfind("object_", 0), 0u) << o->KeyNameObject();
            auto keys = kStateKeys.find(o->NameObjectEnum());
            // Fatal because the next line reads through the iterator. A new kind of object needs
            // its row in kStateKeys first.
            ASSERT_NE(keys, kStateKeys.end()) << ToString(o->NameObjectEnum());
            EXPECT_EQ(StateKeysOf(*o), keys->second);
            // The type an object reports must agree with the class it really has.
            EXPECT_EQ(o->TypeObjectEnum(), dynamic_cast<DynamicObjectGame*>(o) ? TypeObjectGameEnum::Dynamic
                                                                               : TypeObjectGameEnum::Static);
            EXPECT_EQ(o->IsNeedSaveData(), IsRecordedKind(*o));
            if (o->IsCanInteract()) {
                EXPECT_GT(o->RemoveEnergy(), 0);
                // The traffic light is excused from both the activation transform and the sprite;
                // other interactive objects need the two of them.
                EXPECT_TRUE(o->activateTransform || dynamic_cast<TrafficLightObjectGame*>(o));
                EXPECT_TRUE(o->activateSprite || dynamic_cast<TrafficLightObjectGame*>(o));
            }
        }
    }
}

// Collects level ids in a set per kind, so three cars in one level still count as one level.
TEST_F(ShippedCatalogue, EveryKindOfObjectAppearsInAtLeastFourLevels) {
    std::map<NameObjectGameEnum, std::set<int>> levelsOf;
    for (const LevelInfo& info : Catalogue()) {
        Level* level = Build(info);
        ASSERT_TRUE(level);
        for (BasicObjectGame* o : ObjectsOf(*level))
            levelsOf[o->NameObjectEnum()].insert(info.idLevel);
    }
    // The kinds are written out instead of taken from the map, because a kind that appears nowhere
    // has no entry there. Looking it up here creates an empty set, whose size 0 fails the check.
    for (NameObjectGameEnum kind :
         {NameObjectGameEnum::People, NameObjectGameEnum::Car, NameObjectGameEnum::TrafficLight,
          NameObjectGameEnum::Hatch, NameObjectGameEnum::Dog, NameObjectGameEnum::Fence,
          NameObjectGameEnum::ElectricShield, NameObjectGameEnum::Urn, NameObjectGameEnum::Ball,
          NameObjectGameEnum::Brick, NameObjectGameEnum::TrashCan})
        EXPECT_GE(levelsOf[kind].size(), 4u) << ToString(kind);
}

// What the player must judge, the people in danger and what can be switched, is in view
// from the level's camera anchor on a 16:9 screen.
TEST_F(ShippedCatalogue, PeopleAndEverythingSelectableAreInViewFromTheCameraAnchor) {
    // Set before anything is projected: the width of the view depends on the aspect ratio, and
    // 1920 x 1080 is 16:9.
    Screen::SetResolution(1920, 1080);
    std::vector<ContentProblem> problems;
    // Loaded for its main camera, which is then moved to the anchor of each level in turn.
    ASSERT_TRUE(Content::LoadScene("scenes/game.json", SceneManager::GetActiveScene(), &problems));
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    for (const LevelInfo& info : Catalogue()) {
        SCOPED_TRACE("level " + std::to_string(info.idLevel));
        Level* level = Build(info);
        ASSERT_TRUE(level && level->cameraPosition);
        cam->transform().SetPositionAndRotation(level->cameraPosition->position(),
                                                level->cameraPosition->rotation());
        for (BasicObjectGame* o : ObjectsOf(*level)) {
            // Scenery that cannot be switched and is not a person may lie outside the view.
            if (!o->IsCanInteract() && o->NameObjectEnum() != NameObjectGameEnum::People) continue;
            // x and y run from 0 to 1 across the view and z is the depth. The depth has to be
            // checked too, since a point behind the camera can also project into that range. The
            // 0.03 margin is about 58 pixels at the sides and 32 at top and bottom. Only the
            // object's own position is tested, not its whole outline.
            Vector3 v = cam->WorldToViewportPoint(o->transform().position());
            EXPECT_TRUE(v.z > 0 && v.x > 0.03f && v.x < 0.97f && v.y > 0.03f && v.y < 0.97f)
                << o->gameObject().name() << " at " << v.x << ", " << v.y;
        }
    }
}

// A tap on what the player wants to switch reaches that object: a model, its volume or its
// pole takes the tap, and nothing in front of it (a crossing zone, a car, a person) steals it.
TEST_F(ShippedCatalogue, EverySelectableObjectTakesATapFromTheCameraAnchor) {
    PhysicsWorld& world = engine.System<PhysicsWorld>();
    std::vector<ContentProblem> problems;
    ASSERT_TRUE(Content::LoadScene("scenes/game.json", SceneManager::GetActiveScene(), &problems));
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    for (const LevelInfo& info : Catalogue()) {
        SCOPED_TRACE("level " + std::to_string(info.idLevel));
        // The game root opens the profile's level under LevelSpawn at the first frame:
        // only the level under test may stand in the way of a tap.
        if (GameObject* spawn = GameObject::Find("LevelSpawn"))
            for (int i = spawn->transform().childCount() - 1; i >= 0; --i)
                DestroyImmediate(&spawn->transform().GetChild(i)->gameObject());
        Level* level = Build(info);
        ASSERT_TRUE(level && level->cameraPosition);
        cam->transform().SetPositionAndRotation(level->cameraPosition->position(),
                                                level->cameraPosition->rotation());
        // Stepped by hand between building and picking, so the world has taken a step with this
        // level in it before the first tap. No frame runs in between, so play has not begun to
        // move things.
        world.Step();
        for (BasicObjectGame* o : ObjectsOf(*level)) {
            if (!o->IsCanInteract()) continue;
            // Where a player taps: the visible part of the model.
            static const std::map<NameObjectGameEnum, const char*> kPart = {
                {NameObjectGameEnum::Dog, "Model"},         {NameObjectGameEnum::Urn, "Bin"},
                {NameObjectGameEnum::Fence, "PostR"},       {NameObjectGameEnum::ElectricShield, "Cabinet"},
                {NameObjectGameEnum::Ball, "Mesh"},         {NameObjectGameEnum::Hatch, "Lid"},
                {NameObjectGameEnum::TrafficLight, "HeadA"}};
            // An interactive kind without a row in the table fails here instead of being skipped.
            // People, cars, bricks and trash cans have none, so making one of them interactive
            // means naming the part a player taps.
            auto part = kPart.find(o->NameObjectEnum());
            ASSERT_NE(part, kPart.end()) << o->gameObject().name();
            Transform* t = o->transform().Find(part->second);
            ASSERT_TRUE(t) << o->gameObject().name() << "/" << part->second;
            // Aims a little above the origin of the part, by 0.2 units, and projects that point to
            // the screen the way a tap would arrive.
            Vector3 aim = t->position() + Vector3::up() * 0.2f;
            Vector3 p = cam->WorldToScreenPoint(aim);
            // The pick has to return this very object; another one in front, or none at all,
            // fails.
            EXPECT_EQ(Physics::PickAtScreenPoint({p.x, p.y}), o) << o->gameObject().name();
        }
        Destroy(&level->gameObject());
        // A frame of zero length lets the destruction take effect without advancing time, so the
        // old level is gone before the next is built. Such a frame can also make the game root
        // open its level, which is why LevelSpawn is emptied on each pass.
        engine.Frame(0.0);
    }
}

// Past the easy ones, the reference solutions show what the level teaches: more than one
// switch, or waiting for the moment.
TEST_F(ShippedCatalogue, LaterLevelsNeedTwoSwitchesOrASwitchDuringPlay) {
    std::vector<LevelInfo> levels = Catalogue();
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].complexityLevel == TypeComplexityLevel::Easy) continue;
        auto solution = levels::ReferenceSolution(levels[i].idLevel);
        ASSERT_TRUE(solution) << levels[i].idLevel;
        // Switches are added up over the steps and the latest step time is kept, so the order of
        // the steps does not matter. A single switch at time 0 fails, a single one at 2.5 s
        // passes, and so do two at time 0.
        size_t switches = 0;
        float latest = 0;
        for (const SolutionStep& s : solution->steps) {
            switches += s.switches.size();
            latest = std::max(latest, s.time);
        }
        EXPECT_TRUE(switches >= 2 || latest >= 1.0f) << "level " << levels[i].idLevel;
    }
}

TEST_F(ShippedCatalogue, EverySoundTheLevelsNameIsInTheSoundCatalogue) {
    std::vector<ContentProblem> problems;
    auto manifest = Content::LoadAsset<SoundCatalogue>("sounds/manifest.json", &problems);
    ASSERT_TRUE(manifest);
    // Names go into a set for the lookups below; a name listed twice in the manifest goes
    // unnoticed here.
    std::set<std::string> clips;
    for (const SoundClipEntry& c : manifest->clips)
        clips.insert(c.name);
    // An empty name means no sound and is accepted. The check is not fatal, so one run lists the
    // missing clips of all levels together.
    auto known = [&](const std::string& clip, const std::string& who) {
        EXPECT_TRUE(clip.empty() || clips.count(clip)) << who << " plays \"" << clip << "\"";
    };
    for (const LevelInfo& info : Catalogue()) {
        known(info.videoModeAudioClip, "level " + std::to_string(info.idLevel));
        Level* level = Build(info);
        ASSERT_TRUE(level);
        // A level without a death panel is passed over here; another test insists on the panel.
        if (level->deathPanel) known(level->deathPanel->hitAudioClip, "the death panel");
        for (BasicObjectGame* o : ObjectsOf(*level)) {
            const std::string who = o->gameObject().name();
            // The clip fields are read through the concrete classes, so each class that plays a
            // sound needs its own line. A new one left out here would go unchecked without any
            // failure.
            if (auto* c = dynamic_cast<CarObjectGame*>(o)) {
                known(c->hitAudioClip, who);
                known(c->hitCarAudioClip, who);
            }
            if (auto* b = dynamic_cast<BrickObjectGame*>(o)) known(b->hitAudioClip, who);
            if (auto* t = dynamic_cast<TrashCanObjectGame*>(o)) known(t->hitAudioClip, who);
            if (auto* s = dynamic_cast<ElectricShieldObjectGame*>(o)) known(s->hitAudioClip, who);
        }
    }
}
