/*
 * Checks that installing a backend redirects drawing, text measuring and screen size together, and
 * that taking it out brings the headless one back. The test backend hands out a renderer that
 * counts frames and a measurer that doubles widths, so each redirection shows up as a number.
 */
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/scene.h"

using namespace engine;

namespace {

class CountingRenderer : public RenderBackend {
public:
    int frames = 0;
    std::string deviceType() const override { return "Counting"; }
    void RenderFrame(const RenderingSystem&) override { ++frames; }
    bool RenderToImage(const Camera&, const RenderingSystem&, int, int, PixelImage&) override {
        return false;
    }
};

// Doubles the standard widths, so a result tells which measurer gave it.
class WideMeasurer : public FixedAdvanceMeasurer {
public:
    float Width(std::string_view text, float px, bool bold) const override {
        return 2 * FixedAdvanceMeasurer::Width(text, px, bold);
    }
};

// A backend as small as one can be: what a new one fills in.
class TestBackend final : public Backend {
public:
    std::string name() const override { return "test"; }
    RenderBackend* renderBackend() override { return &renderer; }
    void Present() override {}
    std::unique_ptr<SoundBackend> OpenMixer() override { return nullptr; }
    const TextMeasurer& measurer() const override { return wide; }
    bool PumpEvents() override { return true; }
    int width() const override { return 640; }
    int height() const override { return 480; }

    CountingRenderer renderer;
    WideMeasurer wide;
};

}  // namespace

TEST(Backend, AnInstalledBackendDrawsMeasuresAndSizesTheScreenUntilItIsTakenOut) {
    ASSERT_EQ(InstalledBackend().name(), "headless");
    EXPECT_EQ(Rendering::backend(), nullptr);
    // Two characters at half of 10 pixels each make 10; the wide measurer makes 20 of the same
    // text.
    EXPECT_FLOAT_EQ(TextMeasuring::Measurer().Width("ab", 10, false), 10);  // half the size a character
    // Remembered because the screen size outlives this test and is put back by hand at the end.
    const int width = UiScreen::width(), height = UiScreen::height();

    TestBackend backend;
    InstallBackend(&backend);
    EXPECT_EQ(&InstalledBackend(), &backend);
    EXPECT_EQ(Rendering::backend(), &backend.renderer);
    EXPECT_FLOAT_EQ(TextMeasuring::Measurer().Width("ab", 10, false), 20);
    EXPECT_EQ(UiScreen::width(), 640);
    EXPECT_EQ(UiScreen::height(), 480);
    {
        Engine engine;
        engine.System<RenderingSystem>();
        engine.RunFrames(3);
        // One render call for each engine frame.
        EXPECT_EQ(backend.renderer.frames, 3);
    }

    // Null takes the backend out. This has to happen before the local backend is destroyed, since
    // only its address was installed.
    InstallBackend(nullptr);
    EXPECT_EQ(InstalledBackend().name(), "headless");
    EXPECT_EQ(Rendering::backend(), nullptr);
    EXPECT_FLOAT_EQ(TextMeasuring::Measurer().Width("ab", 10, false), 10);
    UiScreen::SetSize(width, height);
}

TEST(Backend, TheHeadlessOneDrawsNothingNeverClosesAndMixesSilently) {
    HeadlessBackend& headless = HeadlessBackend::Get();
    EXPECT_EQ(headless.renderBackend(), nullptr);
    EXPECT_TRUE(headless.PumpEvents());  // never closes
    EXPECT_EQ(headless.width(), UiScreen::width());
    std::unique_ptr<SoundBackend> mixer = headless.OpenMixer();
    // The cast succeeds only for the silent mixer, and fails for a null one too.
    EXPECT_NE(dynamic_cast<NullSoundBackend*>(mixer.get()), nullptr);
}
