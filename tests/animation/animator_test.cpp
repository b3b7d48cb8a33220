// The animator driven frame by frame: transitions, Play, state behaviours,
// speeds, game time, and clips posing parts and colouring materials.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/animation.h"

using namespace engine;

namespace {

// Builds small state machines from JSON, steps them in frames of a tenth of a second and checks
// the state, its normalised time, the parameters, the logged warnings and the order of behaviour
// hooks. Spawn parses a controller and attaches it to a new game object, and Run advances the
// fixture's engine. EventLog reaches the running test's list through this global pointer, which
// the fixture sets and clears around each test. A frame that takes an immediate transition leaves
// the new state at time 0, so the frame counts in the tests include one for entering.
std::vector<std::string>* g_events = nullptr;

// Writes "enter:<state>" and "exit:<state>@<normalised time>" to the test's list.
class EventLog : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo& info) override {
        if (g_events) g_events->push_back("enter:" + info.name);
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& info) override {
        // Only the state's name follows the prefix, so expected entries read like "exit:title".
        // States without this behaviour leave no trace in the list.
        if (g_events) g_events->push_back("exit:" + info.name);
    }
};
ENGINE_STATE_BEHAVIOUR(EventLog);

// Leaving its state sends the animator straight to "rest".
class JumpToRest : public StateMachineBehaviour {
public:
    // Calls Play while the animator is in the middle of changing state;
    // ABehaviourMayPlayAnotherStateFromItsExitHook pins down the resulting order of events.
    void OnStateExit(Animator& animator, const AnimatorStateInfo&) override { animator.Play("rest"); }
};
ENGINE_STATE_BEHAVIOUR(JumpToRest);

// Switches its animator off when its state is left (the close-button pattern).
class DisableOnExit : public StateMachineBehaviour {
public:
    void OnStateExit(Animator& animator, const AnimatorStateInfo&) override { animator.set_enabled(false); }
};
ENGINE_STATE_BEHAVIOUR(DisableOnExit);

std::string Join(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (auto& p : problems)
        out += p.ToString() + "\n";
    return out;
}

// States without clips last one second.
const char* kMachine = R"({
  "name": "Machine",
  "parameters": [{"name": "go", "type": "Trigger"}, {"name": "isMove", "type": "Bool"},
                 {"name": "speed", "type": "Float"}, {"name": "die", "type": "Trigger"}],
  "states": [{"name": "idle", "loop": true}, {"name": "walk", "loop": true}, {"name": "run", "loop": true},
             {"name": "jump"}, {"name": "dead", "behaviours": ["EventLog"]}],
  "transitions": [
    {"from": "idle", "to": "jump", "conditions": [{"parameter": "go", "mode": "If"}]},
    {"from": "jump", "to": "idle", "hasExitTime": true, "exitTime": 1},
    {"from": "idle", "to": "walk", "conditions": [{"parameter": "isMove", "mode": "If"}]},
    {"from": "walk", "to": "idle", "conditions": [{"parameter": "isMove", "mode": "IfNot"}]},
    {"from": "walk", "to": "run", "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 2}]},
    {"from": "run", "to": "walk", "conditions": [{"parameter": "speed", "mode": "Less", "threshold": 2}]},
    {"from": "Any State", "to": "dead", "conditions": [{"parameter": "die", "mode": "If"}]}
  ]})";

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    // Members are destroyed in reverse order, so `events` goes before `engine`. With the pointer
    // cleared here, a hook that runs while the engine is torn down does not write to a dead
    // vector.
    void TearDown() override { g_events = nullptr; }

    std::shared_ptr<AnimatorController> Make(const char* json) {
        std::vector<ContentProblem> problems;
        auto c = ParseAnimatorController(Json::parse(json), "test.json", &problems);
        // A non-fatal check: the test goes on with a null controller, and the parser's problems
        // are joined into the failure message.
        EXPECT_TRUE(c) << Join(problems);
        return c;
    }
    // The animator belongs to its game object, so the pointer is good until that object is
    // destroyed. The default name matters to the test that looks for "Walker" in a warning.
    Animator* Spawn(const char* json, const char* name = "Walker") {
        GameObject* go = GameObject::Create(name);
        auto* a = go->AddComponent<Animator>();
        a->SetController(Make(json));
        return a;
    }
    static std::string StateOf(const Animator& a) { return a.GetCurrentAnimatorStateInfo(0).name; }
    // Frames of a tenth of a second.
    void Run(int frames) {
        // Ten frames make up the one second of a state without clips. Sums of 0.1 need not hit 1
        // exactly, so tests that wait for an end allow an extra frame.
        for (int i = 0; i < frames; ++i)
            engine.Frame(0.1);
    }

    Engine engine;
    std::vector<std::string> events;
};

}  // namespace

