// Screens the game shell opens from outside the screens: the win popup, the
// main menu, the comics and the game screen's title animation.
#pragma once

namespace game::screens {

void ShowWinPopup();
void ShowMainMenu();
void ShowComics();
// Fires "Startlevel" on the game screen's title animator.
void StartTitleAnimation();

}  // namespace game::screens
