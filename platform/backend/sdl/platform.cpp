/*
 * Opens the window, pads, text and renderer as one Platform, and carries input from SDL to the
 * game. PumpEvents drains SDL's queue, turns positions into drawable pixels with the origin at the
 * bottom left, and queues the result in Input. The Push methods put made-up events into that same
 * SDL queue, so they pass through the same filters and conversions as real ones at the next
 * PumpEvents. Context holds the size and the finger slots these steps share; when a resize is
 * noticed, UiScreen is told the new drawable size.
 */
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/backend/sdl/context.h"
#include "platform/backend/sdl/gamepads.h"
#include "platform/backend/sdl/gl_renderer.h"
#include "platform/backend/sdl/sanitizer.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/text.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace engine::sdl {

// ============================================================================
// OPENING AND CLOSING
// ============================================================================

std::unique_ptr<Platform> Platform::Open(const WindowConfig& config, std::string& error) {
    // An early return below destroys the half-built object. It has not been installed by then, so
    // the destructor leaves the installed backend alone.
    std::unique_ptr<Platform> p(new Platform());
    p->context_ = std::make_unique<Context>();
    if (!p->context_->Open(config.width, config.height, config.fullscreen, config.vsync, config.offscreen,
                           config.title, error))
        return nullptr;
    if (config.hasPosition && p->context_->window) {
        // A remembered place on a screen that has since gone would hide the window.
        const SDL_Rect wanted{config.x, config.y, std::max(1, config.width), std::max(1, config.height)};
        bool visible = false;
        // One display must show at least 64 x 64 of the window. At x = 1900 on a single screen
        // 1920 wide just 20 columns would show, so the saved position is ignored and the window
        // stays where it was opened. A saved size under 64 in either direction fails too.
        for (int d = 0, n = SDL_GetNumVideoDisplays(); d < n && !visible; ++d) {
            SDL_Rect bounds, common;
            visible = SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_IntersectRect(&wanted, &bounds, &common) &&
                      common.w >= 64 && common.h >= 64;
        }
        if (visible) SDL_SetWindowPosition(p->context_->window, config.x, config.y);
    }
    p->pads_ = std::make_unique<GamePads>();
    p->pads_->Open();
    p->text_ = std::make_unique<TextRenderer>();
    if (!p->text_->Open(error)) return nullptr;
    // The renderer keeps references to the context and the text renderer, so both must exist first
    // and outlive it.
    p->renderer_ = std::make_unique<GlRenderer>(*p->context_, *p->text_);
    if (!p->renderer_->Init(error)) return nullptr;
    PinLoadedLibraries();
    // Last, so that other code cannot reach a Platform whose opening failed part way.
    InstallBackend(p.get());
    return p;
}

Platform::~Platform() {
    // If another Platform has been installed since, it stays installed.
    if (&InstalledBackend() == this) InstallBackend(nullptr);
    // GL objects go while the context is still current.
    renderer_.reset();
    text_.reset();
    pads_.reset();
    context_.reset();
}

// The pointer remains owned here and ends with the Platform.
RenderBackend* Platform::renderBackend() {
    return renderer_.get();
}
const TextMeasurer& Platform::measurer() const {
    return *text_;
}
std::unique_ptr<SoundBackend> Platform::OpenMixer() {
    return sdl::OpenMixer();
}
void Platform::CloseMixers() {
    CloseAudio();
}

// Width and height are in drawable pixels; windowWidth and windowHeight are in window coordinates,
// which can be smaller on a dense screen and are 0 without a window.
int Platform::width() const {
    return context_->width;
}
int Platform::height() const {
    return context_->height;
}
int Platform::windowWidth() const {
    int w = 0, h = 0;
    if (context_->window) SDL_GetWindowSize(context_->window, &w, &h);
    return w;
}
int Platform::windowHeight() const {
    int w = 0, h = 0;
    if (context_->window) SDL_GetWindowSize(context_->window, &w, &h);
    return h;
}
bool Platform::offscreen() const {
    return context_->offscreen;
}
bool Platform::fullscreen() const {
    return context_->fullscreen;
}
// Without a window this returns false and leaves x and y as they were.
bool Platform::windowPosition(int& x, int& y) const {
    if (!context_->window) return false;
    SDL_GetWindowPosition(context_->window, &x, &y);
    return true;
}
GlRenderer& Platform::renderer() {
    return *renderer_;
}
std::string Platform::rendererName() const {
    return renderer_->glRendererName();
}

int Platform::rasterThreadsPlaced() const {
    return context_->rasterThreadsPlaced;
}

