/*
 * Routes a level's screen requests through one shared set of replaceable hooks. Each request
 * function calls its hook, whose default handler looks the screen up in the GUI controller,
 * prepares it and shows it. QuietLevelScreens puts empty handlers in their place, so callers need
 * not know whether screens are in use.
 */
#include "game/level/level_screens_seam.h"

#include "game/localisation/text_source.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/screens/screen_briefing.h"
#include "game/screens/screen_result_popups.h"

namespace game {

namespace {

std::string TextOf(const std::string& key) {
    return DLocalizationManager::Instance()->GetLocalText(key);
}

void Briefing(const BriefingRequest& r) {
    GUIController* gui = GUIController::Instance();
    auto* briefing = gui->FoundScreen<ScreenBriefing>();
    if (!briefing) return gui->ShowScreen<ScreenBriefing>();  // logs that the scene has none
    // The keys become text here, and Init runs before ShowScreen so that the briefing appears
    // already filled in.
    briefing->Init(TextOf(r.keyNameLevel), TextOf(r.keyDesctirpyionLevel), TextOf(r.keyStartLevel),
                   r.imageLevel, r.complexityLevel, r.start, r.close);
    gui->ShowScreen(briefing, false);
}

template <class T>
void ResultPopup(TypeFailEnum typeFail, const std::string& key) {
    GUIController* gui = GUIController::Instance();
    auto* popup = gui->FoundScreen<T>();
    if (!popup) return gui->ShowScreen<T>();
    // Unlike the briefing's texts, the key is handed on as it is, not localised here.
    popup->Init(typeFail, key);
    gui->ShowScreen(popup, false);
}

void EnableBar() {
    GUIController* gui = GUIController::Instance();
    if (auto* bar = gui->FoundScreen<ScreenBottomBar>()) bar->EnableStartButtons();
}

}  // namespace

LevelScreenHooks& LevelScreens() {
    // Entries follow the member order of LevelScreenHooks. The fail and skip hooks have the same
    // signature, so swapping them would still compile.
    static LevelScreenHooks h{
        Hook<void(const BriefingRequest&)>{Briefing},
        Hook<void(TypeFailEnum, const std::string&)>{ResultPopup<ScreenPopupFail>},
        Hook<void(TypeFailEnum, const std::string&)>{ResultPopup<ScreenSkipLevel>},
        Hook<void()>{EnableBar},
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

// The empty handlers last only as long as the tokens held here, so keep a named object; a
// temporary would drop them at the end of its statement.
QuietLevelScreens::QuietLevelScreens()
    : briefing_(LevelScreens().showBriefing.Install([](const BriefingRequest&) {})),
      fail_(LevelScreens().showFail.Install([](TypeFailEnum, const std::string&) {})),
      skip_(LevelScreens().showSkip.Install([](TypeFailEnum, const std::string&) {})),
      bar_(LevelScreens().enableBarButtons.Install([] {})) {}

}  // namespace game
