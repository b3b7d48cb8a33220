// Animator controller content: hashing, reading, checking and the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation.h"

using namespace engine;

namespace {

// Registered so that the JSON name "NoteBehaviour" resolves when a controller is parsed. An
// unregistered name, such as "Nobody" in the malformed cases below, makes the whole parse fail.
// The class needs no members, because only its name is checked here.
class NoteBehaviour : public StateMachineBehaviour {};
ENGINE_STATE_BEHAVIOUR(NoteBehaviour);

// Puts one problem on each line, for the text that a failing assertion prints. An empty list gives
// an empty string.
std::string Join(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (auto& p : problems)
        out += p.ToString() + "\n";
    return out;
}

// Points the content folder at the test data while a test runs.
class ContentFolder {
public:
    // The old path is copied in the initializer list, before the body overwrites it. The cache is
    // cleared because content is cached by name, so an asset read under the previous folder could
    // otherwise be returned for the same name in this one.
    ContentFolder() : saved_(Application::contentPath()) {
        Application::SetContentPath(std::string(QUEN_TEST_DATA_DIR) + "/animation");
        Content::ClearCache();
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests get the former path
    // back. Clearing the cache again keeps test assets from being served to them.
    ~ContentFolder() {
        Application::SetContentPath(saved_);
        Content::ClearCache();
    }

private:
    // The path in force before the test. It is held by value, so it stays intact when the path is
    // replaced.
    std::string saved_;
};

}  // namespace

TEST(AnimatorHash, IsCrc32AndStable) {
    // 0xCBF43926 is the standard CRC-32 check value for the digits 1 to 9. Its top bit is set, so
    // it would be negative in a signed 32-bit integer; the cast compares the bits as unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(Animator::StringToHash("123456789")), 0xCBF43926u);
    EXPECT_EQ(Animator::StringToHash(""), 0);
    // The literal and the std::string form must agree, because code may hash either. Case matters,
    // as the next check shows.
    EXPECT_EQ(Animator::StringToHash("walk"), Animator::StringToHash(std::string("walk")));
    EXPECT_NE(Animator::StringToHash("walk"), Animator::StringToHash("Walk"));
}

TEST(AnimatorControllerContent, ReadsAWholeController) {
    // The default state is deliberately the second one: a parser that ignored "defaultState" and
    // fell back to index 0 would be caught. Likewise the speed parameter is at index 1, and the
    // "Any State" transition comes after an ordinary one.
    const char* text = R"({
      "name": "Door",
      "parameters": [{"name": "isOpen", "type": "Bool", "defaultBool": true},
                     {"name": "rate", "type": "Float", "defaultFloat": 0.5},
                     {"name": "knock", "type": "Trigger"}],
      "defaultState": "open",
      "states": [{"name": "closed", "clip": "shut"},
                 {"name": "open", "clip": "swing", "speed": 2, "speedParameter": "rate", "loop": true,
                  "behaviours": ["NoteBehaviour"]}],
      "transitions": [{"from": "open", "to": "closed", "conditions": [{"parameter": "isOpen", "mode": "IfNot"}],
                       "duration": 0.25},
                      {"from": "Any State", "to": "open", "conditions": [{"parameter": "knock", "mode": "If"}],
                       "canTransitionToSelf": true}],
      "clips": [{"name": "shut", "curves": [{"path": "Leaf", "property": "localEulerAngles.y", "keys": [[0, 0]]}]},
                {"name": "swing", "length": 2, "curves": [
                   {"path": "Leaf", "property": "localEulerAngles.y", "interpolation": "Step", "keys": [[0, 0], [1, 90]]},
                   {"path": "Leaf", "property": "material[1]._Color.a", "keys": [[0, 1], [2, 0]]}]}]
    })";
    std::vector<ContentProblem> problems;
    // A null record means the content was refused, and the reasons are then in the list, which is
    // printed if the assertion fails.
    auto record = ParseAnimatorController(Json::parse(text), "door.json", &problems);
    ASSERT_TRUE(record) << Join(problems);
    // The record keeps names as written in the JSON, while the runtime form replaces them with
    // indices and hashes. The checks below are mostly about that translation.
    auto c = record->runtime();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name(), "Door");
    ASSERT_EQ(c->parameters().size(), 3u);
    EXPECT_TRUE(c->parameters()[0].defaultBool);
    EXPECT_FLOAT_EQ(c->parameters()[1].defaultFloat, 0.5f);
    ASSERT_EQ(c->states().size(), 2u);
    // An index into states(): "open" is the second entry, so 1.
    EXPECT_EQ(c->defaultState(), 1);
    const auto& open = c->states()[1];
    // A state is known by two hashes: one of its bare name, and one of its name prefixed with
    // "Base Layer.". The lookup below uses the prefixed one and returns the state's index.
    EXPECT_EQ(open.shortNameHash, Animator::StringToHash("open"));
    EXPECT_EQ(open.fullPathHash, Animator::StringToHash("Base Layer.open"));
    EXPECT_EQ(c->FindState(Animator::StringToHash("Base Layer.open")), 1);
    EXPECT_FLOAT_EQ(open.speed, 2);
    // The name "rate" has become its index in parameters(): isOpen is 0, rate is 1, knock is 2.
    EXPECT_EQ(open.speedParameter, 1);
    EXPECT_TRUE(open.loop);
    EXPECT_EQ(open.behaviours, std::vector<std::string>{"NoteBehaviour"});
    ASSERT_EQ(c->transitions().size(), 2u);
    // Both lists hold indices into transitions(). The "Any State" transition, at index 1, is
    // listed only on the controller; although it leads to "open", it does not appear among the
    // transitions that leave "open".
    EXPECT_EQ(c->anyStateTransitions(), std::vector<int>{1});
    EXPECT_EQ(open.transitions, std::vector<int>{0});
    EXPECT_FLOAT_EQ(c->transitions()[0].duration, 0.25f);
    EXPECT_TRUE(c->transitions()[1].canTransitionToSelf);
    // Both clips animate the same leaf rotation: one shared target, plus the colour.
    ASSERT_EQ(c->targets().size(), 2u);
    // Targets are numbered in the order the clips first use them, so the leaf rotation is 0 and
    // the colour is 1. The property "material[1]._Color.a" is taken apart here: slot 1 and
    // property "_Color" go to the target, and the ".a" goes to the curve.
    EXPECT_EQ(c->targets()[1].kind, RuntimeAnimatorController::TargetKind::MaterialColor);
    EXPECT_EQ(c->targets()[1].slot, 1);
    EXPECT_EQ(c->targets()[1].property, "_Color");
    const auto& swing = c->clips()[1];
    EXPECT_FLOAT_EQ(swing.length, 2);
    EXPECT_EQ(swing.curves[0].interpolation, CurveInterpolation::Step);
    // The position of the first animated component within its target: y is 1 of x, y, z, and a is
    // 3 of r, g, b, a. This lets curves for different axes share one target.
    EXPECT_EQ(swing.curves[0].firstComponent, 1);
    EXPECT_EQ(swing.curves[1].firstComponent, 3);
    // A one-pose clip and a state without a clip count as one second.
    EXPECT_FLOAT_EQ(c->StateLength(0), 1);
    // The length is in clip time: "open" has speed 2 and a speed parameter of 0.5, yet neither
    // changes the 2 seconds.
    EXPECT_FLOAT_EQ(c->StateLength(1), 2);
}

