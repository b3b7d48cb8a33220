// The tutorial's tips drawn for real (offscreen): the first tutorial played
// through its tips, and three of its steps captured on a wide and a tall
// window in both languages. Each passes the layout check; the hole of its mask
// stands exactly over its target, framed, while the street around it is
// dimmed. With QUEN_SHOTS_DIR set, every tip of both tutorials on the three
// window shapes is written there for a person to look at.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "game/level/quenrith.h"
#include "game/play/tip_taps.h"
#include "game/screens/layout_check.h"
#include "game/tips/situational_tip.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/rendering.h"
#include "tests/driver/scenario.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;
using game::SituationalTipsController;

namespace {

struct Case {
    int width, height;
    const char* lang;
};

std::string Name(const Case& c) {
    return fmt::format("{}x{}_{}", c.width, c.height, c.lang);
}

// Plays without drawing while it lives (software GL makes every drawn frame slow).
class NoDrawing {
public:
    NoDrawing() : saved_(Rendering::backend()) { Rendering::SetBackend(nullptr); }
    ~NoDrawing() { Rendering::SetBackend(saved_); }
    NoDrawing(const NoDrawing&) = delete;
    NoDrawing& operator=(const NoDrawing&) = delete;
    // The backend that draws, for the frames that are captured.
    RenderBackend* saved() const { return saved_; }

private:
    RenderBackend* saved_;
};

// Plays tutorial `level` through its tips; `atTip` is called at every tip once it may be
// dismissed (drawing is off outside it). Fails when the win popup does not come.
::testing::AssertionResult PlayTutorial(scenario::Driver& d, int level,
                                        const std::function<void(int)>& atTip) {
    NoDrawing fast;
    if (auto r = d.OpenLevel(level); !r) return r;
    if (auto r = d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"); !r) return r;
    if (auto r = d.Click("ScreenBriefing/nextButton"); !r) return r;
    SituationalTipsController& tips = *SituationalTipsController::Instance();
    for (int guard = 0; guard < 40; ++guard) {
        auto ready = d.YieldUntil(
            [&] {
                return d.IsShown("ScreenPopupWin") ||
                       (game::TipOnScreen() && tips.IsCanHide() && !tips.IsDismissing());
            },
            40, "the next tip");
        if (!ready) return ready;
        if (d.IsShown("ScreenPopupWin")) return ::testing::AssertionSuccess();
        const int id = game::TipOnScreen()->IdSituationalTip;
        d.YieldSeconds(0.3);  // its panel has grown in and its mask faded in
        {
            RenderBackend* backend = fast.saved();
            Rendering::SetBackend(backend);
            atTip(id);
            Rendering::SetBackend(nullptr);
        }
        Vector2 p;
        std::string why;
        if (!game::TipTapPoint(p, &why)) return ::testing::AssertionFailure() << "tip " << id << ": " << why;
        d.TapAt(p);
        if (auto r = d.YieldUntil([&] { return !game::TipOnScreen(); }, 1, "the tip to go"); !r) return r;
    }
    return ::testing::AssertionFailure() << "no win popup after 40 tips";
}

void Keep(const PixelImage& img, const std::string& name) {
    const char* dir = std::getenv("QUEN_SHOTS_DIR");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    Png::Write(std::string(dir) + "/" + name + ".png", img);
}

float Brightness(Color c) {
    return (c.r + c.g + c.b) / 3;
}

class TipsScreenshot : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(TipsScreenshot, ThreeStepsPassTheLayoutCheckWithTheHoleOverItsTarget) {
    const Case c = GetParam();
    std::string error;
    auto window = OpenOffscreen(c.width, c.height, error);
    if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
    scenario::Options o;
    o.width = c.width;
    o.height = c.height;
    o.lang = c.lang;
    scenario::Driver d(o);
    // The rewind button, the manhole in the street and the popup's open button.
    const std::set<int> checked = {4, 6, 7};
    std::set<int> seen;
    ASSERT_TRUE(PlayTutorial(d, 0, [&](int id) {
        if (!checked.count(id) || seen.count(id)) return;
        seen.insert(id);
        SCOPED_TRACE("tip " + std::to_string(id));
        const game::AddSituationalTips& tip = *game::TipOnScreen();
        game::SituationalTip& view = *SituationalTipsController::Instance()->CurrentTip();
        for (const ContentProblem& p : game::CheckShownLayout(view.gameObject(), Name(c), c.lang))
            ADD_FAILURE() << p.ToString();
        PixelImage img;
        ASSERT_TRUE(window->CaptureFrame(img));
        Keep(img, fmt::format("tutorial_tip_{}_{}", id, Name(c)));
        RectTransform* target = tip.maskTargetRectTransform.get();
        ASSERT_TRUE(target);
        const Rect want = target->GetWorldRect();
        const Rect hole = view.Control().MaskRectTransform()->GetWorldRect();
        EXPECT_NEAR(hole.xMin(), want.xMin(), 0.5f);
        EXPECT_NEAR(hole.yMin(), want.yMin(), 0.5f);
        EXPECT_NEAR(hole.width, want.width, 0.5f);
        EXPECT_NEAR(hole.height, want.height, 0.5f);
        EXPECT_TRUE(hole.xMin() >= 0 && hole.xMax() <= c.width && hole.yMin() >= 0 && hole.yMax() <= c.height)
            << "the hole is inside the window";
        // The yellow frame just outside the hole, on its left and below it (the finger
        // points from the lower right, the bubble's arrow from above).
        const float gap = std::max(3.0f, std::min(c.width, c.height) / 1080.0f * 7);
        for (Vector2 at : {Vector2{hole.xMin() - gap, hole.center().y},
                           Vector2{hole.xMin() + hole.width * 0.2f, hole.yMin() - gap}}) {
            std::string why;
            EXPECT_TRUE(LooksLike(PatchAt(img, at), Color(1, 0.82f, 0.25f, 1), &why))
                << "no frame round the hole at " << at.x << ", " << at.y << ": " << why;
        }
        // Where nothing but the mask is: the window's corner, darker than the hole's inside.
        const Color corner = PatchAt(img, {4, c.height - 4.0f});
        EXPECT_LT(Brightness(corner), 0.25f) << "the dimmed layer";
    }));
    EXPECT_EQ(seen, checked);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TipsScreenshot,
                         ::testing::Values(Case{1280, 720, "en"}, Case{720, 1280, "en"},
                                           Case{1280, 720, "ru"}, Case{720, 1280, "ru"}),
                         [](const auto& info) { return Name(info.param); });

// Every tip of both tutorials on every window shape in both languages, written to
// QUEN_SHOTS_DIR for a person to look at.
TEST(TipsGallery, EveryTipOnEveryShapeInBothLanguages) {
    const char* dir = std::getenv("QUEN_SHOTS_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "set QUEN_SHOTS_DIR to a folder to write the pictures of every tip";
    for (Case c : {Case{1280, 720, "en"}, Case{720, 1280, "en"}, Case{1024, 768, "en"}, Case{1280, 720, "ru"},
                   Case{720, 1280, "ru"}, Case{1024, 768, "ru"}})
        for (int level : {0, 1}) {
            SCOPED_TRACE(Name(c) + " tutorial " + std::to_string(level + 1));
            std::string error;
            auto window = OpenOffscreen(c.width, c.height, error);
            if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
            scenario::Options o;
            o.width = c.width;
            o.height = c.height;
            o.lang = c.lang;
            scenario::Driver d(o);
            int n = 0;
            EXPECT_TRUE(PlayTutorial(d, level, [&](int id) {
                PixelImage img;
                ASSERT_TRUE(window->CaptureFrame(img));
                Keep(img, fmt::format("t{}_{:02}_tip{}_{}", level + 1, n++, id, Name(c)));
            }));
        }
}
