// Taps on the ad controller's own canvas ("AdCanvas": the network's panel and
// banner, the fake panel of development builds), which lies over every scene
// outside the screen manager: found by its path below the canvas and tapped
// where the player would, through the real input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/screens/widget_lookup.h"
#include "game/store/admob_controller.h"
#include "platform/advertising.h"
#include "tests/driver/scenario.h"

namespace storetest {

// "Network/panel/closeButton", "Fake/FakePanel/Box/CloseButton", ...
inline engine::GameObject* AdWidget(const std::string& path) {
    game::AdmobController* ads = game::AdmobController::TryInstance();
    engine::Transform* t = ads ? ads->transform().Find("AdCanvas/" + path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

inline ::testing::AssertionResult ClickAd(scenario::Driver& d, const std::string& path) {
    engine::GameObject* go = AdWidget(path);
    if (!go) return ::testing::AssertionFailure() << "no AdCanvas/" << path;
    engine::Vector2 point;
    std::string why;
    if (!game::TapPointOf(*go, point, &why)) return ::testing::AssertionFailure() << "ClickAd " << why;
    d.TapAt(point);
    return ::testing::AssertionSuccess();
}

// Lets the network's panel count down and closes it with its close button.
inline ::testing::AssertionResult WatchAdToTheEnd(scenario::Driver& d) {
    auto closable = [] {
        const auto& p = engine::LocalAdNetwork::Get().panel();
        return p && p->canClose();
    };
    if (auto waited = d.YieldUntil(closable, 120, "the ad to run out"); !waited) return waited;
    d.Yield(1);
    return ClickAd(d, "Network/panel/closeButton");
}

}  // namespace storetest