TEST(AnimatorControllerContent, ClipLengthDefaultsToTheLastKey) {
    // The clip gives no "length", so it is taken from the time of the last key, 0.75, and the
    // state takes its length from the clip. A null problem list is allowed.
    auto c = ParseAnimatorController(Json::parse(R"({"states": [{"name": "a", "clip": "c"}],
        "clips": [{"name": "c", "curves": [{"path": "", "property": "localScale", "keys": [[0, [1,1,1]], [0.75, [2,2,2]]]}]}]})"),
                                     "t.json", nullptr);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->runtime()->clips()[0].length, 0.75f);
    EXPECT_FLOAT_EQ(c->runtime()->StateLength(0), 0.75f);
}

// Every malformed input gives its own message naming the file and the field, and no controller.
TEST(AnimatorControllerContent, RejectsMalformedContentWithOneClearMessage) {
    // One row per malformed input. The field must match exactly, while the message need only
    // contain the given text, so its wording can grow without touching the table.
    struct Case {
        const char* name;
        const char* json;
        const char* field;    // expected in the problem's field
        const char* message;  // expected in the problem's message
    };
    // Transitions that test something else set "hasExitTime" or a condition, since one with
    // neither is refused for that reason alone. A parameter without a "type" counts as a Float,
    // which is what "If on a float" relies on. Key times must strictly increase, so the repeated
    // 0.5 in "keys out of order" is refused at keys[2]. In "a part animated twice", localPosition
    // already covers the y axis that the second curve names.
    const Case cases[] = {
        {"not an object", R"([1, 2])", "", "expected an object"},
        {"no states", R"({"name": "x"})", "states", "required"},
        {"empty states", R"({"states": []})", "states", "at least one state"},
        {"unknown field", R"({"states": [{"name": "a"}], "stats": 1})", "stats", "unknown field"},
        {"wrong type", R"({"states": [{"name": "a", "speed": "fast"}]})", "states[0].speed",
         "expected a number"},
        {"state without a name", R"({"states": [{"clip": ""}]})", "states[0].name", "needs a name"},
        {"two states of one name", R"({"states": [{"name": "a"}, {"name": "a"}]})", "states[1].name",
         "second state"},
        {"reserved state name", R"({"states": [{"name": "Any State"}]})", "states[0].name", "reserved"},
        {"unknown default", R"({"states": [{"name": "a"}], "defaultState": "b"})", "defaultState",
         "no state named \"b\""},
        {"unknown clip", R"({"states": [{"name": "a", "clip": "run"}]})", "states[0].clip", "no clip named"},
        {"unregistered behaviour", R"({"states": [{"name": "a", "behaviours": ["Nobody"]}]})",
         "states[0].behaviours[0]", "no state behaviour is registered as \"Nobody\""},
        {"speed parameter missing", R"({"states": [{"name": "a", "speedParameter": "k"}]})",
         "states[0].speedParameter", "no parameter named \"k\""},
        {"speed parameter not a float",
         R"({"parameters": [{"name": "k", "type": "Bool"}], "states": [{"name": "a", "speedParameter": "k"}]})",
         "states[0].speedParameter", "needs a Float"},
        {"unknown parameter type",
         R"({"parameters": [{"name": "k", "type": "Int"}], "states": [{"name": "a"}]})", "parameters[0].type",
         "unknown AnimatorControllerParameterType \"Int\""},
        {"two parameters of one name",
         R"({"parameters": [{"name": "k"}, {"name": "k", "type": "Bool"}], "states": [{"name": "a"}]})",
         "parameters[1].name", "second parameter"},
        {"transition to nowhere",
         R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "hasExitTime": true}]})",
         "transitions[0].to", "no state named \"b\""},
        {"transition from nowhere",
         R"({"states": [{"name": "a"}], "transitions": [{"from": "c", "to": "a", "hasExitTime": true}]})",
         "transitions[0].from", "no state named \"c\""},
        {"transition that always fires",
         R"({"states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b"}]})",
         "transitions[0]", "needs a condition or an exit time"},
        {"condition on a missing parameter",
         R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "go"}]}]})",
         "transitions[0].conditions[0].parameter", "no parameter named \"go\""},
        {"Greater on a bool",
         R"({"parameters": [{"name": "on", "type": "Bool"}], "states": [{"name": "a"}],
             "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "on", "mode": "Greater"}]}]})",
         "transitions[0].conditions[0].mode", "expected If or IfNot"},
        {"If on a float",
         R"({"parameters": [{"name": "x"}], "states": [{"name": "a"}],
             "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "x", "mode": "If"}]}]})",
         "transitions[0].conditions[0].mode", "expected Greater or Less"},
        {"IfNot on a trigger",
         R"({"parameters": [{"name": "t", "type": "Trigger"}], "states": [{"name": "a"}],
             "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "t", "mode": "IfNot"}]}]})",
         "transitions[0].conditions[0].mode", "expected If"},
        {"negative cross-fade",
         R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a", "hasExitTime": true, "duration": -1}]})",
         "transitions[0].duration", "must be within 0..3600 s, is -1"},
        {"unknown curve property",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "position", "keys": [[0, 1]]}]}]})",
         "clips[0].curves[0].property", "unknown property \"position\""},
        {"unknown axis",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "localPosition.w", "keys": [[0, 1]]}]}]})",
         "clips[0].curves[0].property", "unknown axis"},
        {"bad material slot",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "material[x]._Color", "keys": [[0, 1]]}]}]})",
         "clips[0].curves[0].property", "material slot"},
        {"curve without keys",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "localScale", "keys": []}]}]})",
         "clips[0].curves[0].keys", "at least one key"},
        {"keys out of order",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "localScale.x", "keys": [[0, 1], [0.5, 2], [0.5, 3]]}]}]})",
         "clips[0].curves[0].keys[2].time", "must increase"},
        {"wrong value count",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "localPosition", "keys": [[0, 1]]}]}]})",
         "clips[0].curves[0].keys", "takes 3 numbers"},
        {"mixed value counts",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "material._Color", "keys": [[0, [1,1,1]], [1, "#ff0000"]]}]}]})",
         "clips[0].curves[0].keys[1].value", "same number of values"},
        {"malformed key",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "localScale.x", "keys": [[0]]}]}]})",
         "clips[0].curves[0].keys[0]", "expected a key"},
        {"bad colour text",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [{"path": "B", "property": "material._Color", "keys": [[0, "#zz"]]}]}]})",
         "clips[0].curves[0].keys[0].value", "expected a colour"},
        {"huge number", R"({"states": [{"name": "a", "speed": 1e300}]})", "states[0].speed", "out of range"},
        {"clip shorter than its keys",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "length": 0.5, "curves": [{"path": "B", "property": "localScale.x", "keys": [[0, 1], [1, 2]]}]}]})",
         "clips[0].length", "keys up to"},
        {"a part animated twice",
         R"({"states": [{"name": "a"}], "clips": [{"name": "c", "curves": [
              {"path": "B", "property": "localPosition", "keys": [[0, [0,0,0]]]},
              {"path": "B", "property": "localPosition.y", "keys": [[0, 1]]}]}]})",
         "clips[0].curves[1].property", "already animated"},
    };
    for (const Case& c : cases) {
        // All rows run through the same assertions, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        std::vector<ContentProblem> problems;
        auto ctrl = ParseAnimatorController(Json::parse(c.json), "animators/test.json", &problems);
        EXPECT_FALSE(ctrl);
        // This guards front() below, which is undefined on an empty vector. ASSERT returns from
        // the whole test, so the remaining rows are not run after such a failure.
        ASSERT_FALSE(problems.empty());
        // Only the first problem is compared; a row may produce more, and Join prints them all if
        // a check fails.
        const ContentProblem& p = problems.front();
        EXPECT_EQ(p.field, c.field) << Join(problems);
        EXPECT_NE(p.message.find(c.message), std::string::npos) << Join(problems);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the text begins with the file name and a colon.
        EXPECT_EQ(p.ToString().rfind("animators/test.json: ", 0), 0u) << p.ToString();
    }
}

