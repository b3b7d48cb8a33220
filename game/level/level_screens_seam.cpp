#include "game/level/level_screens_seam.h"

#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

LevelScreenHandlers& LevelScreens() {
    static LevelScreenHandlers h;
    return h;
}

void ShowBriefingScreen(const BriefingRequest& request) {
    if (LevelScreens().showBriefing) return LevelScreens().showBriefing(request);
    engine::Debug::Log("screen: ScreenBriefing " + request.keyNameLevel);
}

void ShowFailScreen(TypeFailEnum typeFail, const std::string& keyNameObject) {
    if (LevelScreens().showFail) return LevelScreens().showFail(typeFail, keyNameObject);
    engine::Debug::Log("screen: ScreenPopupFail " + engine::ToString(typeFail) + " " + keyNameObject);
}

void ShowSkipScreen(TypeFailEnum typeFail, const std::string& keyNameObject) {
    if (LevelScreens().showSkip) return LevelScreens().showSkip(typeFail, keyNameObject);
    engine::Debug::Log("screen: ScreenSkipLevel " + engine::ToString(typeFail) + " " + keyNameObject);
}

void EnableBottomBarButtons() {
    if (LevelScreens().enableBarButtons) return LevelScreens().enableBarButtons();
    engine::Debug::Log("screen: ScreenBottomBar buttons usable");
}

QuietLevelScreens::QuietLevelScreens() : saved_(LevelScreens()) {
    LevelScreens() = LevelScreenHandlers{};
    LevelScreens().showBriefing = [](const BriefingRequest&) {};
    LevelScreens().showFail = [](TypeFailEnum, const std::string&) {};
    LevelScreens().showSkip = [](TypeFailEnum, const std::string&) {};
    LevelScreens().enableBarButtons = [] {};
}

QuietLevelScreens::~QuietLevelScreens() {
    LevelScreens() = saved_;
}

}  // namespace game
