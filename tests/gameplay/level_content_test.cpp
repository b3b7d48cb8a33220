// Level content the objects cannot work with is refused when the level loads:
// the content loader names the file, the object, the component and field, and
// what was expected, and nothing of the level is left in the scene.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/objects/car_object_game.h"
#include "game/objects/switchable_obstacles.h"
#include "game/objects/traffic_light_object_game.h"
#include "platform/content.h"
#include "tests/gameplay/gameplay_fixture.h"

using namespace engine;
using namespace game;
using gameplay_test::GameplayTest;

namespace {

// One object of every kind that the checks look at, all well formed.
const char* kYard = R"({"name": "Yard",
 "components": [{"type": "Level", "basicObjectGames": [
   "Walker#PeopleObjectGame", "Car#CarObjectGame", "Ball#BallObjectGame", "Brick#BrickObjectGame",
   "Trash#TrashCanObjectGame", "Hatch#HatchObjectGame", "Light#TrafficLightObjectGame",
   "Shield#ElectricShieldObjectGame"]},
  {"type": "ActionArea", "center": [0, 1, 0], "size": [20, 2, 12]}],
 "children": [
  {"name": "Walker", "components": [
    {"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "Animator"},
    {"type": "PeopleObjectGame", "NameObject": "People", "TypeObject": "Dynamic", "isNeedSaveData": true,
     "isСanInteract": true, "infoState": [{"State": "Idle", "keyName": "s_idle"}, {"State": "Move", "keyName": "s_move"}],
     "pathMove": [[0, 0, 0], [0, 0, 5]], "rigidbody": "Walker#Rigidbody", "animator": "Walker#Animator"}]},
  {"name": "Car", "components": [
    {"type": "Rigidbody"},
    {"type": "CarObjectGame", "NameObject": "Car", "TypeObject": "Dynamic", "isNeedSaveData": true,
     "pathMove": [[-5, 0, 2], [5, 0, 2]], "rigidbody": "Car#Rigidbody"}]},
  {"name": "Ball", "components": [
    {"type": "Rigidbody"}, {"type": "Animator"},
    {"type": "BallObjectGame", "NameObject": "Ball", "TypeObject": "Dynamic", "isNeedSaveData": true,
     "isСanInteract": true, "infoState": [{"State": "Idle", "keyName": "s_idle"}, {"State": "Move", "keyName": "s_move"}],
     "pathMove": [[3, 0, 0], [3, 0, 4]], "rigidbody": "Ball#Rigidbody", "animator": "Ball#Animator"}]},
  {"name": "Brick", "components": [
    {"type": "Rigidbody"},
    {"type": "BrickObjectGame", "NameObject": "Brick", "TypeObject": "Dynamic", "isNeedSaveData": true,
     "pathMove": [[0, 5, 3], [0, 0, 3]], "rigidbody": "Brick#Rigidbody", "colliderDeath": "Brick/Hit#BoxCollider"}],
   "children": [{"name": "Hit", "components": [{"type": "BoxCollider", "isTrigger": true}]}]},
  {"name": "Trash", "components": [
    {"type": "Rigidbody"},
    {"type": "TrashCanObjectGame", "NameObject": "TrashCan", "TypeObject": "Dynamic", "isNeedSaveData": true,
     "pathMove": [[6, 0, 6], [6, 0, -6]], "rigidbody": "Trash#Rigidbody"}]},
  {"name": "Hatch", "components": [
    {"type": "BoxCollider", "isTrigger": true},
    {"type": "HatchObjectGame", "NameObject": "Hatch", "isСanInteract": true, "removeEnergy": 1,
     "infoState": [{"State": "Close", "keyName": "s_close"}, {"State": "Open", "keyName": "s_open"}]}]},
  {"name": "Light", "components": [
    {"type": "TrafficLightObjectGame", "NameObject": "TrafficLight", "isNeedSaveData": true, "isСanInteract": true,
     "timerChangeState": 5, "trafficLights": [{"animator": "Light/Head#Animator"}],
     "infoState": [{"State": "Close", "keyName": "s_close"}, {"State": "Open", "keyName": "s_open"}]}],
   "children": [{"name": "Head", "components": [{"type": "Animator"}]}]},
  {"name": "Shield", "components": [
    {"type": "BoxCollider", "isTrigger": true}, {"type": "ParticleSystem"},
    {"type": "ElectricShieldObjectGame", "NameObject": "ElectricShield", "effectParticle": "Shield#ParticleSystem"}]},
  {"name": "Zebra", "components": [{"type": "DecorateObjectGame", "NameObject": "PedestrainCross", "TypeObject": "Decorate"}]}
 ]})";

