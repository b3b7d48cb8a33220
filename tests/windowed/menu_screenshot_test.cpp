// The menus drawn for real: the main menu, the level selection and the settings
// played by the scenario driver, rendered offscreen at the window shapes a player
// uses, in English and Russian. Each picture is written into the build folder
// (screenshots/) to be looked at, and each screen as shown passes the layout check.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "game/level/controller_levels.h"
#include "game/level/play_state.h"
#include "game/profile/data_manager.h"
#include "game/screens/layout_check.h"
#include "game/screens/level_picture_view.h"
#include "game/screens/widget_lookup.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/rendering.h"
#include "tests/driver/scenario.h"
#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;
namespace fs = std::filesystem;

namespace {

struct Case {
    int width, height;
    const char* lang;
};

std::string Name(const Case& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_" + c.lang;
}

class MenuScreenshot : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case c = GetParam();
        std::string error;
        window = OpenOffscreen(c.width, c.height, error);
        if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
        scenario::Options o;
        o.width = c.width;
        o.height = c.height;
        o.lang = c.lang;
        driver = std::make_unique<scenario::Driver>(o);
    }
    void TearDown() override {
        driver.reset();
        window.reset();
    }
    // Writes what the window shows now and checks the screen as shown.
    void Shoot(const std::string& what, const std::string& screen) {
        PixelImage img;
        ASSERT_TRUE(window->CaptureFrame(img));
        const fs::path dir = fs::path(QUEN_BINARY_DIR) / "screenshots";
        fs::create_directories(dir);
        const std::string file = (dir / (what + "_" + Name(GetParam()) + ".png")).string();
        ASSERT_TRUE(Png::Write(file, img)) << file;
        EXPECT_GT(DistinctColours(img), 40) << file;
        game::GUIScreen* s = game::FindScreenByTypeName(screen);
        ASSERT_TRUE(s) << screen;
        for (const ContentProblem& p :
             game::CheckShownLayout(s->gameObject(), Name(GetParam()), GetParam().lang))
            ADD_FAILURE() << file << ": " << p.ToString();
    }

    // The focus outline is drawn in its colour just outside the widget, on every side.
    void ExpectOutlineAround(const std::string& widget) {
        GameObject* go = driver->Widget(widget);
        ASSERT_TRUE(go) << widget;
        PixelImage img;
        ASSERT_TRUE(window->CaptureFrame(img));
        const Rect r = static_cast<RectTransform*>(&go->transform())->GetWorldRect();
        const EventSystem& events = driver->engine().System<EventSystem>();
        const float out = events.focusMargin - 2.0f;
        const Vector2 sides[] = {{r.xMin() - out, r.center().y},
                                 {r.xMax() + out, r.center().y},
                                 {r.center().x, r.yMin() - out},
                                 {r.center().x, r.yMax() + out}};
        for (const Vector2& p : sides) {
            std::string why;
            EXPECT_TRUE(LooksLike(PatchAt(img, p), events.focusColor, &why))
                << widget << " at " << p.x << "," << p.y << ": " << why;
        }
    }

    std::unique_ptr<sdl::Platform> window;
    std::unique_ptr<scenario::Driver> driver;
};

}  // namespace

