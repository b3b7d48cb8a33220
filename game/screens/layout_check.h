// The layout check of --check-content: every screen file under screens/ is laid
// out on the three window shapes the game is played in (16:9 1920x1080, 9:16
// 608x1080, 4:3 1440x1080, all 1080 pixels high) in English and Russian, and
//  - every visible label's text fits its rectangle and the window,
//  - no two visible labels' texts overlap,
//  - every visible button is at least 48 pixels wide and high and inside the window.
// Widgets wholly outside the window (a panel slid away) or outside the mask that
// clips them (a page scrolled out of a paged view) count as not visible.
// Labels whose text comes from code at run time name the texts they may show
// with LayoutSamples, and are checked with each of them.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

// The canvas scaler every scene's user interface uses.
struct CanvasSettings {
    static constexpr float kReferenceWidth = 1920;
    static constexpr float kReferenceHeight = 1080;
    static constexpr float kMatchWidthOrHeight = 0.5f;
};

// Texts one label may show at run time: text keys (one "*" stands for any part of
// a key: "level_*_name" is every level's name) and literal texts.
struct LayoutSample {
    ENGINE_RECORD(LayoutSample);
    engine::Ref<engine::TextGraphic> label;
    std::vector<std::string> keys;
    std::vector<std::string> texts;
};

// On a screen's root: the samples of its labels. Does nothing in the game.
class LayoutSamples : public engine::Component {
    ENGINE_COMPONENT(LayoutSamples, engine::Component)
public:
    std::vector<LayoutSample> samples;
};

struct LayoutShape {
    const char* name;
    int width, height;
};
const std::vector<LayoutShape>& LayoutShapes();

// Checks every screen file of the content folder; the problems found name the
// file, the widget, the shape and the language. Runs in an engine of its own with a
// temporary data folder, so nothing of the player's is touched.
std::vector<engine::ContentProblem> CheckScreenLayouts();
// The same for one screen file.
std::vector<engine::ContentProblem> CheckScreenLayout(const std::string& screenFile);
// The same rules over a screen as it is shown now (with what code has filled in), on
// the window as it is; `shape` and `language` only name the case in the problems.
std::vector<engine::ContentProblem> CheckShownLayout(engine::GameObject& screenRoot, const std::string& shape,
                                                     const std::string& language);

}  // namespace game
