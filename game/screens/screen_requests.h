// Screens the game shell opens without knowing their classes.
#pragma once

namespace game::screens {

void ShowWinPopup();
void ShowMainMenu();
void ShowComics();
// Fires "Startlevel" on the game screen's title animator.
void StartTitleAnimation();

}  // namespace game::screens