// Relative to the content folder. The catalogue's LevelPrefab holds the same path, and problems
// report it in this form.
const char* kLevelFile = "levels/yard.json";

// Returns a reference into the level, so that callers edit the document in place. It looks at
// direct children only: "Brick" is found, "Hit" inside it is not. When the name is missing the
// test is marked as failed, and the level itself is returned because a reference must refer to
// something.
Json& Child(Json& level, const std::string& name) {
    for (Json& c : level["children"])
        if (c["name"] == name) return c;
    ADD_FAILURE() << "no child " << name;
    return level;
}

// Gives the first component of that type, again as a reference into the document. A missing type
// fails the test without stopping it, and the caller then gets the object itself.
Json& ComponentOf(Json& object, const std::string& type) {
    for (Json& c : object["components"])
        if (c["type"] == type) return c;
    ADD_FAILURE() << "no component " << type;
    return object;
}

// Takes out the component itself and leaves the fields that refer to it, unlike the cases that
// erase a field.
void RemoveComponent(Json& object, const std::string& type) {
    Json& list = object["components"];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]["type"] == type) {
            // Returning at once matters: the erase shifts the later entries down, and only the
            // first match is meant to go.
            list.erase(i);
            return;
        }
    ADD_FAILURE() << "no component " << type;
}

// Gives each test a content folder of its own with a catalogue of one level. Load then writes a
// variant of the yard there and sets it up as the game would, so the tests need only edit the JSON
// and look at what the level manager reports.
class LevelContentTest : public GameplayTest {
protected:
    void SetUp() override {
        // The counter lasts for the whole process and separates its tests, while the process id
        // separates test programs running side by side.
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("quen_level_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Both folders must exist before the first Write, since opening a file for output does not
        // create its folder.
        std::filesystem::create_directories(dir / "levels");
        std::filesystem::create_directories(dir / "configs");
        // The catalogue is written once per test and stays valid. It names the yard as level 7,
        // the id that Load asks for, and points to a level file that does not exist until a test
        // writes it.
        Write("configs/levels.json", Json::parse(R"({"type": "LevelConfig", "LevelsInformation": [
            {"LevelPrefab": "levels/yard.json", "idLevel": 7, "timeLevel": 20, "keyNameLevel": "yard"}]})"));
        // The content path is shared by the whole process, so the old one is kept for TearDown to
        // put back.
        saved = Application::contentPath();
        Application::SetContentPath(dir.string());
        // Content cached under the previous path must not answer for files of the new folder.
        Content::ClearCache();
        time->Init(std::make_shared<TimeConfig>(), true);
    }
    void TearDown() override {
        // Drops what was read from this test's folder, so that a later test cannot be served the
        // yard from the cache.
        Content::ClearCache();
        Application::SetContentPath(saved);
        // Comes last, when the content path no longer points into the folder.
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before anyone reads it.
    void Write(const std::string& name, const Json& doc) { std::ofstream(dir / name) << doc.dump(1); }
    // Writes the level, reads the catalogue afresh and sets the level up.
    bool Load(const Json& level) {
        Write(kLevelFile, level);
        // The level is rewritten under the same path each time, so without this a second Load in
        // one test could get the earlier yard.
        Content::ClearCache();
        std::vector<ContentProblem> problems;
        // Problems of the catalogue are collected here, apart from those of the level, which
        // LastProblems reports after SetLevel. The catalogue has to be faultless, so a false
        // result from Load points to the level.
        auto config = Content::LoadAsset<LevelConfig>("configs/levels.json", &problems);
        EXPECT_TRUE(config && problems.empty()) << (problems.empty() ? "" : problems[0].ToString());
        levels->Init(config);
        return levels->SetLevel(7);
    }
    std::filesystem::path dir;
    std::string saved;
};

}  // namespace

TEST_F(LevelContentTest, TheWellFormedYardLoadsAndRegistersItsRecordedObjects) {
    ASSERT_TRUE(Load(Json::parse(kYard)));
    ASSERT_NE(levels->CurrentLevel(), nullptr);
    EXPECT_TRUE(levels->LastProblems().empty());
    // The yard has nine children but lists eight: Zebra is scenery and may stay out of the list.
    EXPECT_EQ(levels->CurrentLevel()->basicObjectGames.size(), 8u);
    // The six are the objects whose content sets isNeedSaveData.
    EXPECT_EQ(time->Recorder()->Objects().size(), 6u);  // all but the hatch and the shield
    // A level that loads has a timer. The refused ones below must leave it null.
    ASSERT_NE(time->Timer(), nullptr);
    // A moving object that is not selectable needs no states.
    auto* car = GameObject::Find("Yard(Clone)/Car")->GetComponent<CarObjectGame>();
    EXPECT_TRUE(car->InfoState().empty());
}