TEST(AnimatorControllerContent, ProblemsAreLoggedWhenNoListIsGiven) {
    // The capture has to exist before the parse, or the logged error would be missed.
    LogCapture log;
    auto c = ParseAnimatorController(Json::parse(R"({"states": []})"), "animators/x.json", nullptr);
    EXPECT_FALSE(c);
    // With no list to fill, the problem goes to the log as an error. The text is put together as
    // file, then "AnimatorController." with the field, then the message.
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "animators/x.json: AnimatorController.states: a controller needs at least one state"),
              1);
}

TEST(AnimatorControllerContent, ARecordMadeInCodeIsCheckedOnFirstUse) {
    // A record filled in by code passes through no parser, so its mistakes are found only when the
    // runtime form is first asked for.
    auto record = std::make_shared<AnimatorController>();
    record->name = "Hand made";
    record->states.push_back({});
    record->states[0].name = "only";
    record->states[0].clip = "missing";
    LogCapture log;
    // Asked for twice on purpose: both calls give null, but the log must hold one error. The
    // failed result is remembered rather than built and reported again on every use. With no file
    // to name, the message uses the controller's own name as its label.
    EXPECT_FALSE(record->runtime());
    EXPECT_FALSE(record->runtime());
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "animator controller \"Hand made\": AnimatorController.states[0].clip: "
                        "no clip named \"missing\""),
              1);
    std::vector<ContentProblem> problems;
    // An explicit Build reports again even though runtime() has already failed, and it writes to
    // the caller's list instead of the log.
    EXPECT_FALSE(record->Build("elsewhere.json", problems));
    ASSERT_EQ(problems.size(), 1u);  // the same problem, under the caller's label
    EXPECT_EQ(problems[0].file, "elsewhere.json");
}

