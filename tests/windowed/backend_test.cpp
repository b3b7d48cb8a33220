// The window is the installed backend while it is open, and only then.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless_backend.h"
#include "windowed/offscreen.h"

namespace windowed_test {
namespace {

using namespace engine;

// An empty subclass gives these tests a suite name of their own.
class WindowBackend : public Offscreen {};

TEST_F(WindowBackend, AnOpenWindowIsTheBackendAndClosingItPutsTheHeadlessOneBack) {
    Open(320, 200);
    EXPECT_EQ(&InstalledBackend(), window.get());
    EXPECT_EQ(InstalledBackend().name(), "sdl");
    EXPECT_EQ(Rendering::backend(), window->renderBackend());
    EXPECT_EQ(&TextMeasuring::Measurer(), &window->measurer());
    EXPECT_EQ(UiScreen::width(), 320);
    EXPECT_EQ(UiScreen::height(), 200);
    // The engine goes before the window whose backend it has been using. The checks against
    // window.get() must come earlier, because the pointer is null after the reset.
    engine.reset();
    window.reset();
    EXPECT_EQ(InstalledBackend().name(), "headless");
    EXPECT_EQ(Rendering::backend(), nullptr);
    // Text measuring has gone back as well, to the measurer with fixed advances.
    EXPECT_NE(dynamic_cast<const FixedAdvanceMeasurer*>(&TextMeasuring::Measurer()), nullptr);
}

}  // namespace
}  // namespace windowed_test
