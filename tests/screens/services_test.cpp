// Small services: toasts, the version text, the spinning decoration, shuffling,
// the rate-us record and the screenshot tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "game/util/application_ext.h"
#include "game/util/rate_us_data.h"
#include "game/util/rotate.h"
#include "game/util/take_screenshot.h"
#include "game/util/toast.h"
#include "game/util/utility_dg.h"
#include "platform/content.h"
#include "platform/input.h"
#include "platform/ui.h"

using namespace engine;
using namespace game;

namespace {

// Builds a toast overlay from a canvas, a canvas group for the fade and a text label, then exposes
// all three so that tests can read the alpha and wording directly. The references are wired before
// the first frame because that frame runs the toast's Start.
class ToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureUiSystems();
        GameObject* go = GameObject::CreateWith<RectTransform>("Toast");
        go->AddComponent<Canvas>();
        group = go->AddComponent<CanvasGroup>();
        label = GameObject::CreateWith<RectTransform>("Text", &go->transform())->AddComponent<Text>();
        toast = go->AddComponent<CustomToast>();
        toast->canvasGroup = Ref<CanvasGroup>(group);
        toast->text = Ref<Text>(label);
        engine.Frame(1.0 / 60);  // Start: the overlay begins invisible
    }
    Engine engine;
    CanvasGroup* group = nullptr;
    Text* label = nullptr;
    CustomToast* toast = nullptr;
};

}  // namespace

// Times add up from the call: 0.1 s is inside the fade-in, 0.6 s is fully shown, 1.2 s is inside
// the fade-out and 1.4 s is over. Changing a fade or hold length moves these sample points.
TEST_F(ToastTest, FadesInHoldsAndFadesOut) {
    EXPECT_FLOAT_EQ(group->alpha, 0);
    ToastMessage::ShowCustom("Not enough energy");
    // No frame has run since the call, so the text has to be set immediately and not on the next
    // update.
    EXPECT_EQ(label->text, "Not enough energy");
    engine.RunSeconds(0.1);
    EXPECT_GT(group->alpha, 0.3f);
    EXPECT_LT(group->alpha, 0.9f);  // partway, on the default easing
    engine.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    engine.RunSeconds(0.6);  // 1.2 s: fading out
    EXPECT_LT(group->alpha, 1);
    engine.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(toast->IsShowing());
}

// The second toast starts 0.9 s into the first, whose own course would be over by 1.4 s, which is
// 0.5 s into the second. Full alpha at 0.95 s of the second therefore shows that the old countdown
// was dropped.
TEST_F(ToastTest, ANewToastCutsTheOldOneShort) {
    ToastMessage::ShowCustom("first");
    engine.RunSeconds(0.9);  // the first is fully shown
    EXPECT_FLOAT_EQ(group->alpha, 1);
    ToastMessage::ShowCustom("second");
    EXPECT_EQ(label->text, "second");
    EXPECT_FLOAT_EQ(group->alpha, 0);  // starts over with its own fade-in
    engine.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // The second runs its whole course: the first's remaining time does not end it.
    engine.RunSeconds(0.45);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    engine.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

// With the scale at 0, a fade driven by scaled time would stay at alpha 0, so reaching 1 proves
// that the toast counts unscaled time.
TEST_F(ToastTest, RunsWhileGameTimeIsFrozen) {
    Time::SetTimeScale(0);
    ToastMessage::ShowCustom("paused");
    engine.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    Time::SetTimeScale(1);
}

TEST(Toast, NothingWithoutAnOverlayAndAReplacedOverlayIsFound) {
    {
        Engine engine;
        ToastMessage::ShowCustom("nobody listens");  // no overlay: nothing, no crash
    }
    Engine engine;
    EnsureUiSystems();
    GameObject* go = GameObject::CreateWith<RectTransform>("Toast2");
    Text* label = go->AddComponent<Text>();
    // This overlay gets no canvas group and no frame runs before the message, so the text must
    // arrive without either.
    CustomToast* t = go->AddComponent<CustomToast>();
    t->text = Ref<Text>(label);
    ToastMessage::ShowCustom("found again");
    EXPECT_EQ(label->text, "found again");
}

TEST(ApplicationExt, VersionIsMarkedInDevelopmentBuilds) {
    std::string raw = Application::rawVersion();
    if (Application::isDebugBuild())
        EXPECT_EQ(ApplicationExt::version(), "test_" + raw);
    else
        EXPECT_EQ(ApplicationExt::version(), raw);
}

TEST(Rotate, SpinsAHundredDegreesPerSecondFromWhereItStood) {
    Engine engine;
    GameObject* go = GameObject::Create("Fan");
    go->transform().SetEulerAngles({0, 30, 0});
    go->AddComponent<Rotate>();
    engine.RunFrames(60, 60);  // one second
    // The sum is 30 + 98.33 + 1.67 = 130 degrees. One frame turns 1.67 degrees, far above the 0.05
    // tolerance, so a single skipped or extra frame fails.
    EXPECT_NEAR(go->transform().eulerAngles().y, 30 + 100 * (59.0f / 60.0f) + 100.0f / 60.0f, 0.05f);
    Time::SetTimeScale(0);
    float before = go->transform().eulerAngles().y;
    // Half a second at full speed would add 50 degrees; with the scale at 0 the angle must hold.
    engine.RunFrames(30, 60);
    EXPECT_NEAR(go->transform().eulerAngles().y, before, 1e-3f);  // game time
}

TEST(UtilityDG, ShuffleIsAPermutationAndLeavesSmallListsAlone) {
    std::mt19937 rng(7);
    std::vector<int> empty;
    UtilityDG::Shuffle(empty, rng);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{42};
    UtilityDG::Shuffle(one, rng);
    EXPECT_EQ(one, std::vector<int>{42});
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    std::vector<int> shuffled = v;
    UtilityDG::Shuffle(shuffled, rng);
    EXPECT_NE(shuffled, v);
    // Sorting back to 0..49 shows that no element was lost or duplicated.
    std::vector<int> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, v);
    std::array<std::string, 3> a{"a", "b", "c"};
    // This overload takes no generator, so the resulting order can't be predicted and only the
    // contents are compared.
    UtilityDG::Shuffle(a);
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::array<std::string, 3>{"a", "b", "c"}));
}