TEST(AnimatorControllerFiles, LoadsFromTheContentFolder) {
    ContentFolder folder;
    std::vector<ContentProblem> problems;
    auto c = LoadAnimatorController("animators/walker.json", &problems);
    ASSERT_TRUE(c) << Join(problems);
    // The loaded object can be traced back to its content name, which is what lets a component
    // write its controller as a path instead of inline.
    EXPECT_EQ(Content::AssetName(c.get()), "animators/walker.json");
    ASSERT_TRUE(c->runtime());
    EXPECT_EQ(c->runtime()->name(), "Walker");
    // defaultState() is an index, so it is looked up in states() to compare by name. This stays
    // true if the states in the file are reordered.
    EXPECT_EQ(c->runtime()->states()[c->runtime()->defaultState()].name, "idle");
    // Comparing pointers rather than contents proves that the second load returned the cached
    // object.
    EXPECT_EQ(LoadAnimatorController("animators/walker.json").get(), c.get());  // read once, shared
}

TEST(AnimatorControllerFiles, BadFilesAndPathsGiveOneMessageEach) {
    ContentFolder folder;
    struct Case {
        const char* path;
        const char* message;
    };
    // The last three rows are refused as names, not as missing files. The "../animation/..." path
    // would lead back to the walker file that loads in the test above, which shows that stepping
    // out of the content folder is refused even when the target exists.
    const Case cases[] = {
        {"animators/missing.json", "cannot be read"},
        {"animators/empty.json", "empty file"},
        {"animators/truncated.json", "not valid JSON"},
        {"animators/no_type.json", "needs \"type\": \"AnimatorController\""},
        {"materials/body.json", "is a Material, expected a AnimatorController"},
        {"animators/wrong_target.json", "no state named \"b\""},
        {"../animation/animators/walker.json", "not a content name"},
        {"/etc/passwd", "not a content name"},
        {"", "not a content name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new list for each row, so the count of one below covers this load alone.
        std::vector<ContentProblem> problems;
        EXPECT_FALSE(LoadAnimatorController(c.path, &problems));
        ASSERT_EQ(problems.size(), 1u) << Join(problems);
        // The problem carries the path exactly as it was asked for, even when it is empty or not a
        // valid content name.
        EXPECT_EQ(problems[0].file, c.path);
        EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].ToString();
    }
    LogCapture log;
    // The loop above has already failed on this file, so this also shows that a repeated load
    // reports its problem again rather than failing silently.
    EXPECT_FALSE(LoadAnimatorController("animators/wrong_target.json"));  // no list: logged
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "animators/wrong_target.json: AnimatorController.transitions[0].to: no state "
                        "named \"b\""),
              1);
}

