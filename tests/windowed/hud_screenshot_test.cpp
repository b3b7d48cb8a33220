// Screens drawn for real: the shipped game played by the scenario driver in this
// process, rendered offscreen (EGL), and read back at the places where its
// widgets are laid out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/localisation/text_source.h"
#include "game/objects/basic_object_game.h"
#include "game/play/player_taps.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_message.h"
#include "game/screens/screen_result_popups.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/rendering.h"
#include "tests/driver/scenario.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

// Where a widget is drawn, in window pixels.
Rect RectOf(scenario::Driver& d, const std::string& path) {
    // A path that finds no widget gives an empty Rect, so callers assert a width above zero before
    // they trust a probe point. The cast holds only for objects whose transform is a
    // RectTransform, as widgets on a canvas have.
    GameObject* go = d.Widget(path);
    return go ? static_cast<RectTransform*>(&go->transform())->GetWorldRect() : Rect();
}

struct Shape {
    int width, height;
};

// Serves both as the suffix of a parameterised test and as part of a picture's file name, so it
// may hold only letters, digits and underscores: {1280, 720} gives "1280x720".
std::string Name(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// With QUEN_SHOTS_DIR set, a picture is also written there for a person to look at.
void Keep(const PixelImage& img, const std::string& name) {
    const char* dir = std::getenv("QUEN_SHOTS_DIR");
    // Unset and empty both mean that no pictures are wanted, and an ordinary run writes nothing.
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    Png::Write(std::string(dir) + "/" + name + ".png", img);
}

// Pictures laid side by side at half size, one row each, for looking at many at once.
PixelImage Sheet(const std::vector<std::vector<PixelImage>>& rows) {
    // The first pass only measures: the sheet is as wide as its widest row and as tall as the
    // tallest picture of each row added up. Pictures of 1280x720, 720x1280 and 1024x768 make a row
    // of 640 + 360 + 512 = 1512 by 640, and two such rows a sheet of 1512x1280.
    int width = 0, height = 0;
    for (const auto& row : rows) {
        int w = 0, h = 0;
        for (const PixelImage& img : row) {
            w += img.width / 2;
            h = std::max(h, img.height / 2);
        }
        width = std::max(width, w);
        height += h;
    }
    PixelImage sheet;
    sheet.width = width;
    sheet.height = height;
    // Three bytes a pixel, all set to a dark grey that stays visible wherever a picture is shorter
    // than its row or a row narrower than the sheet.
    sheet.pixels.assign(static_cast<size_t>(width) * height * 3, 40);
    int top = 0;
    for (const auto& row : rows) {
        int left = 0, rowHeight = 0;
        for (const PixelImage& img : row) {
            // Halving takes every second pixel of every second line, without averaging. The halved
            // bounds round down, so for an odd size 2 * x and 2 * y still stay inside the source.
            // The indices are widened to size_t before the multiplication.
            for (int y = 0; y < img.height / 2; ++y)
                for (int x = 0; x < img.width / 2; ++x)
                    for (int c = 0; c < 3; ++c)
                        sheet.pixels[(static_cast<size_t>(top + y) * width + left + x) * 3 + c] =
                            img.pixels[(static_cast<size_t>(2 * y) * img.width + 2 * x) * 3 + c];
            left += img.width / 2;
            rowHeight = std::max(rowHeight, img.height / 2);
        }
        // Must advance by the same tallest half height that the first pass added up, or the last
        // row would run past the end of the pixels.
        top += rowHeight;
    }
    return sheet;
}

// Plays without drawing while it lives: software GL makes every drawn frame slow, and
// only the frames a test captures need to be drawn.
class NoDrawing {
public:
    // Remembers whichever backend is set at this moment, so it has to be made after the window is
    // opened for that window's drawing to come back.
    NoDrawing() : saved_(Rendering::backend()) { Rendering::SetBackend(nullptr); }
    ~NoDrawing() { Rendering::SetBackend(saved_); }
    // A copy would put the saved backend back a second time, at the end of its own life.
    NoDrawing(const NoDrawing&) = delete;
    NoDrawing& operator=(const NoDrawing&) = delete;

private:
    // Borrowed, not owned: it must outlive this object.
    RenderBackend* saved_;
};

// The first of the level's objects that a tap reaches on this window (the camera may
// leave some outside a narrow one).
std::string TappableObject() {
    // An empty name means no level is loaded or nothing in it can be tapped; callers assert on
    // that before tapping.
    auto* root = FindObjectOfType<game::Quenrith>();
    if (!root || !root->ControllerLevels() || !root->ControllerLevels()->CurrentLevel()) return {};
    for (auto& ref : root->ControllerLevels()->CurrentLevel()->basicObjectGames)
        if (game::BasicObjectGame* o = ref.get()) {
            Vector2 p;
            // Only whether a tap point exists matters here; the point itself is dropped, since the
            // driver is later given the object's name. The answer depends on the camera, so ask
            // after the level has reached the state in which the tap will be made.
            if (o->IsActivatedObject() && game::ObjectTapPoint(o->gameObject(), p))
                return o->gameObject().name();
        }
    return {};
}

// The driver must be given the size the window was opened with, because widget rectangles are used
// directly as pixel positions in the captured frame.
scenario::Options OptionsFor(const Shape& shape, const std::string& lang = "en") {
    scenario::Options o;
    o.width = shape.width;
    o.height = shape.height;
    o.lang = lang;
    return o;
}

class TopBarScreenshot : public ::testing::TestWithParam<Shape> {};

}  // namespace