TEST(UtilityDG, EveryOrderIsAboutEquallyLikely) {
    std::mt19937 rng(1);
    std::map<std::vector<int>, int> seen;
    const int runs = 6000;
    for (int i = 0; i < runs; ++i) {
        std::vector<int> v{0, 1, 2};
        UtilityDG::Shuffle(v, rng);
        ++seen[v];
    }
    // Three items have 3! = 6 orders. The size is checked first because an order that never came
    // up has no entry, and the loop below would not notice it.
    ASSERT_EQ(seen.size(), 6u);
    // Each order is expected 6000 / 6 = 1000 times, and 850 to 1150 is accepted. The fixed seed
    // keeps the counts repeatable.
    for (auto& [order, n] : seen)
        EXPECT_NEAR(n, runs / 6, 150);
}

TEST(RateUsData, ReadsFromContent) {
    RateUsData d;
    ReadContext ctx;
    std::vector<ContentProblem> problems;
    // The reader reports through this pointer, so the list has to be attached before Read for the
    // emptiness check to mean anything.
    ctx.problems = &problems;
    FieldCodec<RateUsData>::Read(
        d, Json{{"iosId", "123"}, {"_androidBundle", "org.example.game"}, {"e_Mail", "a@b.c"}}, ctx);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(d.GetIosId(), "123");
    EXPECT_EQ(d.GetAndroidBunlde(), "org.example.game");
    EXPECT_EQ(d.GetEmail(), "a@b.c");
}

namespace {

// Redirects the persistent data path to a temporary folder named after the process id, so that
// test processes running side by side don't share files. The old path is kept and put back
// afterwards.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Application::persistentDataPath();
        dir_ = std::filesystem::temp_directory_path() / ("quen_shots_" + std::to_string(::getpid()));
        // Clears leftovers from an earlier process with the same id; a folder that doesn't exist
        // is not an error here.
        std::filesystem::remove_all(dir_);
        Application::SetPersistentDataPath(dir_.string());
        shooter = GameObject::Create("Camera")->AddComponent<TakeScreenshot>();
    }
    void TearDown() override {
        // The installed hook refers to locals of the test body, which are gone by now, so it is
        // removed before anything else. In the headless test the token was never installed.
        capturing.Remove();
        Application::SetPersistentDataPath(saved_);
        std::filesystem::remove_all(dir_);
    }
    void PressF() {
        // The key is injected before the frame that should see it, so one call makes one press.
        Input::InjectKey(KeyCode::F);
        engine.Frame(1.0 / 60);
    }
    Engine engine;
    TakeScreenshot* shooter = nullptr;
    HookToken capturing;
    std::string saved_;
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(ScreenshotTest, HeadlessLogsOneLineAndWritesNothing) {
    LogCapture log;
    PressF();
    // The press is counted even though no capturer is installed and no image results.
    EXPECT_EQ(shooter->countScreenShot, 1);
    EXPECT_EQ(log.Count("not written"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "screenshots"));
}

TEST_F(ScreenshotTest, ShotsAreNumberedAndStayInTheDataFolder) {
    std::vector<std::string> paths;
    capturing =
        TakeScreenshot::Capturer().Install([&](TakeScreenshot& s, int w, int h, const std::string& path) {
            EXPECT_EQ(&s, shooter);
            EXPECT_EQ(w, 512);
            EXPECT_EQ(h, 512);
            paths.push_back(path);
            return true;
        });
    LogCapture log;
    PressF();
    PressF();
    PressF();
    std::string folder = (dir_ / "screenshots").string() + "/";
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "screenshot_1.png", folder + "screenshot_2.png",
                                               folder + "screenshot_3.png"}));
    // The capturer creates nothing, so the folder must come from the component itself.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "screenshots"));
    EXPECT_EQ(log.Count("Took screenshot to: " + folder + "screenshot_3.png"), 1);
    // A requested shot is taken once, at the end of the frame it was asked for.
    shooter->TakeHiResShot();
    // Two frames follow one request: a request that was not cleared would give a fifth path.
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    ASSERT_EQ(paths.size(), 4u);
    // Requested shots have their own numbering: this one is 1, not 4, after three key presses.
    EXPECT_EQ(paths[3], folder + "requested_1.png");
    EXPECT_FALSE(shooter->takeHiResShot);
}
