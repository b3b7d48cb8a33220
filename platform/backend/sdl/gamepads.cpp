#include "platform/backend/sdl/gamepads.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace engine::sdl {

namespace {

bool ButtonOf(Uint8 b, PadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = PadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            out = PadButton::Guide;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            out = PadButton::LeftStick;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            out = PadButton::RightStick;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = PadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = PadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::DPadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::DPadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::DPadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::DPadRight;
            return true;
        default:
            return false;
    }
}

bool AxisOf(Uint8 a, PadAxis& out) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = PadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = PadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = PadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = PadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = PadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = PadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

SDL_GameControllerButton SdlButton(PadButton b) {
    switch (b) {
        case PadButton::A:
            return SDL_CONTROLLER_BUTTON_A;
        case PadButton::B:
            return SDL_CONTROLLER_BUTTON_B;
        case PadButton::X:
            return SDL_CONTROLLER_BUTTON_X;
        case PadButton::Y:
            return SDL_CONTROLLER_BUTTON_Y;
        case PadButton::Back:
            return SDL_CONTROLLER_BUTTON_BACK;
        case PadButton::Guide:
            return SDL_CONTROLLER_BUTTON_GUIDE;
        case PadButton::Start:
            return SDL_CONTROLLER_BUTTON_START;
        case PadButton::LeftStick:
            return SDL_CONTROLLER_BUTTON_LEFTSTICK;
        case PadButton::RightStick:
            return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
        case PadButton::LeftShoulder:
            return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case PadButton::RightShoulder:
            return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case PadButton::DPadUp:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadButton::DPadDown:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadButton::DPadLeft:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadButton::DPadRight:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

SDL_GameControllerAxis SdlAxis(PadAxis a) {
    switch (a) {
        case PadAxis::LeftX:
            return SDL_CONTROLLER_AXIS_LEFTX;
        case PadAxis::LeftY:
            return SDL_CONTROLLER_AXIS_LEFTY;
        case PadAxis::RightX:
            return SDL_CONTROLLER_AXIS_RIGHTX;
        case PadAxis::RightY:
            return SDL_CONTROLLER_AXIS_RIGHTY;
        case PadAxis::LeftTrigger:
            return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        case PadAxis::RightTrigger:
            return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    }
    return SDL_CONTROLLER_AXIS_INVALID;
}

}  // namespace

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

GamePads::~GamePads() {
    while (!virtual_.empty())
        DetachVirtual(virtual_.back().first);
    for (auto& [id, controller] : open_)
        SDL_GameControllerClose(controller);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamePads::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Debug::LogWarning(std::string("A game pad cannot be opened: ") + SDL_GetError());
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
            if (ButtonOf(e.cbutton.button, b))
                Input::QueuePadButton(e.cbutton.which, b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            PadAxis a;
            if (AxisOf(e.caxis.axis, a))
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
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(device);
    if (!j) {
        SDL_JoystickDetachVirtual(device);
        return -1;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    virtual_.emplace_back(id, j);
    return id;
}

SDL_Joystick* GamePads::Virtual(int id) {
    for (auto& [i, j] : virtual_)
        if (i == id) return j;
    return nullptr;
}

void GamePads::SetVirtualButton(int id, PadButton button, bool down) {
    if (SDL_Joystick* j = Virtual(id)) SDL_JoystickSetVirtualButton(j, SdlButton(button), down ? 1 : 0);
}

void GamePads::SetVirtualAxis(int id, PadAxis axis, float value) {
    if (SDL_Joystick* j = Virtual(id)) {
        float v = std::clamp(value, -1.0f, 1.0f);
        SDL_JoystickSetVirtualAxis(j, SdlAxis(axis), static_cast<Sint16>(v * 32767.0f));
    }
}

void GamePads::DetachVirtual(int id) {
    for (auto it = virtual_.begin(); it != virtual_.end(); ++it) {
        if (it->first != id) continue;
        SDL_JoystickClose(it->second);
        virtual_.erase(it);
        // SDL detaches by the device's index, which shifts as others come and go.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        return;
    }
}

}  // namespace engine::sdl