TEST_P(TopBarScreenshot, TheBarsButtonsAndEnergyAreDrawnWhereTheyAreLaidOut) {
    const Shape shape = GetParam();
    std::string error;
    auto window = OpenOffscreen(shape.width, shape.height, error);
    // A machine without offscreen rendering skips the test instead of failing it.
    if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
    scenario::Driver d(OptionsFor(shape));
    {
        // Lives only for this block, so drawing is back on before the capture below. A failed
        // ASSERT returns from the test, and the destructor still restores the backend.
        NoDrawing fast;
        ASSERT_TRUE(d.OpenLevel(2));
        ASSERT_TRUE(d.StartLevel());
        d.Yield(2);
    }
    PixelImage img;
    ASSERT_TRUE(window->CaptureFrame(img));

    // The round buttons in their colours, beside their white icons.
    struct Probe {
        const char* widget;
        Color colour;
        // The gear-side probe uses 0.12: on a button 100 pixels high it looks 12 pixels above the
        // centre. Zero looks at the centre itself.
        float iconY;  // where the icon has ink, as a share of the button's height above its centre
    } probes[] = {
        {"ScreenTopBar/openSettingButton", Color(0x3b / 255.0f, 0x78 / 255.0f, 0xd8 / 255.0f, 1), 0.12f},
        {"ScreenTopBar/skipLevelButton", Color(0xf2 / 255.0f, 0xa9 / 255.0f, 0x3b / 255.0f, 1), 0}};
    for (const Probe& p : probes) {
        Rect r = RectOf(d, p.widget);
        ASSERT_GT(r.width, 0) << p.widget;
        // The edge lies at 0.5 of the width from the centre, so 0.38 lands on the button's own
        // colour between icon and rim: for a width of 100, 38 pixels out and 12 short of the edge.
        Vector2 beside{r.center().x + r.width * 0.38f, r.center().y};
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, beside), p.colour, &why)) << p.widget << ": " << why;
        Color icon = PatchAt(img, {r.center().x, r.center().y + r.height * p.iconY});
        // The three channels add up to 3 for pure white, so 2.4 asks for an average of 0.8 and
        // leaves room for blended edges.
        EXPECT_GT(icon.r + icon.g + icon.b, 2.4f) << p.widget << " has a white icon at its centre";
    }
    // The energy panel is dark with its text in it.
    Rect energy = RectOf(d, "ScreenTopBar/EnergyPanel");
    // Close under the top edge, where the panel's own colour shows and not the text within it.
    Color panel = PatchAt(img, {energy.xMin() + energy.width * 0.3f, energy.yMax() - 6});
    EXPECT_LT(panel.r + panel.g + panel.b, 0.4f);
}

// A wide, a tall and a 4:3 window; the generator names each case by its size.
INSTANTIATE_TEST_SUITE_P(Shapes, TopBarScreenshot,
                         ::testing::Values(Shape{1280, 720}, Shape{720, 1280}, Shape{1024, 768}),
                         [](const auto& info) { return Name(info.param); });

