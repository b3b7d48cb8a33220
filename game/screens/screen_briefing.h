// The level briefing shown before a level starts: the level's name, picture,
// story and difficulty, and the start button. It does not hide itself when
// started: the start action does. Without a picture of its own, a level
// picture's image shows the level through its LevelPictureView.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/screens/action_popup.h"

namespace game {

class ScreenBriefing : public ActionPopup {
    ENGINE_COMPONENT(ScreenBriefing, ActionPopup)
public:
    ScreenBriefing();

    // Texts already localised; `iconLevel` is a sprite name (empty: the level's picture);
    // without an ok action the start button and its panel are hidden.
    void Init(const std::string& titleName, const std::string& message, const std::string& tittleButton,
              const std::string& iconLevel, TypeComplexityLevel typeComplexityLevel,
              std::function<void()> callButtonOkAction,
              std::function<void()> callButtonCloseAction = nullptr);
    // The back key presses the close button.
    bool OnBack() override;

    // ---- Layout. ----
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> nextButton;
    std::vector<engine::Ref<engine::Image>> iconLevelImages;
    engine::Ref<engine::GameObject> panelButton;
    std::vector<engine::Ref<engine::TextMeshProUGUI>> titleText;
    engine::Ref<engine::TextMeshProUGUI> buttonText;
    engine::Ref<engine::TextMeshProUGUI> descriptionText;
    engine::Ref<engine::Image> complexityBackGround;
    engine::Ref<engine::GameObject> complexityOpen;
    engine::Ref<engine::GameObject> complexityClose;
    // The difficulty's name, written into `keyComplexity`'s text ("Difficulty: {0}").
    engine::Ref<engine::TextMeshProUGUI> complexityText;
    std::string keyComplexity;
    engine::Color easyColor = engine::Color::white();
    engine::Color middleColor = engine::Color::white();
    engine::Color hardColor = engine::Color::white();

protected:
    void OnShow() override;
};

}  // namespace game
