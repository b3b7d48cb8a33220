// Game pads through SDL's game-controller layer (internal): every controller is
// opened when it is plugged in (also those present at start) and closed when it
// goes, and its buttons and sticks are handed to Input as pad events. Promises
// nothing beyond this backend.
#pragma once

#include <SDL2/SDL.h>

#include <utility>
#include <vector>

#include "platform/input.h"

namespace engine::sdl {

class GamePads {
public:
    // Starts SDL's controller subsystem; false (logged once) when it cannot.
    bool Open();
    ~GamePads();
    bool active() const { return initialised_; }
    // Takes a controller event (true), or leaves any other event alone (false).
    bool Handle(const SDL_Event& e);

    // ---- Virtual controllers, plugged in through SDL as a real one would be (tests). ----
    // A new controller's id (the pad number Input will see), or -1.
    int AttachVirtual();
    void SetVirtualButton(int id, PadButton button, bool down);
    void SetVirtualAxis(int id, PadAxis axis, float value);
    void DetachVirtual(int id);

private:
    SDL_Joystick* Virtual(int id);
    bool initialised_ = false;
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> open_;
    std::vector<std::pair<SDL_JoystickID, SDL_Joystick*>> virtual_;
};

}  // namespace engine::sdl