namespace {
// A type of its own, since shapes are instantiated per fixture and this one runs on fewer of them.
class StatePopupScreenshot : public ::testing::TestWithParam<Shape> {};
}  // namespace

// A level in tactical mode (level 3: its dog is in sight on every window) with an
// object's state popup open: the popup's panel in its
// ink beside the object, the first state's red button and the second state's green one.
TEST_P(StatePopupScreenshot, TacticalModeWithTheStatePopupOpenShowsThePopupBesideTheObject) {
    const Shape shape = GetParam();
    std::string error;
    auto window = OpenOffscreen(shape.width, shape.height, error);
    if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
    scenario::Driver d(OptionsFor(shape));
    std::string object;
    {
        NoDrawing fast;
        ASSERT_TRUE(d.OpenLevel(3));
        ASSERT_TRUE(d.StartLevel());
        d.YieldSeconds(0.5);
        ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
        d.YieldSeconds(0.3);
        // Chosen after pausing and for this window, as the object in reach can differ from shape
        // to shape.
        object = TappableObject();
        ASSERT_FALSE(object.empty()) << "no object of the level can be tapped on this window";
        ASSERT_TRUE(d.TapObject(object));
        ASSERT_TRUE(d.IsShown("ScreenChangeStateObject"));
        d.Yield(2);
    }
    PixelImage img;
    ASSERT_TRUE(window->CaptureFrame(img));
    Keep(img, "state_popup_" + Name(shape));

    Rect panel = RectOf(d, "ScreenChangeStateObject/Panel");
    ASSERT_GT(panel.width, 0);
    // The popup is placed relative to the object, so on a narrow window it has to be kept from
    // running off either side.
    EXPECT_GE(panel.xMin(), 0);
    EXPECT_LE(panel.xMax(), shape.width);
    // Beside the object, not over it.
    EXPECT_FALSE(panel.Contains(Projected(d.Object(object)->transform().position())))
        << "the popup covers the object it is about";
    // Just inside the left edge, 3% of the width in, to miss the buttons and texts.
    Color ink = PatchAt(img, {panel.xMin() + panel.width * 0.03f, panel.center().y});
    EXPECT_LT(ink.r + ink.g + ink.b, 0.75f) << "the panel's ink (nearly opaque over the street)";
    EXPECT_GT(ink.b, ink.r) << "the ink is blue-black";
    struct Probe {
        const char* widget;
        Color colour;
    } probes[] = {
        {"ScreenChangeStateObject/stateButton0", Color(0xd9 / 255.0f, 0x53 / 255.0f, 0x4f / 255.0f, 1)},
        {"ScreenChangeStateObject/stateButton1", Color(0x2f / 255.0f, 0x9e / 255.0f, 0x5b / 255.0f, 1)}};
    for (const Probe& p : probes) {
        Rect r = RectOf(d, p.widget);
        std::string why;
        // Near the right end of the button, 6% of its width in, to read its fill and not its
        // label.
        EXPECT_TRUE(LooksLike(PatchAt(img, {r.xMax() - r.width * 0.06f, r.center().y}), p.colour, &why))
            << p.widget << ": " << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, StatePopupScreenshot, ::testing::Values(Shape{1280, 720}, Shape{720, 1280}),
                         [](const auto& info) { return Name(info.param); });

// Every screen of a level on every window shape in both languages, written to
// QUEN_SHOTS_DIR for a person to look at.
TEST(ScreenGallery, EveryScreenOnEveryShapeInBothLanguages) {
    const char* dir = std::getenv("QUEN_SHOTS_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "set QUEN_SHOTS_DIR to a folder to write the pictures of every screen";
    // Each moment on every shape: a row per language.
    std::map<std::string, std::vector<std::vector<PixelImage>>> sheets;
    // Read by the shot lambda through its reference capture, so it must be set for the language
    // before the first shot.
    int row = -1;
    for (const Shape shape : {Shape{1280, 720}, Shape{720, 1280}, Shape{1024, 768}})
        for (const char* lang : {"en", "ru"}) {
            SCOPED_TRACE(Name(shape) + " " + lang);
            row = std::string(lang) == "en" ? 0 : 1;
            std::string error;
            auto window = OpenOffscreen(shape.width, shape.height, error);
            ASSERT_TRUE(window) << error;
            scenario::Driver d(OptionsFor(shape, lang));
            ASSERT_TRUE(d.OpenLevel(3));
            // Held by pointer so that each shot can end it and start a new one. Declared after the
            // window, it is destroyed first, and the backend is restored while the window still
            // exists.
            auto fast = std::make_unique<NoDrawing>();
            // Lets the screen settle undrawn, turns drawing on for one capture, files the picture
            // under its moment and turns drawing off again.
            auto shot = [&](const std::string& what) {
                d.Yield(2);
                fast.reset();
                PixelImage img;
                ASSERT_TRUE(window->CaptureFrame(img));
                Keep(img, what + "_" + Name(shape) + "_" + lang);
                auto& rows = sheets[what];
                // Makes the two language rows on the first visit and changes nothing later. After
                // all shapes each row holds three pictures, English above Russian.
                rows.resize(2);
                rows[static_cast<size_t>(row)].push_back(img);
                fast = std::make_unique<NoDrawing>();
            };
            d.YieldSeconds(1);
            shot("01_intro");
            d.YieldSeconds(1.8);
            shot("02_title");
            // Waits on the condition with a limit instead of a fixed time, as the briefing comes
            // up by itself.
            ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 5, "the briefing"));
            d.YieldSeconds(0.3);
            shot("03_briefing");
            ASSERT_TRUE(d.Click("ScreenBriefing/nextButton"));
            d.YieldSeconds(1);
            shot("04_playing");
            ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
            d.YieldSeconds(0.3);
            shot("05_tactical");
            std::string object = TappableObject();
            ASSERT_FALSE(object.empty());
            ASSERT_TRUE(d.TapObject(object));
            shot("06_state_popup");
            // Adding the difference brings the energy to 2 whatever it was: from 10 it adds -8.
            // That is too little for the state change clicked next, which brings up the low-energy
            // popup.
            game::DataManager::Instance()->AddEnergy(2 - game::DataManager::Instance()->Energy());
            ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
            d.YieldSeconds(0.3);
            shot("07_low_energy");
            ASSERT_TRUE(d.Click("ScreenPopupLowEnergy/closeButton"));
            // With the object left unchanged, resuming lets the level run on to its failure.
            ASSERT_TRUE(d.Click("ScreenBottomBar/resumeButton"));
            ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPopupFail"); }, 10, "the fail popup"));
            d.YieldSeconds(0.3);
            shot("08_fail");
            ASSERT_TRUE(d.Click("ScreenPopupFail/resetTimeButton"));
            // Resetting time leads back to tactical mode only after a while, and the next screens
            // are to be shown over that settled state.
            ASSERT_TRUE(d.YieldUntil(
                [&] {
                    return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode() ==
                           game::GameModeEnum::TacticalMode;
                },
                20, "tactical mode"));
            auto* skip = game::GUIController::Instance()->FoundScreen<game::ScreenSkipLevel>();
            ASSERT_NE(skip, nullptr);
            // Shown directly instead of being reached by play; Init fills the screen in before it
            // is shown.
            skip->Init(game::TypeFailEnum::PeopleDamage, "object_girl");
            game::GUIController::Instance()->ShowScreen(skip);
            d.YieldSeconds(0.3);
            shot("09_skip");
            // Hidden again so that it does not appear in the next picture.
            game::GUIController::Instance()->HideScreen<game::ScreenSkipLevel>();
            auto* message = game::GUIController::Instance()->FoundScreen<game::ScreenMessage>();
            ASSERT_NE(message, nullptr);
            auto* texts = game::DLocalizationManager::Instance();
            // Texts come from the localisation, so the picture follows the language of this run;
            // the button's callback has nothing to do.
            message->Init(texts->GetLocalText("level_03_name"), texts->GetLocalText("level_03_brief"),
                          texts->GetLocalText("Next"), [] {});
            game::GUIController::Instance()->ShowScreen(message);
            d.YieldSeconds(0.3);
            // Shares its number with the skip screen, but sheets are keyed by the whole name, so
            // the two stay apart.
            shot("09_message");
            game::GUIController::Instance()->HideScreen<game::ScreenMessage>();
            game::GameManager::Instance()->SkipLevel();
            d.YieldSeconds(0.3);
            shot("10_win");
        }
    // One sheet per moment, written once every shape and language has been played, for example
    // sheet_01_intro.png.
    for (const auto& [what, rows] : sheets)
        Keep(Sheet(rows), "sheet_" + what);
}
