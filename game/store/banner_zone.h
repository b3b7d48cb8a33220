// Keeping screens clear of the advertising banner. `UpdateBannerZone` holds the
// banner's height in canvas units and announces every change; each `Bannerzone`
// on a layout element follows it: a container's minimum height becomes the
// banner height plus 15 percent, or a rectangle becomes that much shorter than
// its anchored area. Height 0 (no banner, or advertising removed) gives the
// room back.
#pragma once

#include "game/core/singleton.h"
#include "platform/ui.h"

namespace game {

class UpdateBannerZone : public Singleton<UpdateBannerZone> {
    ENGINE_COMPONENT(UpdateBannerZone, Singleton<UpdateBannerZone>)
public:
    // Raised with the banner height in canvas units.
    engine::Event<float> OnSetAdBannerHeight;

    float AdBannerHeight() const { return mAdBannerHeight; }
    // Takes screen pixels: converts them to the main canvas's units (when a screen
    // manager exists), stores and announces them.
    void SetAdBannerHeight(float pixels);
    // Stores a safe-area size and announces the banner height again.
    void AddSafeAreaZone(float size);
    float SizeSafeArea() const { return sizeSafeArea; }

    void Awake() override;

private:
    float mAdBannerHeight = 0;
    float sizeSafeArea = 0;
};

class Bannerzone : public engine::Component {
    ENGINE_COMPONENT(Bannerzone, engine::Component)
public:
    // An element whose minimum height is set to the zone; without one, the rectangle
    // of this object shrinks.
    engine::Ref<engine::LayoutElement> bannerContainer;
    // Extra margin in percent of the banner height (15 on every update).
    float PercentSize = 15;

    // Applies a banner height in canvas units.
    void Apply(float height);

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    int handler = 0;
    bool subscribed = false;
};

}  // namespace game
