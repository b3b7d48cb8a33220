// Keeps the libraries loaded so far from unloading (sanitizer builds; nothing
// otherwise), so that the leak check can name their frames (internal).
#pragma once

namespace engine::sdl {
void PinLoadedLibraries();
}
