// The overlays that are not screens of the screen manager (the ad controller's
// canvas, the toast) pass the same layout check as the screens, on every window
// shape and in both languages. (The shop's item cards are checked at their real
// size inside the low-energy popup and the special offer.)
#include <gtest/gtest.h>

#include "game/screens/layout_check.h"
#include "platform/content.h"

TEST(StoreLayouts, TemplatesAndOverlaysFitOnEveryWindowShape) {
    const char* files[] = {"prefabs/store/ad_canvas.json", "prefabs/ui/toast.json"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        engine::Content::ClearCache();
        for (const engine::ContentProblem& p : game::CheckScreenLayout(file))
            ADD_FAILURE() << p.ToString();
    }
}