// No frame is run, so the start state and the defaults must be in place once the controller is
// set. "defaultState" wins over the first state listed, and "f", which names no type, is read as a
// float.
TEST_F(AnimatorTest, StartsInTheDefaultStateWithDefaultParameters) {
    Animator* a = Spawn(R"({"parameters": [{"name": "b", "type": "Bool", "defaultBool": true},
                                           {"name": "f", "defaultFloat": 2.5}, {"name": "t", "type": "Trigger"}],
                          "defaultState": "second", "states": [{"name": "first"}, {"name": "second"}]})");
    EXPECT_EQ(StateOf(*a), "second");
    EXPECT_TRUE(a->GetBool("b"));
    EXPECT_FLOAT_EQ(a->GetFloat("f"), 2.5f);
    EXPECT_FALSE(a->GetBool("t"));
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("second"));
    EXPECT_TRUE(info.IsName("second"));
    EXPECT_TRUE(info.IsName("Base Layer.second"));
    EXPECT_FALSE(info.IsName("first"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0);
}

// Each scenario drives the machine through steps and checks the state after each.
TEST_F(AnimatorTest, TransitionsFollowTheirConditions) {
    // act runs first, then the frames, then the state is compared. Expectations inside act
    // therefore see what the previous step left, and 0 frames means that only those expectations
    // are new.
    struct Step {
        std::function<void(Animator&)> act;
        int frames;
        const char* state;
    };
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    };
    auto none = [](Animator&) {};
    const std::vector<Scenario> scenarios = {
        {"a bool true walks and false idles",
         {{[](Animator& a) { a.SetBool("isMove", true); }, 1, "walk"},
          {none, 3, "walk"},
          {[](Animator& a) { a.SetBool("isMove", false); }, 1, "idle"}}},
        {"a float above the threshold runs, equal stays, below walks",
         {{[](Animator& a) {
               // Both conditions hold from the first frame, yet that frame only reaches "walk" and
               // the next one "run": one transition per frame. At exactly 2 neither Greater nor
               // Less holds, so "run" stays.
               a.SetBool("isMove", true);
               a.SetFloat("speed", 3);
           },
           1, "walk"},
          {none, 1, "run"},
          {[](Animator& a) { a.SetFloat("speed", 2); }, 2, "run"},
          {[](Animator& a) { a.SetFloat("speed", 1.9f); }, 1, "walk"}}},
        {"a trigger fires its transition once",
         {{[](Animator& a) { a.SetTrigger("go"); }, 1, "jump"},
          {[](Animator& a) { EXPECT_FALSE(a.GetBool("go")); }, 8, "jump"},
          {none, 3, "idle"},
          {none, 10, "idle"}}},
        {"a trigger waits until a transition uses it",
         {{[](Animator& a) { a.SetBool("isMove", true); }, 1, "walk"},
          {[](Animator& a) { a.SetTrigger("go"); }, 3, "walk"},
          {[](Animator& a) {
               // No transition out of "walk" reads "go", so it is still set after three frames.
               // Back in "idle" it is used one frame later and cleared.
               EXPECT_TRUE(a.GetBool("go"));
               a.SetBool("isMove", false);
           },
           1, "idle"},
          {none, 1, "jump"},
          {[](Animator& a) { EXPECT_FALSE(a.GetBool("go")); }, 0, "jump"}}},
        {"a reset trigger fires nothing",
         {{[](Animator& a) {
               a.SetTrigger("go");
               a.ResetTrigger("go");
           },
           3, "idle"}}},
        {"an exit time waits for the state's end",
         {{[](Animator& a) { a.SetTrigger("go"); }, 1, "jump"}, {none, 9, "jump"}, {none, 2, "idle"}}},
        {"any state reaches every state and does not restart its own target",
         {{[](Animator& a) { a.SetBool("isMove", true); }, 1, "walk"},
          {[](Animator& a) { a.SetTrigger("die"); }, 1, "dead"},
          {[](Animator& a) { a.SetTrigger("die"); }, 3, "dead"},
          {[](Animator& a) { EXPECT_TRUE(a.GetBool("die")); }, 0, "dead"}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Animator* a = Spawn(kMachine);
        for (size_t i = 0; i < s.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            s.steps[i].act(*a);
            Run(s.steps[i].frames);
            EXPECT_EQ(StateOf(*a), s.steps[i].state);
        }
        // The scenarios share one engine, so each machine is removed before the next one starts
        // stepping it.
        DestroyImmediate(&a->gameObject());
    }
}

// Both transitions are possible in the first frame. The trigger is used up by entering "dead", and
// five more frames add no second entry; "idle" has no EventLog, so leaving it is not listed.
TEST_F(AnimatorTest, AnyStateGoesFirstAndEntersItsTargetOnce) {
    Animator* a = Spawn(kMachine);
    a->SetBool("isMove", true);
    a->SetTrigger("die");
    Run(1);
    EXPECT_EQ(StateOf(*a), "dead");  // the Any State transition wins over idle -> walk
    Run(5);
    EXPECT_EQ(events, (std::vector<std::string>{"enter:dead"}));
}

TEST_F(AnimatorTest, AnAnyStateTransitionMayRestartItsStateWhenItSaysSo) {
    Animator* a = Spawn(R"({"parameters": [{"name": "hit", "type": "Trigger"}],
        "states": [{"name": "idle", "loop": true}, {"name": "flinch", "behaviours": ["EventLog"]}],
        "transitions": [{"from": "Any State", "to": "flinch", "canTransitionToSelf": true,
                         "conditions": [{"parameter": "hit", "mode": "If"}]}]})");
    a->SetTrigger("hit");
    Run(3);
    // The first of the three frames enters "flinch" at time 0 and the other two add 0.1 each.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);
    a->SetTrigger("hit");
    Run(1);
    EXPECT_EQ(StateOf(*a), "flinch");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);  // restarted
    EXPECT_FALSE(a->GetBool("hit"));
    EXPECT_EQ(events, (std::vector<std::string>{"enter:flinch", "exit:flinch", "enter:flinch"}));
}

