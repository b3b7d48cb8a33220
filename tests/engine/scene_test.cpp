/*
 * Drives an engine frame by frame with chosen time steps and compares what its hooks wrote down
 * with exact expected sequences. The components and systems defined here report through Note into
 * a log that the fixture owns, or keep events and counters of their own. Objects are created and
 * destroyed through free and static calls that name no engine, so they act on the fixture's
 * current one. Many tests clear the log between steps, so an expected list covers just the calls
 * since the last clear.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene.h"

using namespace engine;

namespace {

// Null unless a SceneTest is running, and Note then drops its text. Hooks can therefore fire
// outside a test without touching a log that is gone.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// The tag is the first half of an entry, which tells several probes apart in one log. A tag set
// after AddComponent misses Awake and OnEnable when these have already run inside that call.
class Probe : public Component {
    ENGINE_COMPONENT(Probe, Component)
public:
    std::string tag = "p";
    void Awake() override { Note(tag + ".Awake"); }
    void OnEnable() override { Note(tag + ".OnEnable"); }
    void Start() override { Note(tag + ".Start"); }
    void FixedUpdate() override { Note(tag + ".FixedUpdate"); }
    void Update() override { Note(tag + ".Update"); }
    void LateUpdate() override { Note(tag + ".LateUpdate"); }
    void OnDisable() override { Note(tag + ".OnDisable"); }
    void OnDestroy() override { Note(tag + ".OnDestroy"); }
};
ENGINE_REGISTER(Probe) {
    t.Field("tag", &Probe::tag);
}

class Quiet : public Component {
    ENGINE_COMPONENT(Quiet, Component)
};
ENGINE_REGISTER(Quiet) {}

// Not a Component itself, so finding an object by this type needs a lookup that works through the
// concrete class.
struct IMarker {
    virtual ~IMarker() = default;
    virtual int Mark() const = 0;
};
class Marked : public Component, public IMarker {
    ENGINE_COMPONENT(Marked, Component)
public:
    int Mark() const override { return 7; }
};
ENGINE_REGISTER(Marked) {}

// GoogleTest builds a new fixture for each test, so log and engine start fresh. Members are
// destroyed in reverse order, so the engine ends before the log. TearDown has already cleared
// g_log by then, so hooks run by the engine's own shutdown are not recorded.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
    Engine engine;
};

}  // namespace

TEST_F(SceneTest, HookOrderAcrossTheFirstFrames) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Probe>();
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    log.clear();
    engine.Frame(0.02);  // exactly one fixed step
    EXPECT_EQ(log, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
    log.clear();
    // Half of a 0.02 step: the frame before used up its time exactly, so 0.01 is all that has
    // gathered. Start is missing because it ran once in the first frame.
    engine.Frame(0.01);  // no fixed step this frame
    EXPECT_EQ(log, (std::vector<std::string>{"p.Update", "p.LateUpdate"}));
}

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("A");
    Probe* p = go->AddComponent<Probe>();
    // The raw pointers dangle once the object is destroyed. The Refs can still be asked, and turn
    // false and null.
    Ref<Probe> ref(p);
    Ref<GameObject> goRef(go);
    engine.Frame(0.01);
    Destroy(go);
    EXPECT_TRUE(ref);  // still alive until the end of the frame
    log.clear();
    // The two frames of 0.01 add up to one fixed step of 0.02, which is why FixedUpdate shows up
    // in this frame.
    engine.Frame(0.01);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_EQ(ref.get(), nullptr);
    // Destroy was asked for before the frame, so the frame still runs its hooks.
    EXPECT_EQ(log, (std::vector<std::string>{"p.FixedUpdate", "p.Update", "p.LateUpdate", "p.OnDisable",
                                             "p.OnDestroy"}));
}

namespace {
// Each link, as it is destroyed, makes the next one and destroys it too.
class Chain : public Component {
    ENGINE_COMPONENT(Chain, Component)
public:
    // How many more links are to follow this one. A chain started with n is therefore n + 1 links
    // long.
    int left = 0;
    // Shared by the links because each is gone before the count is read. It carries over between
    // rows unless reset.
    static int destroyed;
    // Runs while the engine is working through its destroy queue, so the new link joins the queue
    // during that work and needs a further round. One round thus removes one link.
    void OnDestroy() override {
        ++destroyed;
        if (left <= 0) return;
        Chain* next = GameObject::Create("Link")->AddComponent<Chain>();
        next->left = left - 1;
        Destroy(&next->gameObject());
    }
};
int Chain::destroyed = 0;
ENGINE_REGISTER(Chain) {}
}  // namespace

TEST_F(SceneTest, DestroyChainsEndWithinAFrameOrSaySoAndGoOnTheNext) {
    // A chain of 5 further links destroys 6 objects, and 15 gives 16, which just fits the sixteen
    // rounds. With 40 there are 41 objects: 16 go in the first frame, one more is queued, and the
    // warning appears.
    struct Row {
        const char* name;
        int links;
        int destroyedInTheFirstFrame;
        bool warned;
    } rows[] = {
        {"a short chain ends in its frame", 5, 6, false},
        {"sixteen rounds are enough for sixteen links", 15, 16, false},
        {"a longer one is cut and said", 40, 16, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Chain::destroyed = 0;
        Chain* first = GameObject::Create("Link")->AddComponent<Chain>();
        first->left = r.links;
        // Made anew for each row and before the frame runs, so a warning from an earlier row is
        // not counted again.
        LogCapture capture;
        Destroy(&first->gameObject());
        engine.Frame(0.01);
        EXPECT_EQ(Chain::destroyed, r.destroyedInTheFirstFrame);
        // The count in the message is one object, not 25, because a link creates its successor
        // only when it is destroyed itself. Components are zero because the chain destroys game
        // objects.
        EXPECT_EQ(capture.Count(LogLevel::Warning,
                                "Destroy: still 1 object(s) and 0 component(s) queued after 16 rounds"),
                  r.warned ? 1 : 0);
        // The longest row has 25 links left. At sixteen a frame they need two more frames, so five
        // leave room to spare.
        for (int i = 0; i < 5; ++i)
            engine.Frame(0.01);
        EXPECT_EQ(Chain::destroyed, r.links + 1);  // the rest went in the frames after
    }
}

TEST_F(SceneTest, DestroyedDuringAFrameStillFinishesThatFrame) {
    class Killer : public Component {
    public:
        GameObject* victim = nullptr;
        void Update() override {
            // The pointer is raw and this runs at each Update, so the test runs a single frame.
            // After that the victim no longer exists.
            Destroy(victim);
            Note("killed");
        }
        const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
    };
    // Created before the killer, so its Update comes first and v.Update stands ahead of "killed".
    GameObject* v = GameObject::Create("Victim");
    v->AddComponent<Probe>()->tag = "v";
    GameObject* k = GameObject::Create("Killer");
    k->AddComponent<Killer>()->victim = v;
    engine.Frame(0.01);
    // The victim's Update and LateUpdate run in the frame of its destruction.
    std::vector<std::string> expected{"v.Start",      "v.Update",    "killed",
                                      "v.LateUpdate", "v.OnDisable", "v.OnDestroy"};
    // Only the end of the log is compared, because Awake and OnEnable ran under the default tag
    // before it became "v". The log holds eight entries and the last six are taken. It must hold
    // at least as many as expected, or the start iterator would lie before the beginning.
    std::vector<std::string> tail(log.end() - expected.size(), log.end());
    EXPECT_EQ(tail, expected);
}

TEST_F(SceneTest, InactiveObjectsWakeOnActivation) {
    GameObject* parent = GameObject::Create("Parent");
    // Switched off before the child exists, so the child is created under an inactive parent. Its
    // own flag is untouched, yet it counts as inactive in the hierarchy and its Awake waits.
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child", &parent->transform());
    child->AddComponent<Probe>();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable"}));
    log.clear();
    // A full fixed step, so FixedUpdate would show up too if inactive objects were still served.
    // Start never ran because no frame passed while the child was active.
    engine.Frame(0.02);
    EXPECT_TRUE(log.empty());  // no Start or updates while inactive
}

TEST_F(SceneTest, DisabledComponentSkipsUpdatesButWakes) {
    GameObject* go = GameObject::Create("A");
    // Built apart from the object because AddComponent<Probe>() runs Awake and OnEnable at once,
    // and disabling it after that would be too late to hold back OnEnable.
    auto up = std::make_unique<Probe>();
    up->set_enabled(false);
    go->AddComponent(std::move(up));
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake"}));
    engine.Frame(0.02);
    EXPECT_EQ(log.size(), 1u);
}

namespace {
// Notes its updates by number; its Update may carry out one action, once.
class Numbered : public Component {
    ENGINE_COMPONENT(Numbered, Component)
public:
    int number = 0;
    std::function<void()> action;
    void Update() override {
        Note("U" + std::to_string(number));
        // The action is taken out of the member before it is called, so it runs once, and one that
        // sets a new action is not wiped afterwards. The note is written first, so a component
        // that switches itself off here still has its U entry for the frame.
        if (action) std::exchange(action, nullptr)();
    }
    void LateUpdate() override { Note("L" + std::to_string(number)); }
};
ENGINE_REGISTER(Numbered) {}

// "<prefix><n>" for n in [0, count) but `skipped`, then `more`.
std::vector<std::string> Numbers(const char* prefix, int count, std::set<int> skipped,
                                 std::vector<int> more = {}) {
    // For example, prefix U, count 3, skipped {1} and more {200} give U0, U2, U200.
    std::vector<std::string> out;
    for (int n = 0; n < count; ++n)
        if (!skipped.count(n)) out.push_back(prefix + std::to_string(n));
    for (int n : more)
        out.push_back(prefix + std::to_string(n));
    return out;
}

// Keeps the order of the entries that start with the given letter, so the update and late update
// passes can be compared separately. The empty check guards the access to the first character.
std::vector<std::string> Only(const std::vector<std::string>& log, char kind) {
    std::vector<std::string> out;
    for (const std::string& s : log)
        if (!s.empty() && s[0] == kind) out.push_back(s);
    return out;
}
}  // namespace

TEST_F(SceneTest, AHookSeesWhatEarlierHooksOfThePassChangedAndTheOrderHoldsAfterCompaction) {
    // Enough components for several words of the engine's lists, with components that
    // never update in between (their places are compacted away after the first frame).
    constexpr int kCount = 140;
    // The actions below hold this vector by reference and look components up when they run, so it
    // has to outlive the frames.
    std::vector<Numbered*> numbered;
    for (int n = 0; n < kCount; ++n) {
        GameObject::Create("Quiet" + std::to_string(n))->AddComponent<Quiet>();
        Numbered* c = GameObject::Create("N" + std::to_string(n))->AddComponent<Numbered>();
        c->number = n;
        numbered.push_back(c);
    }
    log.clear();
    engine.Frame(0.02);
    EXPECT_EQ(Only(log, 'U'), Numbers("U", kCount, {}));

    // Disabled between frames, so without the action on 30 it would miss the coming pass. Since
    // 100 comes after 30, enabling it during the pass is early enough.
    numbered[100]->set_enabled(false);
    numbered[10]->action = [&] { numbered[63]->gameObject().SetActive(false); };  // ahead: skipped
    numbered[30]->action = [&] { numbered[100]->set_enabled(true); };             // ahead: runs
    numbered[70]->action = [&] { numbered[5]->set_enabled(false); };  // behind: from the next pass
    numbered[64]->action = [&] { numbered[64]->gameObject().SetActive(false); };  // itself: no late update
    numbered[127]->action = [&] {
        // Joins at the end of the lists; starts at the next frame.
        Numbered* late = GameObject::Create("Late")->AddComponent<Numbered>();
        late->number = 200;
    };
    log.clear();
    engine.Frame(0.02);
    // Only 63 is missing. Number 5 had its update before 70 disabled it, 64 wrote its note before
    // its own action, and 100 was enabled again in time.
    EXPECT_EQ(Only(log, 'U'), Numbers("U", kCount, {63}));
    // The late pass starts after the whole update pass, so 5, 63 and 64 are off by now. The
    // newcomer 200 has no entry in either pass of the frame that made it.
    EXPECT_EQ(Only(log, 'L'), Numbers("L", kCount, {5, 63, 64}));

    log.clear();
    engine.Frame(0.02);
    // The actions are used up, so this frame shows the settled state: three are still off, and 200
    // runs after the older ones.
    EXPECT_EQ(Only(log, 'U'), Numbers("U", kCount, {5, 63, 64}, {200}));
    EXPECT_EQ(Only(log, 'L'), Numbers("L", kCount, {5, 63, 64}, {200}));

    numbered[5]->set_enabled(true);
    numbered[63]->gameObject().SetActive(true);
    numbered[64]->gameObject().SetActive(true);
    log.clear();
    engine.Frame(0.02);
    // The three return to their old places between their neighbours, not to the end behind 200.
    // The order follows when a component joined, not when it was last enabled.
    EXPECT_EQ(Only(log, 'U'), Numbers("U", kCount, {}, {200}));
}

TEST_F(SceneTest, FindByTypeNameAndInterface) {
    GameObject* a = GameObject::Create("Alpha");
    a->AddComponent<Quiet>();
    GameObject* b = GameObject::Create("Beta", &a->transform());
    Marked* m = b->AddComponent<Marked>();
    EXPECT_EQ(FindObjectOfType<Marked>(), m);
    ASSERT_NE(FindObjectOfType<IMarker>(), nullptr);
    EXPECT_EQ(FindObjectOfType<IMarker>()->Mark(), 7);
    // The interface is a second base class, so its pointer may differ in address from the
    // component's. The cast makes the comparison use the adjusted pointer.
    EXPECT_EQ(b->GetComponent<IMarker>(), static_cast<IMarker*>(m));
    EXPECT_EQ(GameObject::Find("Beta"), b);
    EXPECT_EQ(GameObject::Find("Alpha/Beta"), b);
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("Beta"), nullptr);  // active objects only
    EXPECT_EQ(FindObjectOfType<Marked>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Marked>(true), m);
    // The object is inactive here, yet GetComponent still finds the component on it. The Ref is
    // held through the interface and must still notice the component's end.
    Ref<IMarker> iref(b->GetComponent<IMarker>());
    // Takes effect inside the call, so the Ref is false without a frame in between.
    DestroyImmediate(b);
    EXPECT_FALSE(iref);
}

TEST_F(SceneTest, TransformsReparentWithAndWithoutWorldPlacement) {
    GameObject* p = GameObject::Create("P");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* c = GameObject::Create("C");
    c->transform().SetPosition({10, 0, 5});
    // Keeping the world placement means the local one is recomputed. The offset from the parent is
    // (0, 0, 5), and undoing the 90 degree turn makes it -5 on local X.
    c->transform().SetParent(&p->transform(), true);
    EXPECT_NEAR(c->transform().position().z, 5, 1e-4f);
    EXPECT_NEAR(c->transform().localPosition().x, -5, 1e-4f);  // +Z world is -X local after a 90 turn
    GameObject* d = GameObject::Create("D");
    d->transform().SetLocalPosition({1, 0, 0});
    // Here the local numbers stay and the world position changes. Local (1, 0, 0) is turned to (0,
    // 0, -1) and added to the parent's place, giving (10, 0, -1).
    d->transform().SetParent(&p->transform(), false);
    EXPECT_NEAR(d->transform().localPosition().x, 1, 1e-5f);
    EXPECT_NEAR(d->transform().position().z, -1, 1e-4f);
    EXPECT_EQ(p->transform().childCount(), 2);
    EXPECT_EQ(d->transform().GetSiblingIndex(), 1);
    // D was appended after C at index 1. Moving it to 0 pushes C back, and the children are then
    // checked by index and by name.
    d->transform().SetSiblingIndex(0);
    EXPECT_EQ(p->transform().GetChild(0), &d->transform());
    EXPECT_EQ(p->transform().Find("C"), &c->transform());
    // Local angles are read back as positive degrees, so -90 comes out as 270. In world terms the
    // parent's 90 and this -90 cancel out to 0.
    c->transform().SetLocalEulerAngles({0, -90, 0});
    EXPECT_NEAR(c->transform().localEulerAngles().y, 270, 1e-3f);
    EXPECT_NEAR(c->transform().eulerAngles().y, 0, 1e-3f);
}

TEST_F(SceneTest, FixedStepsFollowScaledTime) {
    GameObject::Create("A")->AddComponent<Probe>();
    // Empties the log as it counts, so a call gives the fixed steps since the call before it.
    auto fixedSteps = [&] {
        int n = 0;
        for (auto& s : log)
            n += s == "p.FixedUpdate";
        log.clear();
        return n;
    };
    // One second in steps of 0.02 gives 50. At half scale the same sixty frames hold 0.5 seconds
    // of game time, which gives 25.
    engine.RunFrames(60, 60);  // one second
    EXPECT_EQ(fixedSteps(), 50);
    Time::SetTimeScale(0);
    engine.RunFrames(60, 60);
    EXPECT_EQ(fixedSteps(), 0);
    Time::SetTimeScale(0.5f);
    engine.RunFrames(60, 60);
    EXPECT_EQ(fixedSteps(), 25);
    // Game time adds up as 1 + 0 + 0.5 seconds over the three runs. Real time and the frame count
    // ignore the scale, so they reach 3 seconds and 180 frames.
    EXPECT_NEAR(Time::time(), 1.5f, 1e-3f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 3.0f, 1e-3f);
    EXPECT_EQ(Time::frameCount(), 180u);
}

namespace {
// Its routines write to the component's own events, not to the shared log, so these can be read
// only while the component is alive.
class Waiter : public Component {
public:
    std::vector<std::string> events;
    Routine GameWait(float s) {
        co_await Seconds{s};
        events.push_back("game");
    }
    Routine RealWait(float s) {
        co_await RealSeconds{s};
        events.push_back("real");
    }
    Routine Frames() {
        events.push_back("f0");
        co_await NextFrame{};
        events.push_back("f1");
        co_await EndOfFrame{};
        events.push_back("eof");
    }
    Routine Child() {
        co_await NextFrame{};
        events.push_back("child");
    }
    Routine Parent() {
        co_await Child();
        events.push_back("parent");
    }
    // The flag is read through the pointer whenever the condition is checked, so it must outlive
    // the routine's wait.
    Routine Cond(bool* flag) {
        auto raised = [flag] { return *flag; };
        co_await Until(raised);
        events.push_back("cond");
    }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};
}  // namespace

TEST_F(SceneTest, TimeScaleZeroStopsGameWaitsButNotRealWaits) {
    Waiter* w = GameObject::Create("W")->AddComponent<Waiter>();
    Time::SetTimeScale(0);
    w->StartCoroutine(w->GameWait(0.5f));
    w->StartCoroutine(w->RealWait(0.5f));
    w->Invoke([w] { w->events.push_back("invoke"); }, 0.5f);
    w->InvokeRealtime([w] { w->events.push_back("invokeReal"); }, 0.5f);
    engine.RunFrames(60);
    EXPECT_EQ(w->events, (std::vector<std::string>{"real", "invokeReal"}));
    Time::SetTimeScale(1);
    // The scaled waits made no progress while the scale was zero, so they need their full half
    // second now. The list was not cleared, which also shows that the real waits fired only once.
    engine.RunFrames(60);
    EXPECT_EQ(w->events, (std::vector<std::string>{"real", "invokeReal", "game", "invoke"}));
}

TEST_F(SceneTest, RoutinesRunAtOnceThenFrameByFrame) {
    Waiter* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->Frames());
    // The body ran up to its first co_await inside StartCoroutine, before any frame.
    EXPECT_EQ(w->events, (std::vector<std::string>{"f0"}));
    engine.Frame(0.016);
    // One frame brings both entries, because a routine resumed in the middle of a frame can still
    // wait for the end of that same frame.
    EXPECT_EQ(w->events, (std::vector<std::string>{"f0", "f1", "eof"}));
    w->events.clear();
    w->StartCoroutine(w->Parent());
    engine.Frame(0.016);
    // The parent goes on in the same frame in which its child finishes, with no extra frame for
    // the hand-over.
    EXPECT_EQ(w->events, (std::vector<std::string>{"child", "parent"}));
    bool flag = false;
    w->events.clear();
    w->StartCoroutine(w->Cond(&flag));
    engine.RunFrames(3);
    EXPECT_TRUE(w->events.empty());
    flag = true;
    engine.Frame(0.016);
    EXPECT_EQ(w->events, (std::vector<std::string>{"cond"}));
}

TEST_F(SceneTest, RoutinesStopWithTheirObject) {
    GameObject* go = GameObject::Create("W");
    Waiter* w = go->AddComponent<Waiter>();
    w->StartCoroutine(w->GameWait(0.1f));
    RoutineHandle h = w->StartCoroutine(w->GameWait(0.1f));
    EXPECT_TRUE(h.running());
    go->SetActive(false);
    EXPECT_FALSE(h.running());
    // Waking the object does not bring its routines back. The thirty frames outlast the 0.1 second
    // waits, and still nothing is recorded.
    go->SetActive(true);
    engine.RunFrames(30);
    EXPECT_TRUE(w->events.empty());
    w->StartCoroutine(w->GameWait(0.1f));
    Destroy(go);
    engine.RunFrames(30);
    // The component is gone with its object, so its events can no longer be read and the engine's
    // own count is asked instead.
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(SceneTest, ScenesLoadAndPersistentObjectsSurvive) {
    int built = 0;
    SceneManager::Register("menu", [&](Scene&) {
        ++built;
        GameObject::Create("MenuRoot")->AddComponent<Probe>()->tag = "menu";
        return true;
    });
    SceneManager::Register("game", [&](Scene&) {
        GameObject::Create("GameRoot");
        return true;
    });
    std::vector<std::string> loadedNames;
    // The builders and this listener hold references to locals of the test, which end before the
    // fixture's engine does. No scene may load after the test body.
    SceneManager::sceneLoaded().Add([&](Scene& s) { loadedNames.push_back(s.name()); });
    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    SceneManager::LoadScene("menu");
    EXPECT_EQ(GameObject::Find("MenuRoot"), nullptr);  // loads at the start of the next frame
    engine.Frame(0.016);
    ASSERT_NE(GameObject::Find("MenuRoot"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "menu");
    // Indexes follow the order of registration, so menu is 0 and game is 1, the number loaded
    // further down.
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    Ref<GameObject> menuRoot(GameObject::Find("MenuRoot"));
    SceneManager::LoadScene(1);
    engine.Frame(0.016);
    EXPECT_FALSE(menuRoot);
    EXPECT_NE(GameObject::Find("GameRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(loadedNames, (std::vector<std::string>{"menu", "game"}));
    EXPECT_EQ(built, 1);
}

TEST_F(SceneTest, AsyncLoadReportsProgressThenLoads) {
    SceneManager::Register("game", [](Scene&) {
        GameObject::Create("GameRoot");
        return true;
    });
    int notified = 0;
    SceneManager::sceneLoaded().Add([&](Scene&) { ++notified; });
    auto op = SceneManager::LoadSceneAsync("game");
    std::vector<float> progress;
    bool doneSeen = false;
    op->completed.Add([&](AsyncOperation&) { doneSeen = true; });
    // The limit of five frames makes a load that never finishes fail at the check below rather
    // than hang the test.
    for (int i = 0; i < 5 && !op->isDone(); ++i) {
        engine.Frame(0.016);
        progress.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(doneSeen);
    EXPECT_EQ(notified, 1);
    // The first sample must lie below 1 and the last must equal 1, which takes at least two
    // samples.
    ASSERT_GE(progress.size(), 2u);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_NE(GameObject::Find("GameRoot"), nullptr);
}

TEST_F(SceneTest, EventsAndListenerListsTolerateChangesWhileRaised) {
    Event<int> ev;
    std::vector<int> seen;
    // Declared before the first handler, which captures it by reference, because the real handle
    // is known only after the second Add.
    int second = 0;
    int first = ev.Add([&](int v) {
        seen.push_back(v);
        ev.Remove(second);
    });
    second = ev.Add([&](int v) { seen.push_back(v * 10); });
    ev(1);
    // If the removed handler were still called in this round, the list would also hold 10.
    EXPECT_EQ(seen, (std::vector<int>{1}));
    ev.Remove(first);
    ev.Remove(12345);  // unknown handle: nothing happens
    EXPECT_FALSE(ev.HasSubscribers());

    struct L {
        int n = 0;
    } a, b;
    ListenerList<L> list;
    EXPECT_TRUE(list.Add(&a));
    // A duplicate is refused, so a is visited once and its count ends at 1.
    EXPECT_FALSE(list.Add(&a));
    EXPECT_FALSE(list.Remove(&b));
    list.Add(&b);
    // The visit to a removes b before its turn comes, so b is never counted.
    list.ForEach([&](L* l) {
        l->n++;
        list.Remove(&b);
    });
    EXPECT_EQ(a.n, 1);
    EXPECT_EQ(b.n, 0);
}

namespace {
struct LateSystem : EngineSystem {
    // Lower than the order of the system that creates it, so it belongs ahead of the one whose
    // hook is running. That makes the insertion disturb the engine's walk through its systems.
    int order() const override { return -10; }
    int inputs = 0;
    void OnInput() override { ++inputs; }
};
struct SpawningSystem : EngineSystem {
    int order() const override { return 5; }
    void OnInput() override {
        // Creating another system from inside a system's hook.
        for (int i = 0; i < 8; ++i)
            Engine::Current().System<LateSystem>();
    }
};
}  // namespace

TEST_F(SceneTest, SystemsCreatedDuringAFrameJoinSafely) {
    engine.System<SpawningSystem>();
    engine.Frame(0.016);
    ASSERT_NE(engine.FindSystem<LateSystem>(), nullptr);
    // Read rather than assumed, so the test leaves open whether a new system already gets input in
    // the frame that made it. From the next frame on it gets exactly one call.
    int before = engine.FindSystem<LateSystem>()->inputs;
    engine.Frame(0.016);
    EXPECT_EQ(engine.FindSystem<LateSystem>()->inputs, before + 1);
}

namespace {
struct RecordingSystem : EngineSystem {
    void OnFixedStep() override { Note("physics"); }
    void OnInput() override { Note("input"); }
    void OnAfterUpdate() override { Note("tweens"); }
    void OnRender() override { Note("render"); }
};
class EndOfFrameProbe : public Component {
public:
    Routine Watch() {
        Note("routine start");
        co_await NextFrame{};
        Note("routine next frame");
        co_await EndOfFrame{};
        Note("end of frame");
    }
    void OnDestroy() override { Note("destroyed"); }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};
}  // namespace

TEST_F(SceneTest, FramePhasesRunInTheirOrder) {
    engine.System<RecordingSystem>();
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Probe>();
    EndOfFrameProbe* p = go->AddComponent<EndOfFrameProbe>();
    p->StartCoroutine(p->Watch());
    // Drops Awake, OnEnable and "routine start", which were written before the first frame.
    log.clear();
    // Exactly one fixed step, so the fixed phases appear once. The routine resumes after Update
    // but ahead of OnAfterUpdate, and its end-of-frame part comes after rendering.
    engine.Frame(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "physics", "input", "p.Update",
                                             "routine next frame", "tweens", "p.LateUpdate", "render",
                                             "end of frame"}));
    Destroy(go);
    log.clear();
    // Destruction follows rendering, and the components go in the order they were added. The
    // routine has finished, so it adds nothing.
    engine.Frame(0.02);
    EXPECT_EQ(
        log, (std::vector<std::string>{"p.FixedUpdate", "physics", "input", "p.Update", "tweens",
                                       "p.LateUpdate", "render", "p.OnDisable", "p.OnDestroy", "destroyed"}));
}

namespace {
struct Tally {
    int value = 0;
};
struct Witness {
    // Reads Tally while the engine's locals are being torn down, which works only if Tally
    // outlives this object and the ending engine still answers for its locals.
    ~Witness() { Note("Witness gone, Tally " + std::to_string(CurrentLocals().Get<Tally>().value)); }
};
}  // namespace

TEST_F(SceneTest, EachEngineKeepsItsOwnLocalsUntilItEnds) {
    EngineLocal<Tally>().value = 1;
    {
        // Becomes the current engine for this block, so EngineLocal now reaches its set. When the
        // block ends, the outer engine answers again with its value of 1.
        Engine inner;
        // Must come before the next check, whose EngineLocal call creates the Tally.
        EXPECT_EQ(inner.locals().Find<Tally>(), nullptr);  // made on first use only
        EXPECT_EQ(EngineLocal<Tally>().value, 0);
        EngineLocal<Tally>().value = 2;
        EngineLocal<Witness>();  // made after Tally, so it goes first and can still read it
    }
    EXPECT_EQ(log, (std::vector<std::string>{"Witness gone, Tally 2"}));
    EXPECT_EQ(EngineLocal<Tally>().value, 1);
    EXPECT_EQ(&EngineLocal<Tally>(), engine.locals().Find<Tally>());
}

// Uses no fixture, since SceneTest would bring an engine of its own.
TEST(EngineLocals, WithoutAnEngineOneProcessWideSetAnswers) {
    ASSERT_FALSE(Engine::HasCurrent());
    EngineLocal<Tally>().value = 5;
    {
        Engine engine;
        EXPECT_EQ(EngineLocal<Tally>().value, 0);
    }
    EXPECT_EQ(EngineLocal<Tally>().value, 5);
    // The process-wide set outlives this test, so the value is put back for whatever runs later.
    EngineLocal<Tally>().value = 0;
}

TEST_F(SceneTest, AnEngineStartsFromTheFoldersOfTheOneBeforeAndKeepsItsChanges) {
    const std::string data = Application::persistentDataPath(), content = Application::contentPath();
    Application::SetPersistentDataPath("/outer/data");
    {
        Engine inner;
        EXPECT_EQ(Application::persistentDataPath(), "/outer/data");
        EXPECT_EQ(Application::contentPath(), content);
        Application::SetPersistentDataPath("/inner/data");
        Application::SetContentPath("/inner/content");
        EXPECT_EQ(Application::persistentDataPath(), "/inner/data");
    }
    EXPECT_EQ(Application::persistentDataPath(), "/outer/data");
    EXPECT_EQ(Application::contentPath(), content);
    // Only the data folder needs restoring, since the content folder was changed just inside the
    // inner engine.
    Application::SetPersistentDataPath(data);
}
