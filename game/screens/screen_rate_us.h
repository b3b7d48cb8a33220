// The rate-us dialog, a small screen of our own: five stars to choose a rating,
// then "rate in the store" (opens the store's page in the browser) or "not now".
// The rating and whether the player went to the store are kept in the stored
// preferences: the game's own requests (a won level now and then) show the
// dialog only until the player has rated; the settings' button always shows it.
#pragma once

#include <string>
#include <vector>

#include "game/screens/gui_screen.h"

namespace game {

class ScreenRateUs : public GUIScreen {
    ENGINE_COMPONENT(ScreenRateUs, GUIScreen)
public:
    static constexpr const char* kStarsKey = "RateUsStars";
    static constexpr const char* kRatedKey = "RateUsDone";

    // The stars chosen (0 for none yet).
    int Stars() const { return stars; }
    // Whether the player has rated the game in the store.
    static bool HasRated();

    // ---- Layout. ----
    std::vector<engine::Ref<engine::Button>> starButtons;
    engine::Ref<engine::Button> rateButton;
    engine::Ref<engine::Button> laterButton;
    engine::Color starOnColor{1.0f, 0.82f, 0.25f, 1};
    engine::Color starOffColor{0.29f, 0.32f, 0.38f, 1};
    // The game's page in the store.
    std::string storeUrl;
    std::string buttonClickAudioClip;

    bool OnBack() override;
    void OnDestroy() override;

protected:
    void OnLoaded() override;
    void OnShow() override;
    void OnPress(const std::string& widget) override;

private:
    void Choose(int count);
    void Close();
    int stars = 0;
    int requestHandle = 0;
};

}  // namespace game
