// What the local services themselves put on screen, drawn for the game: the
// store's confirmation of a purchase (buy or cancel), and the ad network's
// full-screen panel (a countdown, a close button once it has run out, a skip
// button) and its banner strip. Each follows its service's state; the presses go
// back to the service.
#pragma once

#include <string>

#include "game/screens/gui_screen.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

// A screen of every scene that sells: shown while the store waits for an answer.
class ScreenPurchaseConfirmation : public GUIScreen {
    ENGINE_COMPONENT(ScreenPurchaseConfirmation, GUIScreen)
public:
    engine::Ref<engine::TextMeshProUGUI> titleText;
    engine::Ref<engine::TextMeshProUGUI> priceText;
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Button> cancelButton;
    std::string buttonClickAudioClip;

    // Shows or hides the screen as the store's confirmation stands.
    void Refresh();
    bool OnBack() override;
    void OnDestroy() override;

protected:
    void OnLoaded() override;
    void OnPress(const std::string& widget) override;

private:
    int handler = 0;
    bool subscribed = false;
};

// The ad network's panel, in the ad controller's own canvas ("AdCanvas"), so it
// covers every scene and the banner too.
class AdNetworkPanel : public engine::Component {
    ENGINE_COMPONENT(AdNetworkPanel, engine::Component)
public:
    engine::Ref<engine::RectTransform> panel;
    engine::Ref<engine::TextMeshProUGUI> countdownText;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> skipButton;
    // Text keys: "{0}" seconds until a video's reward, and until an interstitial can be closed.
    std::string keyRewardIn = "ad_reward_in";
    std::string keyCloseIn = "ad_close_in";
    std::string keyRewarded = "ad_rewarded";

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();
    int handler = 0;
    bool subscribed = false;
    bool open = false;
};

// The banner strip at the bottom of the window while the network shows one.
class AdNetworkBanner : public engine::Component {
    ENGINE_COMPONENT(AdNetworkBanner, engine::Component)
public:
    engine::Ref<engine::RectTransform> strip;

    void LateUpdate() override;

private:
    int seenVersion = -1;
    float seenScale = -1;
};

}  // namespace game
