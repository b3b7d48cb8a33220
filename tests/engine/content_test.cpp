/*
 * Loads small JSON files as scenes, prefabs and record assets, and checks either the objects that
 * result or the text of the problems reported. The fixture points the content path at a scratch
 * folder, so names such as "prefabs/a.json" are relative to it. Loading a prefab and instantiating
 * it are separate steps that can each fail, so tests of refused content pass one problem list
 * through both. Loaded files are cached by name, which is why the cache is cleared before and
 * after each test. A global count of Awake calls shows whether a build brought components to life.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/content.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Content files give the value by its name: "Angry" becomes Mood::Angry, and a name outside the
// list, such as "Sleepy", is reported as an unknown Mood.
ENGINE_ENUM(Mood, Calm = 0, Angry = 1)

struct Tuning {
    ENGINE_RECORD(Tuning);
    float speed = 1;
    int lives = 3;
    Mood mood = Mood::Calm;
};
// The quoted names are the keys a JSON file uses. A key may be left out: {"type": "Tuning"} alone
// passes the content check.
ENGINE_REGISTER_RECORD(Tuning) {
    t.Field("speed", &Tuning::speed);
    t.Field("lives", &Tuning::lives);
    t.Field("mood", &Tuning::mood);
}

// Awake calls on Walkers since the last reset. A scene with two Walkers brings it to 2; a refused
// prefab must leave it at 0.
int g_awakes = 0;

// Gathers the kinds of field a loader has to fill: numbers, an enum, a list of points, references
// to a transform, a component and an object, a list of references, a shared record and a prefab.
class Walker : public Component {
    ENGINE_COMPONENT(Walker, Component)
public:
    float speed = 0;
    int count = 0;
    Mood mood = Mood::Calm;
    std::vector<Vector3> path;
    // References are written as paths of object names, with "#" before a component type: "B/Eye"
    // is the transform of B's child, "B#Walker" a component on B, and "#Walker" a component with
    // no object named.
    Ref<Transform> target;
    Ref<Walker> buddy;
    Ref<GameObject> marker;
    std::vector<Ref<Walker>> friends;
    // Takes either a file name, in which case Walkers naming the same file share one object, or a
    // record written in place, such as {"lives": 100}.
    std::shared_ptr<Tuning> tuning;
    std::shared_ptr<const Prefab> spawn;
    void Awake() override { ++g_awakes; }
};
ENGINE_REGISTER(Walker) {
    t.Field("speed", &Walker::speed);
    t.Field("count", &Walker::count);
    t.Field("mood", &Walker::mood);
    t.Field("path", &Walker::path);
    t.Field("target", &Walker::target);
    t.Field("buddy", &Walker::buddy);
    t.Field("marker", &Walker::marker);
    t.Field("friends", &Walker::friends);
    t.Field("tuning", &Walker::tuning);
    t.Field("spawn", &Walker::spawn);
    // Looks at the values as a whole, after the fields have their types. An empty path passes, so
    // the field may be left out; only a single point is refused, since one point makes no line to
    // walk. The name passed to Problem ends the prefix of the message, as in "X.Walker.path: needs
    // at least 2 points, has 1".
    t.Check([](const Walker& w, CheckContext& ctx) {
        if (!w.path.empty() && w.path.size() < 2)
            ctx.Problem("path", "needs at least 2 points, has " + std::to_string(w.path.size()));
    });
}

// A second component type, so that a reference can point at the wrong kind: a Walker's buddy set
// to "#Needy" finds a component but is refused.
class Needy : public Component {
    ENGINE_COMPONENT(Needy, Component)
public:
    Ref<Walker> walker;
};
ENGINE_REGISTER(Needy) {
    // Makes absence itself a problem, reported as "X.Needy.walker: required, missing". Walker's
    // own references carry no such mark and may be left out.
    t.Field("walker", &Needy::walker).Required();
}

class ContentTest : public ::testing::Test {
protected:
    // The process id and test name keep runs that go on at the same time out of each other's
    // folders, and removing the folder first clears what an earlier run with the same id left. The
    // old content path must be saved before it is replaced. The cache is cleared after the switch,
    // so nothing loaded under the old path can answer for a name used here.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quen_content_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        saved = Application::contentPath();
        Application::SetContentPath(dir.string());
        Content::ClearCache();
        g_awakes = 0;
    }
    // Puts the saved path back so that a later test does not start from a folder that is gone.
    void TearDown() override {
        Content::ClearCache();
        Application::SetContentPath(saved);
        fs::remove_all(dir);
    }
    // Makes the folders in the name first, because an output stream does not create them. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // the next load. Writing a name again replaces its text.
    void Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // One line for each problem, in the order reported, so a test can search the whole report at
    // once and print it on failure. No problems give an empty string.
    std::string Problems(const std::vector<ContentProblem>& ps) {
        std::string out;
        for (auto& p : ps)
            out += p.ToString() + "\n";
        return out;
    }
    fs::path dir;
    std::string saved;
    // As a member it is built before SetUp and destroyed after TearDown, so the calls both make to
    // Application and Content find a live engine.
    Engine engine;
};

}  // namespace

// A comes first in the file yet refers to B and to B's child, so references can be resolved only
// once the whole tree exists, not while each object is read.
TEST_F(ContentTest, SceneResolvesReferencesAcrossRoots) {
    Write("configs/tuning.json", R"({"type": "Tuning", "speed": 2.5, "mood": "Angry"})");
    Write("scenes/s.json", R"({"objects": [
        {"name": "A", "position": [1, 2, 3], "components": [
            {"type": "Walker", "speed": 4, "target": "B/Eye", "buddy": "B#Walker", "marker": "B",
             "friends": ["B#Walker", "#Walker"], "tuning": "configs/tuning.json", "mood": "Angry"}]},
        {"name": "B", "components": [{"type": "Walker", "tuning": "configs/tuning.json"}],
         "children": [{"name": "Eye", "rotation": [0, 90, 0]}]}
    ]})");
    std::vector<ContentProblem> problems;
    ASSERT_TRUE(Content::LoadScene("scenes/s.json", SceneManager::GetActiveScene(), &problems))
        << Problems(problems);
    GameObject* a = GameObject::Find("A");
    GameObject* b = GameObject::Find("B");
    // Stops the test if either object is missing, because the lines below dereference both.
    ASSERT_TRUE(a && b);
    Walker* wa = a->GetComponent<Walker>();
    Walker* wb = b->GetComponent<Walker>();
    EXPECT_EQ(wa->speed, 4);
    EXPECT_EQ(wa->mood, Mood::Angry);
    EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(wa->target.get(), b->transform().Find("Eye"));
    EXPECT_EQ(wa->buddy.get(), wb);
    EXPECT_EQ(wa->marker.get(), b);
    ASSERT_EQ(wa->friends.size(), 2u);
    // "#Walker" names no object, so it means the object that holds the reference: A's second
    // friend is A's own Walker.
    EXPECT_EQ(wa->friends[1].get(), wa);
    ASSERT_TRUE(wa->tuning);
    EXPECT_EQ(wa->tuning, wb->tuning);  // one shared asset
    EXPECT_FLOAT_EQ(wa->tuning->speed, 2.5f);
    // One call for each of the two Walkers in the file.
    EXPECT_EQ(g_awakes, 2);
}

// Places one template twice inside another. Left changes its copy through "set", while Right adds
// a component on top of those the template brings. Right keeping speed 1 shows that Left's
// override to 7 touched only its own instance.
TEST_F(ContentTest, PrefabInstancesTakeOverridesAndCloneNames) {
    Write("prefabs/walker.json",
          R"({"name": "Walker", "components": [{"type": "Walker", "speed": 1, "target": "Head"}],
        "children": [{"name": "Head", "components": [{"type": "Walker", "count": 1}]}]})");
    // The keys under "set" are paths from the root of the placed template: "#Walker" is the Walker
    // on that root, "Head#Walker" the one on its child.
    Write("prefabs/pair.json", R"({"name": "Pair", "children": [
        {"prefab": "prefabs/walker.json", "name": "Left", "position": [-1, 0, 0],
         "set": {"#Walker": {"speed": 7}, "Head#Walker": {"count": 5, "buddy": "#Walker"}}},
        {"prefab": "prefabs/walker.json", "name": "Right", "components": [{"type": "Needy", "walker": "Left#Walker"}]}
    ]})");
    auto prefab = Content::LoadPrefab("prefabs/pair.json");
    ASSERT_TRUE(prefab);
    std::vector<ContentProblem> problems;
    GameObject* pair = Content::Instantiate(*prefab, nullptr, &problems);
    ASSERT_TRUE(pair) << Problems(problems);
    // Only the root of the instance gains "(Clone)"; the nested placements are still found as Left
    // and Right below.
    EXPECT_EQ(pair->name(), "Pair(Clone)");
    GameObject* left = &pair->transform().Find("Left")->gameObject();
    GameObject* right = &pair->transform().Find("Right")->gameObject();
    EXPECT_EQ(left->GetComponent<Walker>()->speed, 7);
    EXPECT_EQ(right->GetComponent<Walker>()->speed, 1);
    EXPECT_EQ(left->transform().localPosition().x, -1);
    // Paths inside the template resolve from its own instance.
    EXPECT_EQ(left->GetComponent<Walker>()->target.get(), left->transform().Find("Head"));
    EXPECT_EQ(right->GetComponent<Walker>()->target.get(), right->transform().Find("Head"));
    Walker* leftHead = left->transform().Find("Head")->gameObject().GetComponent<Walker>();
    EXPECT_EQ(leftHead->count, 5);
    // The override was written for Head's Walker, but its "#Walker" resolves to the Walker on the
    // template's root. A reference inside "set" is read from that root, not from the component
    // that receives it.
    EXPECT_EQ(leftHead->buddy.get(), left->GetComponent<Walker>());
    // The Needy was added by pair.json, so its "Left#Walker" is looked up from pair's root, where
    // Left is a child, although the component itself sits on Right.
    EXPECT_EQ(right->GetComponent<Needy>()->walker.get(), left->GetComponent<Walker>());
}

// Clones an object that exists only in the scene. A reference into the cloned tree must move to
// the copy's own counterpart, or the copy would go on steering the original's child. A reference
// to something outside the tree has no counterpart and keeps its target.
TEST_F(ContentTest, CloningALiveObjectRemapsInnerReferences) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", &root->transform());
    Walker* w = root->AddComponent<Walker>();
    w->speed = 3;
    w->target = Ref<Transform>(&child->transform());
    w->marker = Ref<GameObject>(outside);
    w->path = {{0, 0, 0}, {1, 0, 0}};
    GameObject* copy = Content::Instantiate(*root);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    Walker* cw = copy->GetComponent<Walker>();
    EXPECT_EQ(cw->speed, 3);
    EXPECT_EQ(cw->path.size(), 2u);
    EXPECT_EQ(cw->target.get(), copy->transform().Find("Child"));
    EXPECT_EQ(cw->marker.get(), outside);
}

// Runs one faulty file per case and expects four things: the right message, the file's name in the
// report, no object, and a scene left as it was.
TEST_F(ContentTest, MalformedContentIsRefusedWithItsMessage) {
    Write("configs/tuning.json", R"({"type": "Tuning", "speed": 1})");
    // The two templates place each other, so following them would never end. The "prefab cycle"
    // case enters the loop from a third file.
    Write("prefabs/a.json", R"({"name": "A", "children": [{"prefab": "prefabs/b.json"}]})");
    Write("prefabs/b.json", R"({"name": "B", "children": [{"prefab": "prefabs/a.json"}]})");
    struct Case {
        const char* name;
        const char* text;
        // A fragment searched for in the report, not the whole of it. Fragments such as
        // "X.Walker.sped" also pin the path of object, component and field that leads to the
        // fault.
        const char* expected;
    } cases[] = {
        {"bad json", R"({"name": "X", "components": [)", "not valid JSON"},
        {"empty file", "  \n", "empty file"},
        {"unknown type", R"({"name": "X", "components": [{"type": "Nope"}]})",
         "unknown component type \"Nope\""},
        {"unknown field", R"({"name": "X", "components": [{"type": "Walker", "sped": 1}]})",
         "X.Walker.sped: unknown field of Walker"},
        {"wrong type", R"({"name": "X", "components": [{"type": "Walker", "speed": "fast"}]})",
         "X.Walker.speed: expected a number, got a string"},
        {"missing reference", R"({"name": "X", "components": [{"type": "Walker", "target": "Nobody"}]})",
         "reference \"Nobody\": no such object"},
        {"wrong component kind",
         R"({"name": "X", "components": [{"type": "Walker", "buddy": "#Needy"}, {"type": "Needy", "walker": "#Walker"}]})",
         "reference \"#Needy\": Needy is not Walker"},
        {"prefab cycle", R"({"prefab": "prefabs/a.json"})", "prefab cycle"},
        {"one point path", R"({"name": "X", "components": [{"type": "Walker", "path": [[0, 0, 0]]}]})",
         "X.Walker.path: needs at least 2 points, has 1"},
        {"huge float", R"({"name": "X", "components": [{"type": "Walker", "speed": 1e39}]})", "out of range"},
        {"huge int", R"({"name": "X", "components": [{"type": "Walker", "count": 12345678901234}]})",
         "integer out of range"},
        {"required missing", R"({"name": "X", "components": [{"type": "Needy"}]})",
         "X.Needy.walker: required, missing"},
        {"unknown enum", R"({"name": "X", "components": [{"type": "Walker", "mood": "Sleepy"}]})",
         "unknown Mood \"Sleepy\""},
        {"missing asset",
         R"({"name": "X", "components": [{"type": "Walker", "tuning": "configs/none.json"}]})",
         "configs/none.json: cannot be read"},
        {"vector of two", R"({"name": "X", "position": [1, 2]})", "expected [x, y, z]"},
        {"unknown node key", R"({"name": "X", "colour": "red"})", "unknown key \"colour\""},
        {"path escape", R"({"name": "X", "components": [{"type": "Walker", "tuning": "../etc/passwd"}]})",
         "not a content name"},
    };
    for (const Case& c : cases) {
        std::string file = std::string("cases/") + c.name + ".json";
        // Case names double as file names, with spaces replaced: "bad json" becomes
        // cases/bad_json.json.
        for (char& ch : file)
            if (ch == ' ') ch = '_';
        Write(file, c.text);
        // Both baselines are taken afresh, as the cases share one scene and one counter; otherwise
        // a leak in one case would also fail those after it.
        g_awakes = 0;
        size_t roots = SceneManager::GetActiveScene().rootCount();
        std::vector<ContentProblem> problems;
        auto prefab = Content::LoadPrefab(file, &problems);
        // Loading can succeed and the build still fail, so the refusal is expected of the two
        // calls together. With a prefab that did not load there is nothing to instantiate.
        GameObject* go = prefab ? Content::Instantiate(*prefab, nullptr, &problems) : nullptr;
        EXPECT_EQ(go, nullptr) << c.name;
        std::string all = Problems(problems);
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.name << " gave:\n" << all;
        EXPECT_NE(all.find(file), std::string::npos) << c.name << " does not name its file:\n" << all;
        EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), roots) << c.name << " half-loaded";
        EXPECT_EQ(g_awakes, 0) << c.name;
    }
}

// The "type" in the file must match the type asked for. A file that says "Walker" is refused as a
// Tuning, even though Walker is a registered name.
TEST_F(ContentTest, RecordAssetsCheckTheirType) {
    Write("configs/tuning.json", R"({"type": "Tuning", "speed": 2})");
    Write("configs/bad.json", R"({"type": "Tuning", "lives": "many"})");
    Write("configs/other.json", R"({"type": "Walker"})");
    auto t = Content::LoadAsset<Tuning>("configs/tuning.json");
    ASSERT_TRUE(t);
    // Compares pointers, not contents: the second load has to return the very object the first one
    // made.
    EXPECT_EQ(t, Content::LoadAsset<Tuning>("configs/tuning.json"));
    // Goes the other way, from the address of a loaded record to the name of its file.
    EXPECT_EQ(Content::AssetName(t.get()), "configs/tuning.json");
    std::vector<ContentProblem> problems;
    EXPECT_FALSE(Content::LoadAsset<Tuning>("configs/bad.json", &problems));
    EXPECT_NE(Problems(problems).find("lives: expected an integer"), std::string::npos) << Problems(problems);
    // Emptied so that the next search can match only what the load of other.json reports.
    problems.clear();
    EXPECT_FALSE(Content::LoadAsset<Tuning>("configs/other.json", &problems));
    EXPECT_NE(Problems(problems).find("expected a Tuning"), std::string::npos);
}

// Prefabs, records and scenes lie mixed in the same folders, so the check has to tell them apart
// by their contents. A bad field does not end the check of its file: one.json gives a problem for
// speed and another for count, and two.json adds the third.
TEST_F(ContentTest, CheckAllReportsEveryProblemOfEveryFile) {
    Write("ok/walker.json", R"({"name": "W", "components": [{"type": "Walker"}]})");
    Write("ok/tuning.json", R"({"type": "Tuning"})");
    Write("ok/scene.json", R"({"objects": [{"name": "A"}]})");
    Write("bad/one.json", R"({"name": "X", "components": [{"type": "Walker", "speed": "a", "count": "b"}]})");
    Write("bad/two.json", R"({"type": "Tuning", "speed": true})");
    int files = 0;
    auto problems = Content::CheckAll(&files);
    // Counts the files looked at, not the faulty ones: three in ok and two in bad.
    EXPECT_EQ(files, 5);
    ASSERT_EQ(problems.size(), 3u) << Problems(problems);
    // The fixed indices need a report ordered by file, with both problems of one.json ahead of the
    // one in two.json.
    EXPECT_EQ(problems[0].file, "bad/one.json");
    EXPECT_EQ(problems[1].file, "bad/one.json");
    EXPECT_EQ(problems[2].file, "bad/two.json");
    EXPECT_EQ(g_awakes, 0);  // checking builds nothing into a scene
}

// Whatever a parser or a reader throws is the file's problem: nothing escapes to abort
// the game, and a syntax error says where it is.
TEST_F(ContentTest, EveryParserComplaintIsTheFilesProblemAndNothingEscapes) {
    // A hundred thousand open brackets, far beyond the 256 levels allowed. A parser that called
    // itself once per level with no limit could run out of stack here.
    std::string deep(100000, '[');
    struct Case {
        const char* name;
        // Holds a string, unlike the table in the test of malformed content, because the deeply
        // nested text is built at run time.
        std::string text;
        // The place in the syntax error case can be counted out: on the second line two spaces,
        // twelve characters for the quoted key, a colon, a space and "[" make seventeen, so the
        // stray "}" is at column 18.
        const char* expected;
    } cases[] = {
        {"overflowing number", R"({"name": "X", "components": [{"type": "Walker", "speed": 1e999}]})",
         "number overflow"},
        {"overflowing number in a placement", R"({"name": "X", "position": [0, -1e400, 0]})",
         "number overflow"},
        {"syntax error", "{\"name\": \"X\",\n  \"components\": [}\n", "line 2, column 18"},
        {"malformed outside reference",
         R"({"name": "X", "components": [{"type": "Walker", "target": "@ext:abc"}]})",
         "reference \"@ext:abc\" has no target"},
        {"outside reference too long",
         R"({"name": "X", "components": [{"type": "Walker", "target": "@ext:99999999999999999999999"}]})",
         "has no target"},
        {"deeply nested", deep, "nested more than 256 levels deep"},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure reported below, in the rest of this pass of the
        // loop.
        SCOPED_TRACE(c.name);
        std::string file = std::string("cases/") + c.name + ".json";
        for (char& ch : file)
            if (ch == ' ') ch = '_';
        Write(file, c.text);
        std::vector<ContentProblem> problems;
        auto prefab = Content::LoadPrefab(file, &problems);
        GameObject* go = prefab ? Content::Instantiate(*prefab, nullptr, &problems) : nullptr;
        EXPECT_EQ(go, nullptr);
        std::string all = Problems(problems);
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
        EXPECT_NE(all.find(file), std::string::npos) << all;
        // The same text as a scene and as a record asset.
        problems.clear();
        // The text was written as a prefab, so these loaders may object to something else first.
        // Only a refusal with at least one reported problem is asked of them, not a particular
        // message.
        EXPECT_FALSE(Content::LoadScene(file, SceneManager::GetActiveScene(), &problems));
        EXPECT_FALSE(problems.empty());
        problems.clear();
        EXPECT_FALSE(Content::LoadAsset<Tuning>(file, &problems));
        EXPECT_FALSE(problems.empty());
    }
    // --check-content's walk meets the same texts.
    std::vector<ContentProblem> all = Content::CheckAll();
    // The files of all the cases are still in the folder, so a single walk has to get past each of
    // them to return its list.
    EXPECT_NE(Problems(all).find("number overflow"), std::string::npos) << Problems(all);
}

// A named pipe, a folder or a link in a content file's place is refused at once (a
// pipe is never waited on) and named for what it is, by every loader and the check.
TEST_F(ContentTest, WhatIsNotAFileIsRefusedAtOnceAndNamedForWhatItIs) {
    fs::create_directories(dir / "odd");
    // Nothing opens this pipe for writing, so a loader that simply opened it to read would block
    // and hang the test.
    ASSERT_EQ(::mkfifo((dir / "odd/pipe.json").c_str(), 0600), 0);
    fs::create_directories(dir / "odd/folder.json");
    fs::create_symlink(dir / "odd/folder.json", dir / "odd/to_folder.json");
    // Making a link does not need its target to exist; none.json is never written, which leaves
    // the link dangling.
    fs::create_symlink(dir / "odd/none.json", dir / "odd/dangling.json");
    Write("odd/real.json", R"({"name": "Real"})");
    fs::create_symlink(dir / "odd/real.json", dir / "odd/to_real.json");
    struct Case {
        const char* file;
        const char* expected;
    } cases[] = {
        {"odd/pipe.json", "is a named pipe, not a file"},
        {"odd/folder.json", "is a folder, not a file"},
        {"odd/to_folder.json", "is a link to a folder, not a file"},
        {"odd/dangling.json", "is a link to nothing"},
    };
    // The list is emptied between the three loaders, so each match must come from the one just
    // called.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<ContentProblem> problems;
        EXPECT_FALSE(Content::LoadPrefab(c.file, &problems));
        EXPECT_NE(Problems(problems).find(c.expected), std::string::npos) << Problems(problems);
        problems.clear();
        EXPECT_FALSE(Content::LoadAsset<Tuning>(c.file, &problems));
        EXPECT_NE(Problems(problems).find(c.expected), std::string::npos) << Problems(problems);
        problems.clear();
        EXPECT_FALSE(Content::LoadScene(c.file, SceneManager::GetActiveScene(), &problems));
        EXPECT_NE(Problems(problems).find(c.expected), std::string::npos) << Problems(problems);
    }
    // A link to a real file is that file (installed content may be linked in).
    EXPECT_TRUE(Content::LoadPrefab("odd/to_real.json"));
    // The check puts the file and "cannot be read" before the same reason, for example
    // "odd/pipe.json: cannot be read: is a named pipe, not a file".
    std::string check = Problems(Content::CheckAll());
    for (const Case& c : cases)
        EXPECT_NE(check.find(std::string(c.file) + ": cannot be read: " + c.expected), std::string::npos)
            << c.file << " in:\n"
            << check;
}

// Content values outside the range of their field are refused, with the range, at every
// load: in a component, in a nested record, in a list, in an object's placement.
TEST_F(ContentTest, ValuesOutsideTheirRangeAreRefusedWithTheRange) {
    // Limits are set by type and field name, with the lowest value, the highest and the unit shown
    // in messages, and must be in place before the files are loaded. On a list of points they
    // apply to the coordinates, so a y of 5000 in the second point is enough to refuse the path.
    SetValueLimit("Walker", "speed", 0, 100, "m/s");
    SetValueLimit("Walker", "path", -1000, 1000, "m");
    SetValueLimit("Tuning", "lives", 1, 9, "lives");
    // The value 3e38 still fits in a float, whose largest is about 3.4e38, so it is the field's
    // limit that refuses it and not the conversion. No limit is set here for the placement, so
    // that case expects only the start of the message.
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"fast", R"({"name": "X", "components": [{"type": "Walker", "speed": 3e38}]})",
         "X.Walker.speed: must be within 0..100 m/s, is 3e+38"},
        {"backwards", R"({"name": "X", "components": [{"type": "Walker", "speed": -1}]})",
         "must be within 0..100 m/s, is -1"},
        {"far point",
         R"({"name": "X", "components": [{"type": "Walker", "path": [[0, 0, 0], [0, 5000, 0]]}]})",
         "X.Walker.path: must be within -1000..1000 m, is 5000"},
        {"nested record", R"({"name": "X", "components": [{"type": "Walker", "tuning": {"lives": 100}}]})",
         "tuning.lives: must be within 1..9 lives, is 100"},
        {"placement", R"({"name": "X", "position": [0, 0, 1e30]})", "X.position: must be within"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = std::string("range/") + c.name + ".json";
        for (char& ch : file)
            if (ch == ' ') ch = '_';
        Write(file, c.text);
        std::vector<ContentProblem> problems;
        auto prefab = Content::LoadPrefab(file, &problems);
        EXPECT_EQ(prefab ? Content::Instantiate(*prefab, nullptr, &problems) : nullptr, nullptr);
        EXPECT_NE(Problems(problems).find(c.expected), std::string::npos) << Problems(problems);
    }
    // The limit belongs to the record type, so it holds as well when the record is a file of its
    // own. Zero is just below the lowest value allowed, 1.
    Write("range/tuning.json", R"({"type": "Tuning", "lives": 0})");
    std::vector<ContentProblem> problems;
    EXPECT_FALSE(Content::LoadAsset<Tuning>("range/tuning.json", &problems));
    EXPECT_NE(Problems(problems).find("lives: must be within 1..9 lives, is 0"), std::string::npos)
        << Problems(problems);
    // A speed of exactly 100 must be accepted: the ends belong to the range.
    Write("range/ok.json",
          R"({"name": "X", "components": [{"type": "Walker", "speed": 100, "path": [[0,0,0],[1,1,1]]}]})");
    EXPECT_TRUE(Content::LoadPrefab("range/ok.json"));
    problems.clear();
    auto ok = Content::LoadPrefab("range/ok.json");
    EXPECT_TRUE(ok && Content::Instantiate(*ok, nullptr, &problems)) << Problems(problems);
}

// Templates inside templates add their depths up; a chain of files deeper than any
// level needs is refused with its reason instead of running the stack out.
TEST_F(ContentTest, TemplatesNestedInTemplatesPastTheDepthLimitAreRefused) {
    // From p0 the chain is 400 objects deep, past the limit of 256. From p300 it runs to p399,
    // which makes 100, and builds.
    const int files = 400;
    for (int i = 0; i < files; ++i) {
        // The last file places nothing, so the chain ends there and is refused for its depth, not
        // as a cycle.
        std::string next =
            i + 1 < files ? R"(, "children": [{"prefab": "chain/p)" + std::to_string(i + 1) + R"(.json"}])"
                          : "";
        Write("chain/p" + std::to_string(i) + ".json",
              R"({"name": "P)" + std::to_string(i) + "\"" + next + "}");
    }
    std::vector<ContentProblem> problems;
    auto prefab = Content::LoadPrefab("chain/p0.json", &problems);
    // The file p0 is shallow in itself and loads. The depth only adds up when Instantiate follows
    // one template into the next.
    ASSERT_TRUE(prefab);
    EXPECT_EQ(Content::Instantiate(*prefab, nullptr, &problems), nullptr);
    EXPECT_NE(Problems(problems).find("objects nested more than 256 deep"), std::string::npos)
        << Problems(problems);
    // A chain within the limit builds.
    problems.clear();
    auto shallow = Content::LoadPrefab("chain/p300.json", &problems);
    ASSERT_TRUE(shallow);
    EXPECT_NE(Content::Instantiate(*shallow, nullptr, &problems), nullptr) << Problems(problems);
}

// Rewrites a file after it was loaded, so the result tells where a load was answered: the same
// pointer means the cache, and "After" means the disk.
TEST_F(ContentTest, EachEngineLoadsAndKeepsItsOwnCopies) {
    Write("prefabs/sign.json", R"({"name": "Before"})");
    auto before = Content::LoadPrefab("prefabs/sign.json");
    ASSERT_TRUE(before);
    Write("prefabs/sign.json", R"({"name": "After"})");
    EXPECT_EQ(Content::LoadPrefab("prefabs/sign.json"), before);  // this engine's cache answers
    {
        // Answers the static calls while this block lasts. Its cache starts without the outer
        // engine's copies, so the file is read again; once it is destroyed, the outer engine
        // answers with its own copy still in place.
        Engine inner;
        EXPECT_EQ(Application::contentPath(), dir.string());  // it starts from the folders of the one before
        auto fresh = Content::LoadPrefab("prefabs/sign.json");
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh, before);
        EXPECT_EQ(fresh->tree()["name"], "After");
        Content::ClearCache();  // clears this engine's copies only
    }
    EXPECT_EQ(Content::LoadPrefab("prefabs/sign.json"), before);
}
