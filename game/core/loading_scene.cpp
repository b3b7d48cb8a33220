/*
 * Drives one progress bar from two coroutines, of which Start picks one by isFakeLoading. RealLoad
 * starts the asynchronous scene load and hands the outcome to GameManager; IntroOverlay fills the
 * last 30% of the bar and then hides its own object. Update writes the same bar while a load is
 * held, so the coroutines are not its only writers. The percentage text is set from the slider's
 * change listener, which RealLoad attaches.
 */
#include "game/core/loading_scene.h"

#include <fmt/format.h>

#include "game/core/game_manager.h"
#include "game/localisation/text_source.h"
#include "game/screens/screen_requests.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(LoadingScene) {
    t.Field("isFakeLoading", &LoadingScene::isFakeLoading);
    t.Field("panelBack", &LoadingScene::panelBack);
    t.Field("loadingPercentsText", &LoadingScene::loadingPercentsText);
    t.Field("loadingText", &LoadingScene::loadingText);
    t.Field("keyLoading", &LoadingScene::keyLoading);
    t.Field("progressSlider", &LoadingScene::progressSlider);
}

void LoadingScene::Awake() {
    if (panelBack) panelBack->SetActive(true);
}

void LoadingScene::OnEnable() {
    if (loadingText) loadingText->text = DLocalizationManager::Instance()->GetLocalText(keyLoading);
}

void LoadingScene::Start() {
    if (isFakeLoading)
        StartCoroutine(IntroOverlay());
    else
        StartCoroutine(RealLoad());
}

void LoadingScene::Update() {
    // The part of the bar below the intro overlay's 0.7 belongs to the real load, which
    // goes on after asyncLoad is dropped, until the scene it loads replaces this one.
    AsyncOperation* load = asyncLoad ? asyncLoad.get() : followedLoad_.get();
    // A load at progress 0.5 puts the bar at 0.35.
    if (load && progressSlider) progressSlider->SetValue(0.7f * load->progress());
}

void LoadingScene::SetBar(float v) {
    if (progressSlider) progressSlider->SetValue(v);
}

void LoadingScene::OnBarChanged(float v) {
    // The number is not rounded to whole percents: 0.125 shows as 12.5%.
    if (loadingPercentsText) loadingPercentsText->text = fmt::format("{}%", v * 100.0f);
}

engine::Routine LoadingScene::RealLoad() {
    co_await NextFrame{};
    if (progressSlider) {
        // Dropping the stored listener first means a repeated run replaces the callback instead of
        // adding a second.
        progressSlider->onValueChanged.RemoveListener(sliderListener);
        sliderListener = progressSlider->onValueChanged.AddListener([this](float v) { OnBarChanged(v); });
    }
    SetBar(1.0f);
    // With no live GameManager the test stops before Instance is called, and the menu is loaded.
    bool toGame =
        GameManager::IsAwake() && GameManager::Instance()->CurrentStateGame() != StateGameEnum::MainMenu;
    std::string scene = toGame ? GAME_SCENE_NAME : MENU_SCENE_NAME;
    asyncLoad = SceneManager::LoadSceneAsync(scene);
    followedLoad_ = asyncLoad;
    co_await NextFrame{};
    SetBar(0.0f);
    asyncLoad.reset();
    // GameManager survives the load and waits for it to finish.
    if (GameManager::IsAwake()) {
        if (scene == MENU_SCENE_NAME)
            GameManager::Instance()->RestoreMenu();
        else
            GameManager::Instance()->ActivateSimpleGameOnScene();
    }
}

engine::Routine LoadingScene::IntroOverlay() {
    SetBar(0.7f);
    float t = 0;
    for (;;) {
        co_await EndOfFrame{};
        t += Time::deltaTime();
        // At t = 1.25 the bar stands at 0.85. The exit test follows the write, so the bar gets its
        // full value before the loop ends.
        SetBar(0.7f + 0.3f * t / 2.5f);
        if (t >= 2.5f) break;
    }
    screens::StartTitleAnimation();
    gameObject().SetActive(false);
    Debug::LogWarning("Start tutor");
}

}  // namespace game
