// The windowed backend: a resizable SDL2 window with an OpenGL 3.3 core context
// (or, with no display at all, an EGL surfaceless context drawing into an
// offscreen framebuffer), the renderer of the scene and the user interface,
// real glyph metrics from DejaVu Sans through SDL2_ttf, SDL input and SDL2_mixer
// audio: the parts of a backend listed in platform/backend.h. The game never sees
// any of it: everything reaches it through the platform interfaces (rendering.h,
// ui.h, input.h, sound.h).
//
//   std::string error;
//   auto window = sdl::Platform::Open(config, error);   // null: error says why
//   while (window->PumpEvents() && !engine.quitRequested()) {
//       engine.Frame(dt);   // RenderFrame draws the scene, then the UI
//       window->Present();
//   }
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/rendering.h"

namespace engine {
class SoundManager;
}

namespace engine::sdl {

class GamePads;
class GlRenderer;
class TextRenderer;
struct Context;

struct WindowConfig {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Where the window's top-left corner goes on the desktop (window-system units);
    // centred when not given or when that place is on no display now.
    bool hasPosition = false;
    int x = 0, y = 0;
    bool vsync = true;
    // EGL surfaceless: no display needed, frames go to an offscreen framebuffer.
    bool offscreen = false;
    std::string title = "Quenrith";
};

// One open window (or offscreen target) with its renderer. While it lives it is
// the installed backend: the renderer, the text measurer and the source of the
// window size (UiScreen::SetSize); closing it puts the headless backend back.
class Platform final : public Backend {
public:
    static std::unique_ptr<Platform> Open(const WindowConfig& config, std::string& error);
    ~Platform() override;

    std::string name() const override { return "sdl"; }
    RenderBackend* renderBackend() override;
    const TextMeasurer& measurer() const override;
    // SDL2_mixer on the first audio device that opens; null (and one warning) without one.
    std::unique_ptr<SoundBackend> OpenMixer() override;
    void CloseMixers() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Moves the window's events into Input (pointer, touch, wheel, keys, game pads
    // plugged in and out) and follows resizes and changes of pixel density; F11
    // toggles full screen. False once the window has been closed.
    bool PumpEvents() override;
    // Shows the frame drawn by the last RenderFrame (swap, or finish offscreen).
    void Present() override;

    // The drawable's size in pixels: what the scene and the canvases are laid out
    // in. On a high-density display it is a multiple of the window's size.
    int width() const override;
    int height() const override;
    // The window's size in the window system's units (equal to the above on an
    // ordinary display; 0 offscreen).
    int windowWidth() const;
    int windowHeight() const;
    bool offscreen() const;
    bool fullscreen() const;
    // The window's top-left corner on the desktop; false offscreen.
    bool windowPosition(int& x, int& y) const;
    void SetFullscreen(bool on);
    // The drawable's size changed outside the event loop (tests; offscreen resize).
    void Resize(int width, int height);

    // ---- Synthetic input (tests, tools): SDL events for the next PumpEvents. ----
    // A left-button press and release at a window point, top-left origin as the
    // window system reports clicks.
    void PushMouseClick(int windowX, int windowY);
    // One left-button event (Move: with the button held).
    void PushMouse(PointerEvent::Type type, int windowX, int windowY);
    // One touch event; x and y are fractions of the window from its top-left corner.
    void PushTouch(PointerEvent::Type type, long long finger, float x, float y);
    // A key press and release by SDL key name ("Escape", "Space", "F").
    void PushKeyPress(const std::string& keyName);
    // A mouse-wheel turn of `notches` (positive: away from the player).
    void PushWheel(float notches);
    // A virtual game pad plugged in through SDL, as a real one arrives: its pad
    // number (as Input sees it), or -1 when game pads are not available.
    int AttachVirtualPad();
    void SetVirtualPadButton(int pad, PadButton button, bool down);
    void SetVirtualPadAxis(int pad, PadAxis axis, float value);
    void DetachVirtualPad(int pad);

    // Renders every camera and the user interface into a picture of the window's
    // size, off screen (the camera's render-into-image path plus the UI pass).
    bool CaptureFrame(PixelImage& out);
    // What the last RenderFrame drew into the window (or the offscreen stand-in),
    // read back before Present.
    bool ReadDrawnFrame(PixelImage& out);
    // "OpenGLCore" and the GL renderer's name ("llvmpipe ...").
    std::string rendererName() const;
    // How many software raster threads were held one to a core (0: none, or not
    // that rasteriser).
    int rasterThreadsPlaced() const;

    GlRenderer& renderer();

private:
    Platform() = default;
    std::unique_ptr<Context> context_;
    std::unique_ptr<GamePads> pads_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<GlRenderer> renderer_;
};

// A point the window system reports (window units, origin top-left) in drawable
// pixels with the game's origin at the bottom-left: on a display of twice the
// density a window of 640 x 360 units has 1280 x 720 pixels.
Vector2 WindowToScreen(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                       int drawableHeight);

// Puts an SDL2_mixer backend on the sound manager. When no audio device can be
// opened, logs one line, keeps the silent backend and returns false.
bool OpenAudio(SoundManager& sound);
// The mixer OpenAudio puts on the manager; null (and one warning) without a device.
std::unique_ptr<SoundBackend> OpenMixer();
// Closes what OpenAudio opened (the manager must no longer use the mixer).
void CloseAudio();

}  // namespace engine::sdl
