// Screens the game shell opens without knowing their classes.
#pragma once

namespace game::screens {

void ShowWinPopup();
void ShowMainMenu();

}  // namespace game::screens
