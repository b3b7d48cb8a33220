#include "game/screens/screen_rate_us.h"

#include "game/screens/gui_controller.h"
#include "platform/device.h"
#include "platform/storage.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenRateUs) {
    t.Field("starButtons", &ScreenRateUs::starButtons);
    t.Field("rateButton", &ScreenRateUs::rateButton);
    t.Field("laterButton", &ScreenRateUs::laterButton);
    t.Field("starOnColor", &ScreenRateUs::starOnColor);
    t.Field("starOffColor", &ScreenRateUs::starOffColor);
    t.Field("storeUrl", &ScreenRateUs::storeUrl);
    t.Field("buttonClickAudioClip", &ScreenRateUs::buttonClickAudioClip);
    t.Check([](const ScreenRateUs& s, CheckContext& ctx) {
        if (s.starButtons.size() != 5)
            ctx.Problem("starButtons", "needs five stars, has " + std::to_string(s.starButtons.size()));
        if (!s.storeUrl.empty() && !Device::IsOpenableUrl(s.storeUrl))
            ctx.Problem("storeUrl", "\"" + s.storeUrl + "\" is not an http or https address");
    });
}

bool ScreenRateUs::HasRated() {
    return PlayerPrefs::GetInt(kRatedKey, 0) == 1;
}

void ScreenRateUs::OnLoaded() {
    // The game's own requests: shown until the player has rated.
    Ref<ScreenRateUs> self(this);
    requestHandle = Device::rateUsRequested().Add([self] {
        ScreenRateUs* s = self.get();
        if (!s || HasRated()) return;
        if (GUIController* gui = GUIController::TryInstance()) gui->ShowScreen(s);
    });
}

void ScreenRateUs::OnDestroy() {
    if (requestHandle) Device::rateUsRequested().Remove(requestHandle);
    requestHandle = 0;
    GUIScreen::OnDestroy();
}

void ScreenRateUs::OnShow() {
    Choose(PlayerPrefs::GetInt(kStarsKey, 0));
}

void ScreenRateUs::Choose(int count) {
    stars = count < 0 ? 0 : (count > 5 ? 5 : count);
    for (size_t i = 0; i < starButtons.size(); ++i)
        if (Button* b = starButtons[i].get())
            if (Image* img = b->GetComponent<Image>())
                img->color = static_cast<int>(i) < stars ? starOnColor : starOffColor;
    if (Button* b = rateButton.get()) b->interactable = stars > 0;
}

void ScreenRateUs::OnPress(const std::string& widget) {
    for (size_t i = 0; i < starButtons.size(); ++i)
        if (Button* b = starButtons[i].get(); b && widget == b->gameObject().name()) {
            PlayClip(buttonClickAudioClip);
            Choose(static_cast<int>(i) + 1);
            PlayerPrefs::SetInt(kStarsKey, stars);
            PlayerPrefs::Save();
            return;
        }
    if (widget == "rateButton" && stars > 0) {
        PlayClip(buttonClickAudioClip);
        PlayerPrefs::SetInt(kRatedKey, 1);
        PlayerPrefs::Save();
        Device::OpenURL(storeUrl);
        return Close();
    }
    if (widget == "laterButton") {
        PlayClip(buttonClickAudioClip);
        return Close();
    }
}

bool ScreenRateUs::OnBack() {
    PlayClip(buttonClickAudioClip);
    Close();
    return true;
}

void ScreenRateUs::Close() {
    GUIController::Instance()->HideScreen<ScreenRateUs>();
}

}  // namespace game