// Each case spoils one thing in a fresh copy of the yard and expects exactly one problem, matched
// in all its parts. A check that also complained about well-formed neighbours would fail here.
TEST_F(LevelContentTest, MalformedObjectsAreRefusedWithTheLoadersMessage) {
    // spoil edits the parsed yard in place, and the other strings are the parts of the expected
    // problem. objectPath starts at "Yard", the name in the file, not at "Yard(Clone)", the name
    // in the scene.
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        const char* objectPath;
        const char* component;
        const char* field;
        const char* message;
    };
    // Builds an accessor that searches the level it is given at the time of the call, so one
    // accessor serves the fresh copy of each case. The return type has to be spelled out: a plain
    // lambda would return a copy of the component, and the edits would be lost.
    auto comp = [](const char* object, const char* type) {
        return [=](Json& level) -> Json& { return ComponentOf(Child(level, object), type); };
    };
    auto people = comp("Walker", "PeopleObjectGame");
    auto car = comp("Car", "CarObjectGame");
    auto ball = comp("Ball", "BallObjectGame");
    auto brick = comp("Brick", "BrickObjectGame");
    auto trash = comp("Trash", "TrashCanObjectGame");
    auto hatch = comp("Hatch", "HatchObjectGame");
    auto light = comp("Light", "TrafficLightObjectGame");
    auto shield = comp("Shield", "ElectricShieldObjectGame");
    const Json oneState = Json::parse(R"([{"State": "Close", "keyName": "s_close"}])");
    // Takes an entry out of the level's list but leaves the object among the children, so it is
    // placed yet not listed. The Level component has to stay first in the yard, since it is
    // reached by index 0.
    auto unlist = [](Json& level, const char* entry) {
        Json& list = level["components"][0]["basicObjectGames"];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == entry) list.erase(i);
    };
    Case cases[] = {
        // Moving objects need a leg to walk.
        {"pedestrian with one path point",
         [&](Json& l) { people(l)["pathMove"] = Json::parse("[[0, 0, 0]]"); }, "Yard/Walker",
         "PeopleObjectGame", "pathMove", "needs at least 2 points, has 1"},
        {"car without a path", [&](Json& l) { car(l).erase("pathMove"); }, "Yard/Car", "CarObjectGame",
         "pathMove", "needs at least 2 points, has 0"},
        {"ball with one path point", [&](Json& l) { ball(l)["pathMove"] = Json::parse("[[3, 0, 0]]"); },
         "Yard/Ball", "BallObjectGame", "pathMove", "needs at least 2 points, has 1"},
        {"brick with an empty path", [&](Json& l) { brick(l)["pathMove"] = Json::array(); }, "Yard/Brick",
         "BrickObjectGame", "pathMove", "needs at least 2 points, has 0"},
        {"trash can with one path point", [&](Json& l) { trash(l)["pathMove"] = Json::parse("[[6, 0, 6]]"); },
         "Yard/Trash", "TrashCanObjectGame", "pathMove", "needs at least 2 points, has 1"},
        // Selectable objects offer two states in the popup.
        {"selectable pedestrian with one state",
         [&](Json& l) { people(l)["infoState"] = Json::parse(R"([{"State": "Idle", "keyName": "s"}])"); },
         "Yard/Walker", "PeopleObjectGame", "infoState", "a selectable object needs 2 states, has 1"},
        {"selectable ball without states", [&](Json& l) { ball(l).erase("infoState"); }, "Yard/Ball",
         "BallObjectGame", "infoState", "a selectable object needs 2 states, has 0"},
        {"selectable hatch with one state", [&](Json& l) { hatch(l)["infoState"] = oneState; }, "Yard/Hatch",
         "HatchObjectGame", "infoState", "a selectable object needs 2 states, has 1"},
        {"selectable light without states", [&](Json& l) { light(l)["infoState"] = Json::array(); },
         "Yard/Light", "TrafficLightObjectGame", "infoState", "a selectable object needs 2 states, has 0"},
        // Animators where the object drives one.
        {"pedestrian without animator", [&](Json& l) { people(l).erase("animator"); }, "Yard/Walker",
         "PeopleObjectGame", "animator", "a pedestrian needs an animator"},
        {"ball without animator", [&](Json& l) { ball(l).erase("animator"); }, "Yard/Ball", "BallObjectGame",
         "animator", "a ball needs an animator"},
        {"light head without animator", [&](Json& l) { light(l)["trafficLights"] = Json::parse("[{}]"); },
         "Yard/Light", "TrafficLightObjectGame", "trafficLights", "head 0 needs an animator"},
        {"light without a period", [&](Json& l) { light(l)["timerChangeState"] = 0; }, "Yard/Light",
         "TrafficLightObjectGame", "timerChangeState", "must be a positive number of seconds"},
        {"shield without its particle effect", [&](Json& l) { shield(l).erase("effectParticle"); },
         "Yard/Shield", "ElectricShieldObjectGame", "effectParticle",
         "an electric shield needs its particle effect"},
        // Rigid bodies that the leg step moves.
        {"pedestrian without rigidbody", [&](Json& l) { people(l).erase("rigidbody"); }, "Yard/Walker",
         "PeopleObjectGame", "rigidbody", "a pedestrian needs a rigidbody"},
        {"car without rigidbody", [&](Json& l) { car(l).erase("rigidbody"); }, "Yard/Car", "CarObjectGame",
         "rigidbody", "a car needs a rigidbody"},
        {"ball without rigidbody", [&](Json& l) { ball(l).erase("rigidbody"); }, "Yard/Ball",
         "BallObjectGame", "rigidbody", "a ball needs a rigidbody"},
        {"brick without rigidbody", [&](Json& l) { brick(l).erase("rigidbody"); }, "Yard/Brick",
         "BrickObjectGame", "rigidbody", "a brick needs a rigidbody"},
        {"trash can without rigidbody", [&](Json& l) { trash(l).erase("rigidbody"); }, "Yard/Trash",
         "TrashCanObjectGame", "rigidbody", "a trash can needs a rigidbody"},
        {"brick without its hit volume", [&](Json& l) { brick(l).erase("colliderDeath"); }, "Yard/Brick",
         "BrickObjectGame", "colliderDeath", "a brick needs its hit volume"},
        // The level lists everything it must initialise.
        {"car left out of the level's list", [&](Json& l) { unlist(l, "Car#CarObjectGame"); }, "Yard",
         "Level", "basicObjectGames",
         "Car#CarObjectGame is placed in the level but not listed: it would never be initialised"},
        {"hatch left out of the level's list", [&](Json& l) { unlist(l, "Hatch#HatchObjectGame"); }, "Yard",
         "Level", "basicObjectGames",
         "Hatch#HatchObjectGame is placed in the level but not listed: it would never be initialised"},
        {"urn left out inside another object",
         [&](Json& l) {
             // The urn sits one level deeper, under the hatch, so the check has to search below
             // the direct children. The message names it by its path from the level's root,
             // "Hatch/Urn".
             Child(l, "Hatch")["children"] = Json::parse(R"([{"name": "Urn", "components": [
                 {"type": "BoxCollider", "isTrigger": true}, {"type": "UrnObjectGame", "NameObject": "Urn"}]}])");
         },
         "Yard", "Level", "basicObjectGames",
         "Hatch/Urn#UrnObjectGame is placed in the level but not listed: it would never be initialised"},
        // Other objects act on what an object says it is.
        {"car that says it is a pedestrian", [&](Json& l) { car(l)["NameObject"] = "People"; }, "Yard/Car",
         "CarObjectGame", "NameObject", "a CarObjectGame must be Car, is People"},
        {"hatch that says it is a car", [&](Json& l) { hatch(l)["NameObject"] = "Car"; }, "Yard/Hatch",
         "HatchObjectGame", "NameObject", "a HatchObjectGame must be Hatch, is Car"},
        {"decoration that says it is a car",
         [&](Json& l) { ComponentOf(Child(l, "Zebra"), "DecorateObjectGame")["NameObject"] = "Car"; },
         "Yard/Zebra", "DecorateObjectGame", "NameObject",
         "Car is the name of an object kind of its own; scenery is Door, Pot, Build, Wall, Sidewalk, "
         "PedestrainCross or Road"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, so that the damage of one case does not reach the next.
        Json level = Json::parse(kYard);
        c.spoil(level);
        EXPECT_FALSE(Load(level));
        const std::vector<ContentProblem>& problems = levels->LastProblems();
        // Stops the test when the count is not one, since the next line takes the first entry. It
        // also rules out follow-up complaints about the same fault.
        ASSERT_EQ(problems.size(), 1u);
        const ContentProblem& p = problems[0];
        EXPECT_EQ(p.file, kLevelFile);
        EXPECT_EQ(p.objectPath, c.objectPath);
        EXPECT_EQ(p.component, c.component);
        EXPECT_EQ(p.field, c.field);
        EXPECT_EQ(p.message, c.message);
        // Pins the layout of the whole line, for example "levels/yard.json:
        // Yard/Car.CarObjectGame.pathMove: needs at least 2 points, has 0".
        EXPECT_EQ(p.ToString(), std::string(kLevelFile) + ": " + c.objectPath + "." + c.component + "." +
                                    c.field + ": " + c.message);
        // Nothing half-loaded: no level, no objects, nothing registered, no timer.
        EXPECT_EQ(levels->CurrentLevel(), nullptr);
        // An instantiated level carries the "(Clone)" suffix, so this is the name a leftover would
        // have.
        EXPECT_EQ(GameObject::Find("Yard(Clone)"), nullptr);
        // The searches by type do not depend on the root, so they also find an object left behind
        // outside it.
        EXPECT_EQ(FindObjectOfType<DynamicObjectGame>(), nullptr);
        EXPECT_EQ(FindObjectOfType<StaticObjectGame>(), nullptr);
        // Every case begins with a yard whose other recorded objects are sound, so an empty
        // recorder shows that those were not registered either.
        EXPECT_TRUE(time->Recorder()->Objects().empty());
        EXPECT_EQ(time->Timer(), nullptr);
    }
    // Nothing was left behind either: the well-formed level loads after them all.
    ASSERT_TRUE(Load(Json::parse(kYard)));
    // The exact count matters: an object still registered from a refused load would raise it above
    // six.
    EXPECT_EQ(time->Recorder()->Objects().size(), 6u);
}

