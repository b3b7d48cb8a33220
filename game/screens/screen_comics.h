// The introductory comics, shown over the main menu on the first start only:
// its pages one after another, each press of next showing the following one;
// the press on the last page closes the comics (which keeps its last page, so
// it fades out on it). The back key closes it at once.
#pragma once

#include <string>
#include <vector>

#include "game/screens/gui_screen.h"

namespace game {

class ScreenComics : public GUIScreen {
    ENGINE_COMPONENT(ScreenComics, GUIScreen)
public:
    void Next();
    int CurrentId() const { return currentId; }

    // ---- Layout. ----
    std::vector<engine::Ref<engine::GameObject>> comics;
    engine::Ref<engine::Button> nextButton;
    // The next button's two captions: "next" on every page but the last, "start" on it (optional).
    engine::Ref<engine::GameObject> nextCaption;
    engine::Ref<engine::GameObject> startCaption;
    std::string buttonClickAudioClip;

    bool OnBack() override;

protected:
    void OnLoaded() override;
    void OnPress(const std::string& widget) override;

private:
    void ShowPage(int id);
    int currentId = 0;
};

}  // namespace game