TEST_F(AnimatorTest, AnExitTimeBelowOneComesRoundOnEveryLoop) {
    Animator* a = Spawn(R"({"parameters": [{"name": "ok", "type": "Bool"}],
        "states": [{"name": "loop", "loop": true}, {"name": "done"}],
        "transitions": [{"from": "loop", "to": "done", "hasExitTime": true, "exitTime": 0.5,
                         "conditions": [{"parameter": "ok", "mode": "If"}]}]})");
    Run(7);  // past 0.5 with the condition false: the chance of this loop is gone
    a->SetBool("ok", true);
    Run(7);  // normalised 1.4: not yet 1.5
    EXPECT_EQ(StateOf(*a), "loop");
    // From 1.4 to 1.6 the time passes 1.5, the exit point of the second loop, now with the
    // condition true.
    Run(2);
    EXPECT_EQ(StateOf(*a), "done");
}

TEST_F(AnimatorTest, AnExitTimeOfZeroLetsTheStateGoAtOnce) {
    Animator* a = Spawn(R"({"states": [{"name": "flash", "loop": true}, {"name": "after"}],
        "transitions": [{"from": "flash", "to": "after", "hasExitTime": true, "exitTime": 0}]})");
    // An exit time of 0 is already met in the first frame, so the looping state does not wait for
    // its next round.
    Run(1);
    EXPECT_EQ(StateOf(*a), "after");
}

TEST_F(AnimatorTest, PlayByHashSwitchesAtOnce) {
    Animator* a = Spawn(kMachine);
    EXPECT_TRUE(a->HasState(0, Animator::StringToHash("run")));
    EXPECT_FALSE(a->HasState(0, Animator::StringToHash("fly")));
    a->Play(Animator::StringToHash("run"));
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, "run");
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("run"));
    // The hash of the full path, layer name included, finds the same state as the hash of the
    // short name. Starting at 0.5, the six frames below reach 1.1 and pass the exit time.
    a->Play(Animator::StringToHash("Base Layer.jump"), 0, 0.5f);
    EXPECT_EQ(StateOf(*a), "jump");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    Run(6);  // jump has an exit time of 1
    EXPECT_EQ(StateOf(*a), "idle");
}