void Platform::SetFullscreen(bool on) {
    context_->SetFullscreen(on);
    if (context_->RefreshSize()) UiScreen::SetSize(context_->width, context_->height);
}

// SDL takes the size in window coordinates, so the interface is given what the context reports
// afterwards, in drawable pixels, and not w and h themselves.
void Platform::Resize(int w, int h) {
    if (context_->offscreen) {
        context_->ResizeOffscreen(w, h);
    } else if (context_->window) {
        SDL_SetWindowSize(context_->window, w, h);
        context_->RefreshSize();
    }
    UiScreen::SetSize(context_->width, context_->height);
}

void Platform::Present() {
    context_->Present();
}

// Reads pixels already drawn, where CaptureFrame below draws the frame anew into a picture. When
// the target is the window's back buffer it has to be read before Present, since GL leaves that
// buffer undefined after a swap.
bool Platform::ReadDrawnFrame(PixelImage& out) {
    return renderer_->ReadFramebuffer(context_->frameTarget(), context_->width, context_->height, out);
}

bool Platform::CaptureFrame(PixelImage& out) {
    return renderer_->CaptureFrame(RenderingSystem::Get(), context_->width, context_->height, out);
}

// ============================================================================
// EVENTS: pointer, touch and keys into Input
// ============================================================================

namespace {

// Goes by keycode, so a letter follows the keyboard layout and not the key's position. Several
// keys may share one result; a key not listed gives None, which PumpEvents drops.
KeyCode KeyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // the device's back key
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_f:
            return KeyCode::F;
        case SDLK_F11:
            return KeyCode::F11;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_PAUSE:
        case SDLK_p:
            return KeyCode::Pause;
        default:
            return KeyCode::None;
    }
}

}  // namespace

// In an 800 x 600 window with a 1600 x 1200 drawable, the point (100, 50) becomes (200, 1100):
// both are doubled, then y is taken from 1200. The divisors are at least 1, so a window of no size
// does not divide by zero. Nothing is clamped: a point outside the window stays outside.
Vector2 WindowToScreen(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                       int drawableHeight) {
    float sx = static_cast<float>(drawableWidth) / static_cast<float>(std::max(windowWidth, 1));
    float sy = static_cast<float>(drawableHeight) / static_cast<float>(std::max(windowHeight, 1));
    return {x * sx, static_cast<float>(drawableHeight) - y * sy};
}

// Returns false once a quit event was read, but still works through the rest of the queue first.
bool Platform::PumpEvents() {
    Context& c = *context_;
    // With neither a window nor an active pad the queue is left unread.
    if (!c.window && !pads_->active()) return true;
    bool open = true;
    // The drawable can change size without the window doing so (moved to a screen
    // of another density): it is asked every time, not only on resize events.
    if (c.window && c.RefreshSize()) UiScreen::SetSize(c.width, c.height);
    // Window coordinates to drawable pixels (they differ on high-density screens),
    // with y flipped: the game's origin is the bottom-left corner.
    int ww = 1, wh = 1;
    if (c.window) SDL_GetWindowSize(c.window, &ww, &wh);
    // Captures by reference: a resize handled in the loop updates ww, wh and the drawable size,
    // and pointer events after it are converted with the new values.
    auto toScreen = [&](float x, float y) { return WindowToScreen(x, y, ww, wh, c.width, c.height); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Pads come first and work without a window; what they do not take is then dropped if
        // there is no window, quit events included.
        if (pads_->Handle(e) || !c.window) continue;
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    SDL_GetWindowSize(c.window, &ww, &wh);
                    if (c.RefreshSize()) UiScreen::SetSize(c.width, c.height);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse events out of touches. Those are skipped here, in the wheel
                // and in the motion case, or a finger would count twice. The mouse is queued as
                // pointer 0, the id the first finger slot has as well.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                Input::QueuePointer(
                    e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
                    toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                float y = e.wheel.preciseY;
                // A flipped wheel reports the opposite sign, which is undone so that one direction
                // has one sign in Input. A purely sideways scroll has y = 0 and queues nothing.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                if (y != 0) Input::QueueScroll(y);
                break;
            }
            case SDL_MOUSEMOTION:
                // Moves count as drags: without the left button held they are dropped, so Input
                // hears of no hovering.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                Input::QueuePointer(PointerEvent::Type::Move, 0,
                                    toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int id = -1;
                // SDL's finger ids are arbitrary, so a finger is given the lowest free slot and
                // keeps it until it lifts. If fingers hold slots 0 and 1 and the first lifts, the
                // next to land gets 0 while the other stays 1. A second down for a known finger
                // reuses its slot.
                for (int i = 0; i < Context::kMaxFingers; ++i)
                    if (c.fingerUsed[i] && c.fingers[i] == e.tfinger.fingerId) id = i;
                if (e.type == SDL_FINGERDOWN && id < 0)
                    for (int i = 0; i < Context::kMaxFingers && id < 0; ++i)
                        if (!c.fingerUsed[i]) {
                            id = i;
                            c.fingerUsed[i] = true;
                            c.fingers[i] = e.tfinger.fingerId;
                        }
                // No slot: either all were taken when the finger landed, or its down was never
                // seen. Its moves and its lift are ignored as well.
                if (id < 0) break;
                // Touch positions run from 0 to 1 across the window, so they scale straight to the
                // drawable without toScreen. At a height of 1200, y = 0.25 from the top becomes
                // 900 from the bottom.
                Vector2 p{e.tfinger.x * static_cast<float>(c.width),
                          (1.0f - e.tfinger.y) * static_cast<float>(c.height)};
                PointerEvent::Type type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                                          : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                                   : PointerEvent::Type::Move;
                Input::QueuePointer(type, id, p);
                if (e.type == SDL_FINGERUP) c.fingerUsed[id] = false;
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so holding a key gives one down and, at the end, one up.
                if (e.key.repeat) break;
                KeyCode k = KeyOf(e.key.keysym.sym);
                if (k == KeyCode::None) break;
                bool down = e.type == SDL_KEYDOWN;
                // The switch happens here on the press, and the key is still queued for the game.
                if (down && k == KeyCode::F11) SetFullscreen(!c.fullscreen);
                Input::QueueKey(k, down);
                break;
            }
            default:
                break;
        }
    }
    return open;
}