// A reference to an animator that is not on the object is refused too, naming the field.
TEST_F(LevelContentTest, AnAnimatorReferenceWithoutItsAnimatorIsRefused) {
    Json level = Json::parse(kYard);
    // The component goes, but the "Walker#Animator" reference in the pedestrian's fields stays and
    // now leads nowhere.
    RemoveComponent(Child(level, "Walker"), "Animator");
    EXPECT_FALSE(Load(level));
    std::vector<std::string> lines;
    for (const ContentProblem& p : levels->LastProblems())
        lines.push_back(p.ToString());
    // One fault gives two problems, in this order: the reference cannot be resolved, and the field
    // left empty by that fails the pedestrian's own check. Erasing the field, as in the table
    // above, gives only the second.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "levels/yard.json: Yard/Walker.PeopleObjectGame.animator: reference \"Walker#Animator\": "
            "\"Yard/Walker\" has no Animator",
            "levels/yard.json: Yard/Walker.PeopleObjectGame.animator: a pedestrian needs an animator"}));
    EXPECT_EQ(GameObject::Find("Yard(Clone)"), nullptr);
}

// The level checker reads the same files and reports the same problem.
TEST_F(LevelContentTest, CheckingAllContentReportsTheSameProblem) {
    Json level = Json::parse(kYard);
    ComponentOf(Child(level, "Walker"), "PeopleObjectGame")["pathMove"] = Json::parse("[[0, 0, 0]]");
    // Written without Load, so no level is set up. CheckAll finds the file through the content
    // path.
    Write(kLevelFile, level);
    std::vector<ContentProblem> problems = Content::CheckAll();
    // The count covers the whole content folder, so the catalogue beside the level must raise no
    // complaint.
    ASSERT_EQ(problems.size(), 1u) << problems[0].ToString();
    // The same text that the table above expects for a pedestrian with one path point, so both
    // routes word the problem alike.
    EXPECT_EQ(problems[0].ToString(),
              "levels/yard.json: Yard/Walker.PeopleObjectGame.pathMove: needs at least 2 points, has 1");
}

// Removing a car from the list used to make a level that wins by itself; the check names it.
TEST_F(LevelContentTest, CheckingAllContentReportsAnObjectMissingFromTheList) {
    Json level = Json::parse(kYard);
    Json& list = level["components"][0]["basicObjectGames"];
    // Index 1 follows from the order in the yard, where Walker is entry 0. The car stays among the
    // children, which is what the check compares the list with.
    list.erase(1);  // Car#CarObjectGame
    Write(kLevelFile, level);
    std::vector<ContentProblem> problems = Content::CheckAll();
    ASSERT_EQ(problems.size(), 1u) << problems[0].ToString();
    // The problem belongs to the Level component on the root, because the list is at fault. The
    // car appears only in the message.
    EXPECT_EQ(
        problems[0].ToString(),
        "levels/yard.json: Yard.Level.basicObjectGames: Car#CarObjectGame is placed in the level but not "
        "listed: it would never be initialised");
}
