/*
 * Steps through a list of page objects by currentId. Loading turns the pages off and shows page 0;
 * each press of nextButton moves currentId on by one, swaps the pages, and past the end hides the
 * screen and opens the level the profile gives as last.
 */
#include "game/screens/screen_comics.h"

#include "game/core/open_level.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenComics) {
    t.Field("comics", &ScreenComics::comics);
    // The name given here is the string OnPress compares with, so the two must change together.
    t.Field("nextButton", &ScreenComics::nextButton);
    t.Field("nextCaption", &ScreenComics::nextCaption);
    t.Field("startCaption", &ScreenComics::startCaption);
    t.Field("buttonClickAudioClip", &ScreenComics::buttonClickAudioClip);
    t.Check([](const ScreenComics& s, CheckContext& ctx) {
        if (s.comics.empty()) ctx.Problem("comics", "needs at least one page");
    });
}

void ScreenComics::OnLoaded() {
    for (const Ref<GameObject>& page : comics)
        if (GameObject* p = page.get()) p->SetActive(false);
    currentId = 0;
    ShowPage(0);
}

void ScreenComics::ShowPage(int id) {
    if (id < 0 || id >= static_cast<int>(comics.size())) return;
    if (GameObject* p = comics[static_cast<size_t>(id)].get()) p->SetActive(true);
    // With three pages, id 2 is the last, as 2 + 1 == 3, and the captions swap there.
    const bool last = id + 1 == static_cast<int>(comics.size());
    if (GameObject* c = nextCaption.get()) c->SetActive(!last);
    if (GameObject* c = startCaption.get()) c->SetActive(last);
}

void ScreenComics::OnPress(const std::string& widget) {
    if (widget == "nextButton") Next();
}

void ScreenComics::Next() {
    PlayClip(buttonClickAudioClip);
    ++currentId;
    // Returning here keeps both indexes below in range: currentId is then at least 1 and less than
    // the page count.
    if (currentId >= static_cast<int>(comics.size())) {
        GUIController::Instance()->HideScreen<ScreenComics>();
        // The last page's button says start: a new player goes on into the first level
        // (the first tutorial), as the menu's play would take them.
        OpenLevel(DataManager::Instance()->GetLastLevel(), LevelEntry::ThroughLoading);
        return;
    }
    if (GameObject* p = comics[static_cast<size_t>(currentId - 1)].get()) p->SetActive(false);
    ShowPage(currentId);
}

bool ScreenComics::OnBack() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->HideScreen<ScreenComics>();
    return true;
}

}  // namespace game