TEST(AnimatorControllerFiles, AnAnimatorLoadsItsControllerByName) {
    ContentFolder folder;
    // Declared after the folder guard and so destroyed before it: the engine is gone by the time
    // the content path is put back.
    Engine engine;
    auto* a = GameObject::Create("Walker")->AddComponent<Animator>();
    a->LoadController("animators/walker.json");
    ASSERT_TRUE(a->runtimeAnimatorController());
    // The default state is current as soon as the controller is loaded; no frame has run yet.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "idle");
    LogCapture log;
    a->LoadController("animators/truncated.json");
    // A failed load leaves the animator with no controller. The walker loaded before it is
    // dropped, not kept as a fallback.
    EXPECT_FALSE(a->controller);
    EXPECT_FALSE(a->runtimeAnimatorController());
    EXPECT_EQ(log.Count(LogLevel::Warning, "cannot use animator controller \"animators/truncated.json\""), 1);
}

TEST(AnimatorControllerFiles, AnAnimatorNamesItsControllerByPathInContent) {
    ContentFolder folder;
    Engine engine;
    // Finds the field by name through the type registry instead of using the member directly, so
    // its read and write functions are what is tested. The component belongs to no game object.
    const TypeInfo* type = TypeRegistry::Find("Animator");
    ASSERT_TRUE(type);
    std::unique_ptr<Component> comp = type->CreateComponent();
    ASSERT_TRUE(comp);
    const FieldInfo* field = type->FindField("controller");
    ASSERT_TRUE(field);

    std::vector<ContentProblem> problems;
    // The context says where the value stands. Its file, object path and component name become the
    // front part of each problem's text, as in "prefabs/walker.json: Walker.Animator.controller".
    ReadContext ctx;
    ctx.file = "prefabs/walker.json";
    ctx.objectPath = "Walker";
    ctx.component = "Animator";
    ctx.problems = &problems;
    // A JSON string is taken as a content name and loaded; an inline controller would be an
    // object.
    field->read(comp.get(), Json("animators/walker.json"), ctx);
    EXPECT_TRUE(ctx.ok()) << Join(problems);
    auto* animator = static_cast<Animator*>(comp.get());
    ASSERT_TRUE(animator->controller);
    EXPECT_EQ(animator->controller->name, "Walker");

    WriteContext wctx;
    // A controller that came from a file is written back as its path, so reading and then writing
    // gives the same JSON.
    EXPECT_EQ(field->write(comp.get(), wctx), Json("animators/walker.json"));

    // Adds "controller" to the place named in problems for as long as the scope lives. It is
    // needed from here on because the following reads are meant to fail and their text is checked.
    detail::FieldScope scope(ctx, "controller");
    field->read(comp.get(), Json("animators/wrong_target.json"), ctx);
    // The text names both places: first the field in the prefab that refers to the controller,
    // then the file and field within the controller that are wrong.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].ToString().find(
                  "prefabs/walker.json: Walker.Animator.controller: animators/wrong_target.json: "
                  "AnimatorController.transitions[0].to: no state named \"b\""),
              std::string::npos)
        << problems[0].ToString();
    // A number is neither a path nor an object, so it adds a second problem to the same list. The
    // Walker from the first read must be gone afterwards.
    field->read(comp.get(), Json(12), ctx);
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_FALSE(animator->controller);
}