TEST_P(MenuScreenshot, TheMenuTheLevelSelectionAndTheSettings) {
    scenario::Driver& d = *driver;
    // Each screen has its appear effect (0.2 s) behind it when it is taken.
    const int settle = 15;
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenComics"); }, 3, "the comics"));
    d.Yield(settle);
    Shoot("comics", "ScreenComics");
    d.Key(KeyCode::Escape);
    d.Yield(settle);
    Shoot("menu", "ScreenMenu");
    // The keys show the focus outline: on Levels after two presses of Down.
    d.Key(KeyCode::DownArrow);
    d.Key(KeyCode::DownArrow);
    d.Yield(2);
    Shoot("menu_focus", "ScreenMenu");
    ExpectOutlineAround("ScreenMenu/Centre/chooseLevelButton");
    ASSERT_TRUE(d.Click("ScreenMenu/chooseLevelButton"));
    d.Yield(settle);
    Shoot("select_level", "ScreenSelectLevel");
    ASSERT_TRUE(d.Click("ScreenSelectLevel/closeButton"));
    // Four levels won: the selection glides to the second page, the fifth level current.
    const auto& levels = game::SceneControllerLevels()->GetLevelsInfo();
    for (size_t i = 1; i <= 4; ++i)
        game::DataManager::Instance()->LevelCompleted(levels[i].idLevel);
    ASSERT_TRUE(d.Click("ScreenMenu/chooseLevelButton"));
    d.YieldSeconds(1.0);
    Shoot("select_level_page2", "ScreenSelectLevel");
    ASSERT_TRUE(d.Click("ScreenSelectLevel/closeButton"));
    ASSERT_TRUE(d.Click("ScreenMenu/openSettingButton"));
    d.Yield(settle);
    Shoot("settings", "ScreenPopupSetting");
    // With advertising removed: the second language panel, no offer.
    ASSERT_TRUE(d.Click("ScreenPopupSetting/settingCloseButton"));
    game::DataManager::Instance()->DisableAds();
    ASSERT_TRUE(d.Click("ScreenMenu/openSettingButton"));
    d.Yield(settle);
    Shoot("settings_no_ads", "ScreenPopupSetting");
    ASSERT_TRUE(d.Click("ScreenPopupSetting/rateUsButton"));
    d.Yield(settle);
    ASSERT_TRUE(d.Click("ScreenRateUs/star4"));
    Shoot("rate_us", "ScreenRateUs");
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuScreenshot,
                         ::testing::Values(Case{1280, 720, "en"}, Case{720, 1280, "en"},
                                           Case{1024, 768, "en"}, Case{1280, 720, "ru"},
                                           Case{720, 1280, "ru"}, Case{1024, 768, "ru"}),
                         [](const auto& info) { return Name(info.param); });

// The briefing before a level shows the level's own picture, made for it on the
// spot when the data folder has none yet (a first start straight into a level).
class BriefingPicture : public ::testing::TestWithParam<Case> {};

TEST_P(BriefingPicture, TheBriefingShowsTheLevelsRenderedPicture) {
    const Case c = GetParam();
    std::string error;
    auto window = OpenOffscreen(c.width, c.height, error);
    if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
    scenario::Options o;
    o.width = c.width;
    o.height = c.height;
    o.lang = c.lang;
    scenario::Driver d(o);
    ASSERT_TRUE(d.OpenLevel(3));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
    d.Yield(15);
    GameObject* picture = d.Widget("ScreenBriefing/Panel/Picture");
    ASSERT_TRUE(picture);
    auto* view = picture->GetComponent<game::LevelPictureView>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->IdLevel(), 3);
    EXPECT_TRUE(view->ShowsPicture()) << "the placeholder is shown";
    PixelImage img;
    ASSERT_TRUE(window->CaptureFrame(img));
    const fs::path dir = fs::path(QUEN_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    ASSERT_TRUE(Png::Write((dir / ("briefing_" + Name(c) + ".png")).string(), img));
    // The picture is the level rendered (many colours), not the placeholder's five bands.
    const Rect r = static_cast<RectTransform*>(&picture->transform())->GetWorldRect();
    std::set<unsigned> colours;
    for (int y = static_cast<int>(r.yMin()) + 4; y < static_cast<int>(r.yMax()) - 4; y += 2)
        for (int x = static_cast<int>(r.xMin()) + 4; x < static_cast<int>(r.xMax()) - 4; x += 2) {
            const Color c = PixelAt(img, x, y);
            colours.insert((static_cast<unsigned>(c.r * 31) << 10) | (static_cast<unsigned>(c.g * 31) << 5) |
                           static_cast<unsigned>(c.b * 31));
        }
    EXPECT_GT(colours.size(), 40u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BriefingPicture,
                         ::testing::Values(Case{1280, 720, "en"}, Case{720, 1280, "ru"}),
                         [](const auto& info) { return Name(info.param); });
