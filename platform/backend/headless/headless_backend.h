// The headless backend: no window, nothing drawn, no device. Text is measured
// as if every character were half its font size wide, so tests can work out
// layouts and link regions; the mixer keeps every voice's state and position
// without playing a sample, so tests can ask what plays; input comes only from
// scripts (Input::Inject*). The engine starts with it, and it comes back when a
// window closes.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace engine {

// The headless mixer: plays nothing, but keeps every voice's state and position, and ends a
// non-looping voice when its clip's length has passed.
class NullSoundBackend final : public SoundBackend {
public:
    struct Voice {
        std::string clip;
        float volume = 0;
        bool loop = false;
        bool paused = false;
        double position = 0;  // seconds into the clip
        double length = 0;
    };

    bool LoadClip(const SoundClip& clip) override;
    int Play(const std::string& clip, float volume, bool loop) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsFinished(int voice) const override;
    void Update(double realSeconds) override;

    // The voice, or null when it has ended.
    const Voice* voice(int v) const;
    size_t voiceCount() const { return voices_.size(); }

private:
    std::map<std::string, double> lengths_;
    std::map<int, Voice> voices_;
    int next_ = 0;
};

// Every character advances half the font size.
class FixedAdvanceMeasurer : public TextMeasurer {
public:
    float Width(std::string_view text, float fontSizePx, bool bold) const override;
    float LineHeight(float fontSizePx) const override { return fontSizePx * 1.25f; }
    float Ascent(float fontSizePx) const override { return fontSizePx; }
};

class HeadlessBackend final : public Backend {
public:
    // The one the engine falls back on.
    static HeadlessBackend& Get();

    std::string name() const override { return "headless"; }
    RenderBackend* renderBackend() override { return nullptr; }
    void Present() override {}
    std::unique_ptr<SoundBackend> OpenMixer() override { return std::make_unique<NullSoundBackend>(); }
    const TextMeasurer& measurer() const override { return measurer_; }
    bool PumpEvents() override { return true; }
    int width() const override { return UiScreen::width(); }
    int height() const override { return UiScreen::height(); }

private:
    FixedAdvanceMeasurer measurer_;
};

}  // namespace engine
