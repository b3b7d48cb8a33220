// The privacy-policy gate as a player meets it: the window on a first start, OK
// storing the acceptance and going on to the menu, later starts passing at once,
// the back key quitting without storing anything, the link, both layouts and the
// fade-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game/policy/policy_manager.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "tests/driver/scenario.h"

using namespace engine;
using namespace game::PolicyPopup;

namespace {

// Paths run from the root object down, and the tests append child names such as "/Caption" to
// them. Both layouts hang under the same PolicyView, and a test has to name the one that fits its
// window shape. The default 1920 by 1080 gives the landscape one.
constexpr const char* kOk = "Policy/PolicyView/WindowLandscape/okButton";
constexpr const char* kLandscape = "Policy/PolicyView/WindowLandscape";
constexpr const char* kPortrait = "Policy/PolicyView/WindowPortrait";
// Has to match the address in the game's content, because the tests compare it inside the whole
// label text and in the list of opened addresses.
constexpr const char* kUrl = "https://quenrith.example/privacy";

// Two drivers given the same folder share one set of stored preferences, which is how a test plays
// a second start.
scenario::Options AtLaunch(const std::string& data = "", int width = 1920, int height = 1080) {
    scenario::Options o;
    o.startAtLaunch = true;
    o.dataFolder = data;
    o.width = width;
    o.height = height;
    return o;
}

// What the preferences file on disk holds under the acceptance key: -100 when nothing.
int StoredAcceptance() {
    // Reading again from the disk makes sure that only a value really written counts. A missing
    // key gives -100, while a key for which GetInt falls back to its default gives -99, so the two
    // cases stay apart in a failure message.
    PlayerPrefs::Reload();
    return PlayerPrefs::HasKey(PolicyManager::PREFS_KEY) ? PlayerPrefs::GetInt(PolicyManager::PREFS_KEY, -99)
                                                         : -100;
}

std::string SceneName() {
    return SceneManager::GetActiveScene().name();
}

// Gives each test a data folder of its own, named after the test. The seed can repeat from one run
// to the next, so SetUp also deletes what an interrupted run may have left, since a stored
// acceptance there would skip the gate.
class Gate : public ::testing::Test {
protected:
    void SetUp() override {
        folder = (std::filesystem::temp_directory_path() /
                  ("quen_gate_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The records are static and outlive a single test, and the link test compares the whole
        // list of opened addresses.
        Device::ClearRecords();
    }
    void TearDown() override {
        Device::ClearRecords();
        // The drivers are locals of the test bodies, so they are already gone when the folder is
        // deleted.
        std::filesystem::remove_all(folder);
    }
    // Stores one value under the acceptance key, as an earlier run would have.
    void StorePrefs(const std::function<void()>& store) {
        // This engine lives only inside the helper and is destroyed before the test builds its
        // driver, so the file alone carries the value over. The path has to be set before Reload,
        // which would otherwise read from another folder.
        Engine engine;
        Application::SetPersistentDataPath(folder);
        PlayerPrefs::Reload();
        store();
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    std::string folder;
};

TEST_F(Gate, FirstStartShowsTheWindowAndOkStoresTheAcceptanceAndOpensTheMenu) {
    scenario::Driver d(AtLaunch(folder));
    EXPECT_EQ(SceneName(), "policy");
    ASSERT_TRUE(d.IsVisible(kOk));
    EXPECT_EQ(d.Text(std::string(kLandscape) + "/headerText"), "Privacy policy");
    EXPECT_EQ(d.Text(std::string(kLandscape) + "/mainText"),
              "Before you start playing, please read and accept our <link=" + std::string(kUrl) +
                  "><#0099ff>privacy policy</color></link>");
    EXPECT_EQ(d.Text(std::string(kOk) + "/Caption"), "Accept");
    // Showing the window must not store anything by itself.
    EXPECT_EQ(StoredAcceptance(), -100);

    ASSERT_TRUE(d.Click(kOk));
    // Checked before waiting for the menu, so the acceptance has to be in the file by the time the
    // click returns, not only after the scene has changed.
    EXPECT_EQ(StoredAcceptance(), 1);
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenMenu"); }, 2, "the main menu"));
    EXPECT_EQ(SceneName(), "menu");
}

TEST_F(Gate, TheNextStartPassesTheGateAtOnce) {
    {
        // The inner block ends the first driver before the second one starts on the same folder.
        scenario::Driver first(AtLaunch(folder));
        ASSERT_TRUE(first.Click(kOk));
        ASSERT_TRUE(first.YieldUntil([&] { return first.IsShown("ScreenMenu"); }, 2, "the main menu"));
    }
    scenario::Driver d(AtLaunch(folder));
    // The driver has run two frames: the gate was left on the first, without showing its window.
    EXPECT_EQ(SceneName(), "menu");
    // The limit is 0.1 here against 2 after a click on OK, so a start that lingered at the gate
    // would fail.
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenMenu"); }, 0.1, "the main menu"));
}

TEST_F(Gate, EscapeQuitsAndStoresNothing) {
    scenario::Driver d(AtLaunch(folder));
    ASSERT_TRUE(d.IsVisible(kOk));
    d.Key(KeyCode::Escape);
    // Quitting is only a request at this point. The engine still exists, so the stored value and
    // the scene can be checked afterwards.
    EXPECT_TRUE(d.engine().quitRequested());
    EXPECT_EQ(StoredAcceptance(), -100);
    EXPECT_EQ(SceneName(), "policy");
}

TEST_F(Gate, OnlyAStoredOneCountsAsAccepted) {
    const std::string key = PolicyManager::PREFS_KEY;
    struct Case {
        const char* name;
        std::function<void()> store;
        bool passes;
    };
    // Both type and value count: the text "1" and the fraction 1.0 are refused although they look
    // like one. The cases share a folder and a key, so each writes over the last, and "zero"
    // coming after "one" also shows that an earlier acceptance does not linger.
    const Case cases[] = {
        {"one", [&] { PlayerPrefs::SetInt(key, 1); }, true},
        {"zero", [&] { PlayerPrefs::SetInt(key, 0); }, false},
        {"two", [&] { PlayerPrefs::SetInt(key, 2); }, false},
        {"minus one", [&] { PlayerPrefs::SetInt(key, -1); }, false},
        {"the text 1", [&] { PlayerPrefs::SetString(key, "1"); }, false},
        {"the fraction 1.0", [&] { PlayerPrefs::SetFloat(key, 1.0f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorePrefs(c.store);
        scenario::Driver d(AtLaunch(folder));
        d.Yield(2);
        EXPECT_EQ(SceneName(), c.passes ? "menu" : "policy");
        EXPECT_EQ(d.IsVisible(kOk), !c.passes);
    }
}

TEST_F(Gate, TheLinkOpensThePolicyInTheBrowser) {
    scenario::Driver d(AtLaunch(folder));
    d.YieldSeconds(0.5);  // faded in
    GameObject* text = d.Widget(std::string(kLandscape) + "/mainText");
    ASSERT_NE(text, nullptr);
    auto* label = text->GetComponent<TextMeshProUGUI>();
    // One link can come back as several rectangles. The centre of a single one is tapped, because
    // the centre of them all together could lie outside the link.
    std::vector<Rect> regions = label->LinkRegions(0);
    ASSERT_FALSE(regions.empty());
    d.TapAt(regions.back().center());
    EXPECT_EQ(Device::openedUrls(), (std::vector<std::string>{kUrl}));
    // Tapping the sentence beside the link opens nothing and leaves the gate where it is.
    Device::ClearRecords();
    // Four units in from the left edge is where the sentence begins, since in the English order
    // the link comes last.
    d.TapAt({label->GetComponent<RectTransform>()->GetWorldRect().x + 4,
             label->GetComponent<RectTransform>()->GetWorldRect().center().y});
    EXPECT_TRUE(Device::openedUrls().empty());
    EXPECT_EQ(SceneName(), "policy");
}

TEST_F(Gate, TheWindowTakesTheLayoutOfTheWindowShapeAndTurnsWithIt) {
    // Taller than wide, so the portrait window is expected. Swapping the two sizes below has to
    // change the layout within one frame.
    scenario::Driver d(AtLaunch(folder, 720, 1280));
    EXPECT_TRUE(d.IsVisible(kPortrait));
    EXPECT_FALSE(d.IsVisible(kLandscape));
    EXPECT_EQ(d.Text(std::string(kPortrait) + "/headerText"), "Privacy policy");
    UiScreen::SetSize(1280, 720);
    d.Yield(1);
    EXPECT_TRUE(d.IsVisible(kLandscape));
    EXPECT_FALSE(d.IsVisible(kPortrait));
    EXPECT_EQ(d.Text(std::string(kLandscape) + "/headerText"), "Privacy policy");
    // The button of the window that appeared after the turn has to work too, not only the one
    // shown at launch.
    ASSERT_TRUE(d.Click(kOk));
    EXPECT_EQ(StoredAcceptance(), 1);
}

TEST_F(Gate, TheWindowFadesIn) {
    scenario::Driver d(AtLaunch(folder));
    GameObject* view = d.Widget("Policy/PolicyView");
    ASSERT_NE(view, nullptr);
    auto* group = view->GetComponent<CanvasGroup>();
    const float duration = view->GetComponent<PolicyView>()->transitionsDuration;
    // With a duration near zero the fade would be over within the driver's first frames, and the
    // check for an alpha below 0.5 could not hold.
    ASSERT_GT(duration, 0.1f);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 0.5f);
    // The bounds at half time are wide, so the test does not depend on the exact curve of the
    // fade.
    d.YieldSeconds(duration / 2);
    EXPECT_GT(group->alpha, 0.3f);
    EXPECT_LT(group->alpha, 1.0f);
    // One and a half durations have now passed, so the fade is over and alpha has to rest at
    // exactly 1.
    d.YieldSeconds(duration);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(Gate, RussianTexts) {
    scenario::Options o = AtLaunch(folder);
    o.lang = "ru";
    scenario::Driver d(o);
    EXPECT_EQ(d.Text(std::string(kLandscape) + "/headerText"), "Политика конфиденциальности");
    EXPECT_EQ(d.Text(std::string(kOk) + "/Caption"), "Принять");
    // Finding the translated words directly before the closing tags shows that they stand inside
    // the link.
    EXPECT_NE(
        d.Text(std::string(kLandscape) + "/mainText").find("политику конфиденциальности</color></link>"),
        std::string::npos);
}

TEST_F(Gate, AKoreanDeviceReadsTheLinkFirst) {
    scenario::Options o = AtLaunch(folder);
    // A full locale name has to be understood as Korean. The words expected below are still
    // English, so the order follows the device language and not the language of the texts.
    o.lang = "ko_KR.UTF-8";
    scenario::Driver d(o);
    EXPECT_EQ(
        d.Text(std::string(kLandscape) + "/mainText"),
        "<link=" + std::string(kUrl) +
            "><#0099ff>privacy policy</color></link> Before you start playing, please read and accept our");
}

TEST(PolicyMainText, TheOrderFollowsTheDeviceLanguage) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // Three codes put the sentence first and the link after a space. KO turns the order round and
    // keeps the space, and JP turns it round without one.
    const Case cases[] = {
        {"EN", "Read our <link=https://a.example/p><#0099ff>policy</color></link>"},
        {"RU", "Read our <link=https://a.example/p><#0099ff>policy</color></link>"},
        {"DE", "Read our <link=https://a.example/p><#0099ff>policy</color></link>"},
        {"KO", "<link=https://a.example/p><#0099ff>policy</color></link> Read our"},
        {"JP", "<link=https://a.example/p><#0099ff>policy</color></link>Read our"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolicyView::MainText(c.code, "Read our", "policy", "https://a.example/p"), c.expected)
            << c.code;
}

TEST(PolicyStyle, TheNamedStyleElseTheFirstElseNone) {
    // Game objects are created below, so an engine has to exist first.
    Engine engine;
    auto* manager = GameObject::Create("Gate")->AddComponent<PolicyManager>();
    auto dark = std::make_shared<PolicyViewStyle>();
    dark->typeStyle = PolicyTypeStyleEnum::Dark;
    auto light = std::make_shared<PolicyViewStyle>();
    light->typeStyle = PolicyTypeStyleEnum::Light;

    EXPECT_EQ(manager->ChosenStyle(), nullptr);
    // Light is asked for but only dark is listed, so the first entry is taken.
    manager->styles = {dark};
    manager->typeStyle = PolicyTypeStyleEnum::Light;
    EXPECT_EQ(manager->ChosenStyle(), dark.get());
    // Light now stands second, so getting it back shows that the type decides and not the
    // position.
    manager->styles = {dark, light};
    EXPECT_EQ(manager->ChosenStyle(), light.get());
    manager->typeStyle = PolicyTypeStyleEnum::Dark;
    EXPECT_EQ(manager->ChosenStyle(), dark.get());
}

TEST(PolicyStyle, TheStyleColoursTheWindow) {
    scenario::Options o;
    // Without the menu the test can load the policy scene itself and change the manager before the
    // window is shown again.
    o.startMenu = false;
    scenario::Driver d(o);
    std::vector<ContentProblem> problems;
    // The expected colours come from the same content file the game uses, so a new palette does
    // not break the test.
    auto light = Content::LoadAsset<PolicyViewStyle>("policy/light.json", &problems);
    ASSERT_TRUE(light) << (problems.empty() ? "" : problems[0].ToString());
    EXPECT_EQ(light->typeStyle, PolicyTypeStyleEnum::Light);
    SceneManager::LoadScene("policy");
    d.Yield(1);
    auto* manager = FindObjectOfType<PolicyManager>();
    ASSERT_NE(manager, nullptr);
    manager->typeStyle = PolicyTypeStyleEnum::Light;
    // A change of shape shows the window again with the style now chosen.
    UiScreen::SetSize(1080, 1920);
    d.Yield(1);
    auto* window = d.Widget(kPortrait)->GetComponent<PolicyWindow>();
    EXPECT_EQ(window->windowImage->color, light->windowImageColor);
    EXPECT_EQ(window->headerText->color, light->headerTextColor);
    EXPECT_EQ(window->mainText->color, light->mainTextColor);
    EXPECT_EQ(window->okText->color, light->okTextColor);
    EXPECT_EQ(window->okButton->GetComponent<Image>()->color, light->okButtonColor);
}

}  // namespace
