// Screens the game shell opens from outside the screens: the win popup, the
// main menu, the comics and the game screen's title animation. The menu
// screens are asked for by name until the menu module builds them.
#pragma once

namespace game::screens {

void ShowWinPopup();
void ShowMainMenu();
void ShowComics();
// Fires "Startlevel" on the game screen's title animator.
void StartTitleAnimation();

}  // namespace game::screens
