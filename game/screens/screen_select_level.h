// The level selection: every level of the catalogue on pages of three buttons
// in a paged scroll view. A button shows the level's name, picture and
// difficulty, and whether it is finished, the current one (the most recently
// opened) or locked; a tap on an open level starts it, and the first locked
// level after an open one can be opened at once for a rewarded video. The
// screen exists in the menu scene and in the game scene; while it is shown the
// game state is Menu, and closing it puts back the state it found.
//
// The pages are built at the first showing in a scene. Every showing also
// brings the buttons' looks up to date (a level opened since the last showing
// is shown open and can be started) and glides to the current level's page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/level/controller_levels.h"
#include "game/profile/data_manager.h"
#include "game/profile/listeners.h"
#include "game/screens/gui_screen.h"
#include "game/screens/level_picture_view.h"
#include "platform/content.h"
#include "platform/ui.h"

namespace game {

class ScreenSelectLevel;

// One level's button.
class ButtonSelectLevel : public engine::Component, public ILanguageListener {
    ENGINE_COMPONENT(ButtonSelectLevel, engine::Component)
public:
    // Stores the level, writes its name, shows its picture, computes the look and
    // binds the select button to starting the level. `iconLevel` is the level whose
    // picture is shown.
    void Init(const std::string& keyNameLevel, const LevelInfo& iconLevel, int idLevel,
              TypeComplexityLevel typeComplexity);
    // The look from the profile: finished, current or locked, and the badge.
    void UpdateInfo();
    void OnLanguageChange(TypeLanguageEnum newLanguage) override;

    int IdLevel() const { return idLevel; }

    // ---- Layout. ----
    engine::Ref<engine::Image> backButton;
    engine::Ref<engine::Image> imageLevel;
    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::TextMeshProUGUI> nameText;
    engine::Color finishedColor{0.23f, 0.47f, 0.85f, 1};
    engine::Color currentColor{0.18f, 0.62f, 0.36f, 1};
    engine::Color blockColor{0.3f, 0.33f, 0.38f, 1};
    engine::Ref<engine::GameObject> closeTransform;
    engine::Ref<engine::GameObject> skipTransform;
    engine::Ref<engine::Button> skipButton;
    engine::Ref<engine::Image> complexityBackGround;
    engine::Ref<engine::GameObject> complexityOpen;
    engine::Ref<engine::GameObject> complexityClose;
    // The difficulty's word on the badge (optional).
    engine::Ref<engine::TextMeshProUGUI> complexityText;
    engine::Color easyColor{0.18f, 0.62f, 0.36f, 1};
    engine::Color middleColor{0.95f, 0.66f, 0.23f, 1};
    engine::Color hardColor{0.85f, 0.33f, 0.31f, 1};
    std::string keyName;
    TypeComplexityLevel typeComplexityLevel = TypeComplexityLevel::Easy;
    std::string buttonClickAudioClip;

    void Start() override;
    void OnDestroy() override;

private:
    void StartLevel();
    void WatchToOpen();
    void WriteTexts();
    ScreenSelectLevel* Screen() const;

    int idLevel = 0;
    int selectHandle = 0, skipHandle = 0;
    LanguageSubscription language;
};

// One page of the selection.
class PanelButtonsSelectLevel : public engine::Component {
    ENGINE_COMPONENT(PanelButtonsSelectLevel, engine::Component)
public:
    // Makes one button per level, in order, each in the next of `slots` (or under the
    // page when it has too few), and initialises it.
    void Init(const std::vector<LevelInfo>& levels);
    bool ContainIdLevel(int idLastLevel) const;
    void UpdateInfoLvl();

    std::shared_ptr<const engine::Prefab> buttonSelectLevelPrefb;
    std::vector<engine::Ref<ButtonSelectLevel>> buttonSelectList;
    // Where the buttons stand on the page, in order.
    std::vector<engine::Ref<engine::RectTransform>> slots;
};

class ScreenSelectLevel : public GUIScreen {
    ENGINE_COMPONENT(ScreenSelectLevel, GUIScreen)
public:
    static constexpr int kLevelsPerPage = 3;

    // Every button of every page takes its look from the profile again.
    void UpdateInfoLevels();
    // The catalogue in order; empty until the screen is first shown.
    const std::vector<LevelInfo>& Levels() const { return levels; }
    const std::vector<engine::Ref<PanelButtonsSelectLevel>>& Pages() const { return panelsList; }
    // The button of a level, or null.
    ButtonSelectLevel* ButtonOf(int idLevel) const;

    // ---- Layout. ----
    std::vector<engine::Ref<PanelButtonsSelectLevel>> panelsList;
    std::shared_ptr<const engine::Prefab> panelLevelPrefab;
    engine::Ref<engine::RectTransform> panelTransform;
    engine::Ref<engine::ScrollSnapRect> scrollSnap;
    engine::Ref<engine::Button> closeButton;
    std::string buttonClickAudioClip;

    void Start() override;
    bool OnBack() override;

protected:
    void OnPress(const std::string& widget) override;
    void OnShow() override;
    void OnHide() override;

private:
    void BuildPages();
    void Close();

    StateGameEnum lastStartGameEnum = StateGameEnum::MainMenu;
    std::vector<LevelInfo> levels;
    bool built = false;
};

}  // namespace game
