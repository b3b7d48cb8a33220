/*
 * Answers a shortage of energy by filling and showing the general message screen when one is
 * found, and otherwise by opening the low-energy popup by name.
 */
#include "game/store/low_energy_seam.h"

#include <string>

#include "game/localisation/text_source.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_message.h"

namespace game::low_energy {

Hook<void(int needEnergy)> ShowLowEnergy{[](int needEnergy) {
    GUIController* gui = GUIController::Instance();
    ScreenMessage* message = gui->FoundScreen<ScreenMessage>();
    if (!message) {
        gui->ShowScreenNamed("ScreenPopupLowEnergy");
        return;
    }
    DLocalizationManager* texts = DLocalizationManager::Instance();
    // For needEnergy 5 the message's second line ends in ": 5". Init runs before ShowScreen, so
    // the texts are set when the screen opens.
    message->Init(texts->GetLocalText("low_energy_title"),
                  texts->GetLocalText("low_energy_text") + "\n" + texts->GetLocalText("low_energy_missing") +
                      ": " + std::to_string(needEnergy),
                  "", nullptr, nullptr);
    gui->ShowScreen(message);
}};

}  // namespace game::low_energy