// Takes window coordinates with y downwards, as SDL reports them; PumpEvents converts them.
// Without a window it does nothing, since PumpEvents would drop the event anyway.
void Platform::PushMouse(PointerEvent::Type type, int windowX, int windowY) {
    if (!context_->window) return;
    // Zeroed, so the event's `which` is 0 and not SDL_TOUCH_MOUSEID, which PumpEvents skips.
    SDL_Event e{};
    if (type == PointerEvent::Type::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(context_->window);
        // Needed to get through PumpEvents, which ignores motion without the left button.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = windowX;
        e.motion.y = windowY;
    } else {
        bool down = type == PointerEvent::Type::Down;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(context_->window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = windowX;
        e.button.y = windowY;
    }
    SDL_PushEvent(&e);
}

// Both events wait in the queue together, so one PumpEvents reads the press and the release.
void Platform::PushMouseClick(int windowX, int windowY) {
    PushMouse(PointerEvent::Type::Down, windowX, windowY);
    PushMouse(PointerEvent::Type::Up, windowX, windowY);
}

// x and y run from 0 to 1 from the top left, unlike PushMouse. Down, moves and up of one touch
// need the same finger number, as that is how PumpEvents finds its slot; a move without a down
// before it is ignored.
void Platform::PushTouch(PointerEvent::Type type, long long finger, float x, float y) {
    if (!context_->window) return;
    SDL_Event e{};
    e.type = type == PointerEvent::Type::Down   ? SDL_FINGERDOWN
             : type == PointerEvent::Type::Move ? SDL_FINGERMOTION
                                                : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    e.tfinger.windowID = SDL_GetWindowID(context_->window);
    SDL_PushEvent(&e);
}

void Platform::PushWheel(float notches) {
    if (!context_->window) return;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(context_->window);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The whole-number field cuts off fractions: 0.5 notches give 0 here. PumpEvents reads
    // preciseY, so the half notch still arrives.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    SDL_PushEvent(&e);
}

// The virtual pad calls go straight to the pads and need no window, unlike the Push methods.
int Platform::AttachVirtualPad() {
    return pads_->AttachVirtual();
}
void Platform::SetVirtualPadButton(int pad, PadButton button, bool down) {
    pads_->SetVirtualButton(pad, button, down);
}
void Platform::SetVirtualPadAxis(int pad, PadAxis axis, float value) {
    pads_->SetVirtualAxis(pad, axis, value);
}
void Platform::DetachVirtualPad(int pad) {
    pads_->DetachVirtual(pad);
}

// Takes a key name as SDL spells it, such as "Return". An unknown name gives SDLK_UNKNOWN, which
// KeyOf turns into None, so nothing reaches Input. Press and release are queued together, and
// "F11" switches fullscreen as the real key does.
void Platform::PushKeyPress(const std::string& keyName) {
    if (!context_->window) return;
    SDL_Keycode key = SDL_GetKeyFromName(keyName.c_str());
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(context_->window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
}

}  // namespace engine::sdl
