// The game screen: the level's title, played as an opening animation once the
// level has loaded (its end shows the briefing), and the tutorial tips that
// belong to the playing field.
#pragma once

#include <string>

#include "game/profile/listeners.h"
#include "game/screens/gui_screen.h"
#include "platform/animation.h"

namespace game {

class ScreenGame : public GUIScreen, public ILanguageListener {
    ENGINE_COMPONENT(ScreenGame, GUIScreen)
public:
    // Stores the title's key and writes it in the current language.
    void Init(const std::string& titleKey);
    // Fires the title animator's trigger "Startlevel".
    void StartAnimation();
    // The title animation has ended: its object goes and the screen hides.
    void HidePanel();
    void OnLanguageChange(TypeLanguageEnum newLanguage) override;
    void ShowTips() override;

    engine::Animator* TitleAnimator() const { return titleAnimator.get(); }
    const std::string& KeyTitle() const { return keyTitle; }

    // ---- Layout. ----
    engine::Ref<engine::Animator> titleAnimator;
    engine::Ref<engine::TextMeshProUGUI> titleText;

    void Start() override;
    void OnDestroy() override;

private:
    void WriteTitle();
    std::string keyTitle;
    bool listening = false;
};

}  // namespace game