TEST(AnimatorControllerFiles, AnInlineControllerIsCheckedWithItsObject) {
    Engine engine;
    std::vector<ContentProblem> problems;
    // The transition leads to "bark", which is not among the states. An inline controller is
    // checked while its object is built, so the mistake makes the whole object fail instead of
    // showing up on first use.
    auto go = Content::BuildDetached(Json::parse(R"({"name": "Dog", "components": [{"type": "Animator",
        "controller": {"name": "Dog", "states": [{"name": "idle"}],
                       "transitions": [{"from": "idle", "to": "bark", "hasExitTime": true}]}}]})"),
                                     "prefabs/dog.json", problems);
    EXPECT_FALSE(go);
    ASSERT_EQ(problems.size(), 1u) << Join(problems);
    // Unlike a controller in its own file, an inline one has no file label: its field path simply
    // continues the path of the component.
    EXPECT_EQ(problems[0].ToString(),
              "prefabs/dog.json: Dog.Animator.controller.transitions[0].to: no state named \"bark\"");

    // The failed build left its problem in the list; without clearing it, a later failure message
    // would show the old text as well.
    problems.clear();
    // The same object with the broken transition and the controller's name removed: a name is not
    // required.
    go = Content::BuildDetached(Json::parse(R"({"name": "Dog", "components": [{"type": "Animator",
        "controller": {"states": [{"name": "idle"}]}}]})"),
                                "prefabs/dog.json", problems);
    ASSERT_TRUE(go) << Join(problems);
    auto* a = go->GetComponent<Animator>();
    ASSERT_TRUE(a && a->runtimeAnimatorController());
    EXPECT_EQ(a->runtimeAnimatorController()->states()[0].name, "idle");
}

