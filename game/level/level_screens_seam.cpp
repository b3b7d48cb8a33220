#include "game/level/level_screens_seam.h"

#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

LevelScreenHooks& LevelScreens() {
    static LevelScreenHooks h{
        Hook<void(const BriefingRequest&)>{[](const BriefingRequest& request) {
            engine::Debug::Log("screen: ScreenBriefing " + request.keyNameLevel);
        }},
        Hook<void(TypeFailEnum, const std::string&)>{[](TypeFailEnum typeFail, const std::string& key) {
            engine::Debug::Log("screen: ScreenPopupFail " + engine::ToString(typeFail) + " " + key);
        }},
        Hook<void(TypeFailEnum, const std::string&)>{[](TypeFailEnum typeFail, const std::string& key) {
            engine::Debug::Log("screen: ScreenSkipLevel " + engine::ToString(typeFail) + " " + key);
        }},
        Hook<void()>{[] { engine::Debug::Log("screen: ScreenBottomBar buttons usable"); }},
    };
    return h;
}

void ShowBriefingScreen(const BriefingRequest& request) {
    LevelScreens().showBriefing(request);
}

void ShowFailScreen(TypeFailEnum typeFail, const std::string& keyNameObject) {
    LevelScreens().showFail(typeFail, keyNameObject);
}

void ShowSkipScreen(TypeFailEnum typeFail, const std::string& keyNameObject) {
    LevelScreens().showSkip(typeFail, keyNameObject);
}

void EnableBottomBarButtons() {
    LevelScreens().enableBarButtons();
}

QuietLevelScreens::QuietLevelScreens()
    : briefing_(LevelScreens().showBriefing.Install([](const BriefingRequest&) {})),
      fail_(LevelScreens().showFail.Install([](TypeFailEnum, const std::string&) {})),
      skip_(LevelScreens().showSkip.Install([](TypeFailEnum, const std::string&) {})),
      bar_(LevelScreens().enableBarButtons.Install([] {})) {}

}  // namespace game