TEST_F(AnimatorTest, PlayingTheCurrentStateKeepsItsTime) {
    Animator* a = Spawn(kMachine);
    a->SetBool("isMove", true);
    Run(1);
    Run(4);
    float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_NEAR(before, 0.4f, 1e-4f);
    // Without a start time, Play on the current state changes nothing; with one, as in the second
    // call below, it moves the time there.
    a->Play("walk");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    a->Play("walk", 0, 0.1f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f);
}

TEST_F(AnimatorTest, PlayOfAnUnknownStateIsReportedOnceAndIgnored) {
    Animator* a = Spawn(kMachine);
    // Created after Spawn, so it counts only what the calls below write.
    LogCapture log;
    a->Play(12345);
    a->Play(12345);
    EXPECT_EQ(StateOf(*a), "idle");
    EXPECT_EQ(log.Count(LogLevel::Warning, "no state with hash 12345"), 1);
}

TEST_F(AnimatorTest, MissingOrMistypedParametersAreReportedOnce) {
    Animator* a = Spawn(kMachine);
    LogCapture log;
    // Three rounds of two wrong calls must give one warning for each kind of mistake, not six. The
    // mistyped SetFloat must also leave the Bool untouched, which the GetBool check below
    // confirms.
    for (int i = 0; i < 3; ++i) {
        a->SetBool("isMoving", true);
        a->SetFloat("isMove", 1);
    }
    EXPECT_FALSE(a->GetBool("isMoving"));
    EXPECT_FALSE(a->GetBool("isMove"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no parameter \"isMoving\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "SetFloat(\"isMove\"): \"isMove\" is a Bool parameter"), 1);
    EXPECT_NE(log.lines()[0].text.find("Animator on \"Walker\""), std::string::npos);
}

TEST_F(AnimatorTest, AnAnimatorWithoutAControllerAnswersDefaults) {
    auto* a = GameObject::Create("Empty")->AddComponent<Animator>();
    LogCapture log;
    a->SetTrigger("x");
    a->Play("x");
    Run(2);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "");
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_FALSE(a->IsInTransition(0));
    // The expected total equals the two calls, SetTrigger and Play; the frames and the getters
    // must add no warning.
    EXPECT_EQ(log.Count(LogLevel::Warning, "no controller"), 2);
}

// ---- State behaviours ----

TEST_F(AnimatorTest, TheExitHookFiresOncePerLeave) {
    Animator* a = Spawn(R"({"parameters": [{"name": "again", "type": "Trigger"}],
        "states": [{"name": "title", "behaviours": ["EventLog"]}, {"name": "shown", "loop": true}],
        "transitions": [{"from": "title", "to": "shown", "hasExitTime": true, "exitTime": 1},
                        {"from": "shown", "to": "title", "conditions": [{"parameter": "again", "mode": "If"}]}]})");
    Run(5);
    EXPECT_EQ(events, (std::vector<std::string>{"enter:title"}));
    Run(7);  // the title ends once
    EXPECT_EQ(StateOf(*a), "shown");
    EXPECT_EQ(events, (std::vector<std::string>{"enter:title", "exit:title"}));
    Run(20);
    EXPECT_EQ(events.size(), 2u);
    a->SetTrigger("again");
    Run(1);
    // "title" is left early here, before its exit time. The second Play finds "shown" already
    // current, so the hook must not fire again.
    a->Play("shown");  // left by Play this time
    a->Play("shown");
    Run(20);
    EXPECT_EQ(events, (std::vector<std::string>{"enter:title", "exit:title", "enter:title", "exit:title"}));
}

// While the fade runs, the source stays the current state and the target is the next one. The
// target's enter hook comes with the first frame, the source's exit hook only when the fade ends:
// 0.4 in after four more frames, past 0.5 after six.
TEST_F(AnimatorTest, ACrossFadeLeavesItsSourceWhenItEnds) {
    Animator* a = Spawn(R"({"parameters": [{"name": "go", "type": "Trigger"}],
        "states": [{"name": "a", "loop": true, "behaviours": ["EventLog"]}, {"name": "b", "loop": true, "behaviours": ["EventLog"]}],
        "transitions": [{"from": "a", "to": "b", "duration": 0.5, "conditions": [{"parameter": "go", "mode": "If"}]}]})");
    a->SetTrigger("go");
    Run(1);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(StateOf(*a), "a");
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "b");
    EXPECT_EQ(events, (std::vector<std::string>{"enter:a", "enter:b"}));
    Run(4);
    EXPECT_TRUE(a->IsInTransition(0));
    Run(2);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(StateOf(*a), "b");
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "");
    EXPECT_EQ(events, (std::vector<std::string>{"enter:a", "enter:b", "exit:a"}));
}

