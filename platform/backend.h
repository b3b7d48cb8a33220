// Everything a backend provides to the engine, in one list: a new backend fills
// in the Backend class below, and nothing else in platform/ or game/ needs to
// know which one runs.
//
// clang-format off
//   part         the backend gives              headless (backend/headless/)   windowed (backend/sdl/)
//   rendering    a RenderBackend (rendering.h)  none: nothing drawn, camera    the OpenGL 3.3 renderer
//                and Present                    maths answer the same
//   sound        a SoundBackend (sound.h) for   NullSoundBackend: no samples,  SDL2_mixer
//                each engine's sound manager    every voice's state kept
//   text         a TextMeasurer (ui.h)          FixedAdvanceMeasurer: each     SDL2_ttf, DejaVu Sans
//                                               character half the font size
//   input        events into Input::Queue*      none: tests and tools script   mouse, touch, wheel,
//                (input.h)                      Input::Inject*                 keys, game pads
//   window size  UiScreen::SetSize (ui.h)       the screen's size as it is     the drawable, on change
// clang-format on
//
// Time is not the backend's: whoever runs the loop hands Engine::Frame the
// frame's seconds (a fixed 1/fps headless and for reproducible pictures, real
// time in a window).
#pragma once

#include <memory>
#include <string>

#include "platform/rendering.h"
#include "platform/sound.h"
#include "platform/ui.h"

namespace engine {

class Backend {
public:
    virtual ~Backend() = default;
    // "headless", "sdl".
    virtual std::string name() const = 0;

    // ---- Rendering ----
    // What draws each frame; null draws nothing.
    virtual RenderBackend* renderBackend() = 0;
    // Shows the frame the last RenderFrame drew.
    virtual void Present() = 0;

    // ---- Sound ----
    // A mixer for one engine's sound manager (SoundManager::SetBackend); null when no
    // device can be had, and the manager keeps its silent one.
    virtual std::unique_ptr<SoundBackend> OpenMixer() = 0;
    // Lets the device behind the mixers go; no sound manager may still use one.
    virtual void CloseMixers() {}

    // ---- Text measuring ----
    virtual const TextMeasurer& measurer() const = 0;

    // ---- Input and the window ----
    // Queues what the player did since the last call into Input and follows changes of
    // the window's size (UiScreen::SetSize); false once the window has been closed.
    virtual bool PumpEvents() = 0;
    // The drawable's size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
};

// Makes `backend` the one frames are drawn with and text is measured by, and its size
// the screen's; null puts the headless backend back. Not owned: the backend takes
// itself out (InstallBackend(nullptr)) before it goes.
void InstallBackend(Backend* backend);
// The installed backend; the headless one when none is.
Backend& InstalledBackend();

}  // namespace engine
