// The loader: as the loading scene's real loader it loads the game scene (or the
// menu when no level is being started) asynchronously and hands the start over
// to GameManager; as the game scene's intro overlay it runs a 2.5-second bar and
// then starts the level title animation.
#pragma once

#include <memory>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

class LoadingScene : public engine::Component {
    ENGINE_COMPONENT(LoadingScene, engine::Component)
public:
    static constexpr const char* MENU_SCENE_NAME = "menu";
    static constexpr const char* GAME_SCENE_NAME = "game";

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    bool isFakeLoading = false;
    engine::Ref<engine::GameObject> panelBack;
    engine::Ref<engine::TextGraphic> loadingPercentsText;
    engine::Ref<engine::TextGraphic> loadingText;
    std::string keyLoading = "Loading";
    engine::Ref<engine::Slider> progressSlider;

private:
    engine::Routine RealLoad();
    engine::Routine IntroOverlay();
    void SetBar(float v);
    void OnBarChanged(float v);
    std::shared_ptr<engine::AsyncOperation> asyncLoad;
    // The same load, followed by the bar until its scene arrives.
    std::shared_ptr<engine::AsyncOperation> followedLoad_;
    int sliderListener = 0;
};

}  // namespace game
