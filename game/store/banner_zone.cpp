/*
 * Turns a banner height given in screen pixels into canvas units and passes it on to the layout.
 * UpdateBannerZone stores the height and raises an event with it; a Bannerzone reads the stored
 * height when it is enabled and follows the event from Start until it is destroyed.
 */
#include "game/store/banner_zone.h"

#include "game/screens/gui_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(UpdateBannerZone) {}

ENGINE_REGISTER(Bannerzone) {
    t.Field("bannerContainer", &Bannerzone::bannerContainer);
    t.Field("PercentSize", &Bannerzone::PercentSize);
}

void UpdateBannerZone::Awake() {
    DontDestroyOnLoad(&gameObject());
}

void UpdateBannerZone::SetAdBannerHeight(float pixels) {
    float value = pixels;
    if (GUIController::IsAwake()) {
        RectTransform* rect = GUIController::Instance()->CanvasRectTransform.get();
        Canvas* canvas = rect ? rect->canvas() : nullptr;
        const float canvasPixels = canvas ? canvas->pixelRect().height : 0;
        // A 150-pixel banner on a canvas 1920 pixels and 1280 units high gives 150 / 1920 * 1280 =
        // 100 units. Without a screen manager, a canvas or a positive pixel height, the value
        // stays in pixels.
        if (rect && canvasPixels > 0) value = pixels / canvasPixels * rect->rect().height;
    }
    mAdBannerHeight = value;
    OnSetAdBannerHeight(mAdBannerHeight);
}

void UpdateBannerZone::AddSafeAreaZone(float size) {
    sizeSafeArea = size;
    OnSetAdBannerHeight(mAdBannerHeight);
}

void Bannerzone::OnEnable() {
    // The event only reports later announcements, so the height already stored has to be read
    // here.
    Apply(UpdateBannerZone::Instance()->AdBannerHeight());
}

void Bannerzone::Start() {
    Ref<Bannerzone> self(this);
    handler = UpdateBannerZone::Instance()->OnSetAdBannerHeight.Add([self](float h) {
        if (self) self->Apply(h);
    });
    subscribed = true;
}

void Bannerzone::OnDestroy() {
    // The object can be destroyed before Start has run, and then `handler` stands for no
    // subscription.
    if (subscribed && UpdateBannerZone::IsAwake() &&
        UpdateBannerZone::Instance()->OnSetAdBannerHeight.HasSubscribers())
        UpdateBannerZone::Instance()->OnSetAdBannerHeight.Remove(handler);
}

void Bannerzone::Apply(float h) {
    PercentSize = 15;
    // A height of 100 gives 100 + 100 * 15 / 100 = 115: the container's minimum height or, without
    // a container, a sizeDelta.y of -115 with x left alone.
    const float zone = h > 0 ? h + h * PercentSize / 100.0f : 0.0f;
    if (LayoutElement* container = bannerContainer.get()) {
        container->SetMinHeight(zone);
        return;
    }
    if (auto* rect = dynamic_cast<RectTransform*>(&transform())) {
        Vector2 size = rect->sizeDelta();
        rect->SetSizeDelta(Vector2{size.x, h > 0 ? -zone : -h});
    }
}

}  // namespace game