TEST(AnimatorControllerFiles, ACopiedObjectKeepsItsInlineController) {
    Engine engine;
    std::vector<ContentProblem> problems;
    // The two keys are written in the two accepted forms, a [time, value] pair and an object with
    // "time" and "value". Both must survive the copy.
    auto tree =
        Content::BuildDetached(Json::parse(R"({"name": "Lamp", "components": [{"type": "Animator", "speed": 2,
        "controller": {"name": "Blink", "states": [{"name": "on", "clip": "c"}],
          "clips": [{"name": "c", "curves": [{"path": "", "property": "localScale.y", "interpolation": "Step",
                                              "keys": [[0, 1], {"time": 0.5, "value": 2}]}]}]}}]})"),
                               "prefabs/lamp.json", problems);
    ASSERT_TRUE(tree) << Join(problems);
    // Attach takes over the detached tree, so "tree" is empty afterwards and the returned raw
    // pointer is what to use.
    GameObject* original = GameObject::Attach(std::move(tree));
    GameObject* copy = Content::Instantiate(*original);
    ASSERT_TRUE(copy);
    auto* a = copy->GetComponent<Animator>();
    ASSERT_TRUE(a && a->runtimeAnimatorController());
    EXPECT_FLOAT_EQ(a->speed, 2);
    // The copy has a controller object of its own, unlike a controller loaded from a file, which
    // is shared. The curve checks that follow show that its contents came along complete.
    EXPECT_NE(a->controller.get(), original->GetComponent<Animator>()->controller.get());
    const auto& curve = a->runtimeAnimatorController()->clips()[0].curves[0];
    EXPECT_EQ(curve.interpolation, CurveInterpolation::Step);
    EXPECT_EQ(curve.times, (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(curve.values, (std::vector<float>{1, 2}));
    engine.RunFrames(3, 10);  // 0.3 s at speed 2: past the key at 0.5 s
    // The clip ends at its last key, 0.5 s, and does not loop, so at 0.6 s of clip time it holds
    // the final value, 2.
    EXPECT_FLOAT_EQ(copy->transform().localScale().y, 2);
}
