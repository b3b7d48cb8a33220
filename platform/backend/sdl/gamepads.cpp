/*
 * Translates SDL controller events into pad events queued on Input, and drives virtual controllers
 * through the same SDL route. Handle keeps the opened controllers in open_, while AttachVirtual
 * keeps its own joystick handles in virtual_; both lists are keyed by SDL's joystick instance id,
 * which is also the pad number given to Input. Open has to succeed before a virtual controller can
 * be attached. Two tables pair our buttons and axes with SDL's and are searched in either
 * direction.
 */
#include "platform/backend/sdl/gamepads.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace engine::sdl {

namespace {

// One table each way: SDL's names for the buttons and sticks, and ours.
const std::pair<PadButton, SDL_GameControllerButton> kButtons[] = {
    {PadButton::A, SDL_CONTROLLER_BUTTON_A},
    {PadButton::B, SDL_CONTROLLER_BUTTON_B},
    {PadButton::X, SDL_CONTROLLER_BUTTON_X},
    {PadButton::Y, SDL_CONTROLLER_BUTTON_Y},
    {PadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
    {PadButton::Guide, SDL_CONTROLLER_BUTTON_GUIDE},
    {PadButton::Start, SDL_CONTROLLER_BUTTON_START},
    {PadButton::LeftStick, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {PadButton::RightStick, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {PadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {PadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {PadButton::DPadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {PadButton::DPadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {PadButton::DPadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {PadButton::DPadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};
const std::pair<PadAxis, SDL_GameControllerAxis> kAxes[] = {
    {PadAxis::LeftX, SDL_CONTROLLER_AXIS_LEFTX},
    {PadAxis::LeftY, SDL_CONTROLLER_AXIS_LEFTY},
    {PadAxis::RightX, SDL_CONTROLLER_AXIS_RIGHTX},
    {PadAxis::RightY, SDL_CONTROLLER_AXIS_RIGHTY},
    {PadAxis::LeftTrigger, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {PadAxis::RightTrigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};

// Leaves `out` untouched when nothing matches, so a caller must look at the result before reading
// it.
template <class Ours, class Theirs, size_t N>
bool OursOf(const std::pair<Ours, Theirs> (&table)[N], int theirs, Ours& out) {
    for (const auto& [o, t] : table)
        if (static_cast<int>(t) == theirs) {
            out = o;
            return true;
        }
    return false;
}

// The reverse search; `none` is what SDL is given for a value without a row in the table.
template <class Ours, class Theirs, size_t N>
Theirs TheirsOf(const std::pair<Ours, Theirs> (&table)[N], Ours ours, Theirs none) {
    for (const auto& [o, t] : table)
        if (o == ours) return t;
    return none;
}

}  // namespace

// Calling again after a success changes nothing: SDL counts subsystem starts, and the destructor
// quits just once.
bool GamePads::Open() {
    if (initialised_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Debug::LogWarning(std::string("Game pads are not available: ") + SDL_GetError());
        return false;
    }
    // Controllers already plugged in arrive as "added" events like later ones.
    initialised_ = true;
    return true;
}

// The order matters: virtual devices and controllers are closed while the subsystem is still
// running, and it is shut down last.
GamePads::~GamePads() {
    // DetachVirtual erases the entry from virtual_, so this takes the last one until none is left
    // instead of iterating over a list that changes.
    while (!virtual_.empty())
        DetachVirtual(virtual_.back().first);
    for (auto& [id, controller] : open_)
        SDL_GameControllerClose(controller);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamePads::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // In an "added" event `which` is a device index; in the other controller events it is
            // the instance id. The id is therefore read from the opened controller.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Debug::LogWarning(std::string("A game pad cannot be opened: ") + SDL_GetError());
                // A controller that fails to open still counts as handled, and Input never hears
                // of it.
                return true;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            auto known =
                std::find_if(open_.begin(), open_.end(), [&](const auto& p) { return p.first == id; });
            if (known != open_.end()) {
                SDL_GameControllerClose(c);  // announced twice: the first opening holds it
                return true;
            }
            open_.emplace_back(id, c);
            const char* name = SDL_GameControllerName(c);
            Debug::Log(std::string("Game pad connected: ") + (name ? name : "(unnamed)"));
            Input::QueuePadConnected(id, true);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // A removal for an id that was never opened is consumed without telling Input.
            auto it = std::find_if(open_.begin(), open_.end(),
                                   [&](const auto& p) { return p.first == e.cdevice.which; });
            if (it != open_.end()) {
                SDL_GameControllerClose(it->second);
                open_.erase(it);
                Debug::Log("Game pad disconnected");
                Input::QueuePadConnected(e.cdevice.which, false);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton b;
            // Buttons outside the table are consumed but queue nothing.
            if (OursOf(kButtons, e.cbutton.button, b))
                Input::QueuePadButton(e.cbutton.which, b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            PadAxis a;
            // SDL's axis runs from -32768 to 32767: the lowest value divides to about -1.00003 and
            // is raised to -1, while 32767 gives exactly 1.
            if (OursOf(kAxes, e.caxis.axis, a))
                Input::QueuePadAxis(e.caxis.which, a,
                                    std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_CONTROLLERTOUCHPADDOWN:
        case SDL_CONTROLLERTOUCHPADMOTION:
        case SDL_CONTROLLERTOUCHPADUP:
        case SDL_CONTROLLERSENSORUPDATE:
            return true;
        default:
            return false;
    }
}

// ============================================================================
// VIRTUAL CONTROLLERS
// ============================================================================

int GamePads::AttachVirtual() {
    if (!initialised_) return -1;
    // This is a device index, good only until the device list changes; the instance id taken below
    // is what callers keep.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(device);
    if (!j) {
        // Without a handle the device could not be driven, so the one just attached is taken away
        // again.
        SDL_JoystickDetachVirtual(device);
        return -1;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    virtual_.emplace_back(id, j);
    return id;
}

// Null for an unknown id, which turns the two setters below into no-ops.
SDL_Joystick* GamePads::Virtual(int id) {
    for (auto& [i, j] : virtual_)
        if (i == id) return j;
    return nullptr;
}

void GamePads::SetVirtualButton(int id, PadButton button, bool down) {
    if (SDL_Joystick* j = Virtual(id))
        SDL_JoystickSetVirtualButton(j, TheirsOf(kButtons, button, SDL_CONTROLLER_BUTTON_INVALID),
                                     down ? 1 : 0);
}

void GamePads::SetVirtualAxis(int id, PadAxis axis, float value) {
    if (SDL_Joystick* j = Virtual(id)) {
        // Clamped before scaling, as a larger value would not fit Sint16: 1.5 becomes 1 and is
        // sent as 32767, and 0.5 is sent as 16383.
        float v = std::clamp(value, -1.0f, 1.0f);
        SDL_JoystickSetVirtualAxis(j, TheirsOf(kAxes, axis, SDL_CONTROLLER_AXIS_INVALID),
                                   static_cast<Sint16>(v * 32767.0f));
    }
}

// The id is taken by value, so it outlives the erased entry the destructor read it from. An
// unknown id does nothing.
void GamePads::DetachVirtual(int id) {
    for (auto it = virtual_.begin(); it != virtual_.end(); ++it) {
        if (it->first != id) continue;
        SDL_JoystickClose(it->second);
        virtual_.erase(it);
        // SDL detaches by the device's index, which shifts as others come and go.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                // Detaching shifts the later indices, so the search stops here.
                SDL_JoystickDetachVirtual(i);
                break;
            }
        return;
    }
}

}  // namespace engine::sdl
