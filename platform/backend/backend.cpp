// Installing a backend: its renderer and measurer go where the engine looks for
// them, and its size becomes the screen's.
#include "platform/backend.h"

#include "platform/backend/headless/headless_backend.h"

namespace engine {

namespace {
Backend* g_installed = nullptr;
}

void InstallBackend(Backend* backend) {
    g_installed = backend;
    Rendering::SetBackend(backend ? backend->renderBackend() : nullptr);
    TextMeasuring::SetMeasurer(backend ? &backend->measurer() : nullptr);
    if (backend) UiScreen::SetSize(backend->width(), backend->height());
}

Backend& InstalledBackend() {
    return g_installed ? *g_installed : HeadlessBackend::Get();
}

}  // namespace engine