TEST_F(AnimatorTest, PlayDuringACrossFadeLeavesBothOfItsStates) {
    Animator* a = Spawn(R"({"parameters": [{"name": "go", "type": "Trigger"}],
        "states": [{"name": "a", "behaviours": ["EventLog"]}, {"name": "b", "behaviours": ["EventLog"]},
                   {"name": "c", "behaviours": ["EventLog"]}],
        "transitions": [{"from": "a", "to": "b", "duration": 1, "conditions": [{"parameter": "go", "mode": "If"}]}]})");
    a->SetTrigger("go");
    Run(2);
    // The fade is barely begun, but "b" has been entered, so it has to be left as well. The order
    // is source, target, then the new state; twenty more frames show that the abandoned fade adds
    // nothing later.
    a->Play("c");
    EXPECT_FALSE(a->IsInTransition(0));
    Run(20);
    EXPECT_EQ(events, (std::vector<std::string>{"enter:a", "enter:b", "exit:a", "exit:b", "enter:c"}));
}

// Play called from the exit hook does not cut into the change under way. "next" is still entered
// and then left at once for "rest", so each enter has its exit. JumpToRest stands before EventLog
// in the list, yet "exit:intro" is still written ahead of the other changes.
TEST_F(AnimatorTest, ABehaviourMayPlayAnotherStateFromItsExitHook) {
    Animator* a = Spawn(R"({"states": [{"name": "intro", "behaviours": ["JumpToRest", "EventLog"]},
                                      {"name": "next", "loop": true, "behaviours": ["EventLog"]},
                                      {"name": "rest", "loop": true, "behaviours": ["EventLog"]}],
        "transitions": [{"from": "intro", "to": "next", "hasExitTime": true}]})");
    Run(12);
    EXPECT_EQ(StateOf(*a), "rest");
    EXPECT_EQ(events, (std::vector<std::string>{"enter:intro", "exit:intro", "enter:next", "exit:next",
                                                "enter:rest"}));
}

TEST_F(AnimatorTest, ABehaviourMaySwitchItsAnimatorOff) {
    Animator* a = Spawn(R"({"parameters": [{"name": "reopen", "type": "Trigger"}],
        "states": [{"name": "idle", "loop": true}, {"name": "close", "behaviours": ["DisableOnExit"]}],
        "transitions": [{"from": "idle", "to": "close", "conditions": [{"parameter": "reopen", "mode": "If"}]},
                        {"from": "close", "to": "idle", "hasExitTime": true}]})");
    a->SetTrigger("reopen");
    // One frame enters "close" and eleven more carry it past its end. The hook switches the
    // animator off during the change, but the change still completes, so the state is "idle" and
    // not "close".
    Run(12);
    EXPECT_FALSE(a->enabled());
    EXPECT_EQ(StateOf(*a), "idle");
    a->set_enabled(true);
    a->SetTrigger("reopen");
    Run(1);
    EXPECT_EQ(StateOf(*a), "close");
    Run(11);
    EXPECT_FALSE(a->enabled());
}

namespace {
// The count is shared by all instances, so it shows both missing and surplus ones across
// animators.
struct CountingInstances : StateMachineBehaviour {
    static int live;
    CountingInstances() { ++live; }
    ~CountingInstances() override { --live; }
};
int CountingInstances::live = 0;
ENGINE_STATE_BEHAVIOUR(CountingInstances);
}  // namespace

TEST_F(AnimatorTest, EachAnimatorHasItsOwnBehaviourInstances) {
    using Counting = CountingInstances;
    const char* json = R"({"states": [{"name": "a", "behaviours": ["CountingInstances"]},
                                     {"name": "b", "behaviours": ["CountingInstances"]}]})";
    Animator* x = Spawn(json);
    Animator* y = Spawn(json);
    // Two animators with two states each, and no frame run yet, so instances exist as soon as the
    // controller is set. Destroying one object releases its two; taking the controller away
    // releases the others while that animator lives on.
    EXPECT_EQ(Counting::live, 4);
    DestroyImmediate(&x->gameObject());
    EXPECT_EQ(Counting::live, 2);
    y->SetController(nullptr);
    EXPECT_EQ(Counting::live, 0);
}
