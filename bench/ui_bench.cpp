// User-interface figures: layout and hit testing of a screen-sized widget tree.
#include <chrono>

#include "bench/figures.h"
#include "platform/ui.h"

namespace {

using namespace engine;

RectTransform* Rect_(const std::string& name, Transform* parent, Vector2 aMin, Vector2 aMax, Vector2 pos,
                     Vector2 size) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* rt = static_cast<RectTransform*>(&go->transform());
    rt->SetLayout(aMin, aMax, {0.5f, 0.5f}, pos, size);
    return rt;
}

// 10 screens of 5 panels of 10 widgets (a button with an image, or a label):
// 500 widgets under 60 containers, laid out against the window like real screens.
void BuildTree(RectTransform* canvas) {
    for (int s = 0; s < 10; ++s) {
        RectTransform* screen = Rect_("Screen" + std::to_string(s), canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        for (int p = 0; p < 5; ++p) {
            RectTransform* panel =
                Rect_("Panel", screen, {0.2f * p, 0.1f}, {0.2f * p + 0.18f, 0.9f}, {0, 0}, {0, 0});
            panel->gameObject().AddComponent<CanvasGroup>();
            for (int w = 0; w < 10; ++w) {
                float y = 0.1f * w;
                RectTransform* widget = Rect_("W", panel, {0.05f, y}, {0.95f, y + 0.08f}, {0, 0}, {0, 0});
                if (w % 2 == 0) {
                    widget->gameObject().AddComponent<Image>();
                    widget->gameObject().AddComponent<Button>();
                } else {
                    widget->gameObject().AddComponent<TextMeshProUGUI>()->text = "Level " + std::to_string(w);
                }
            }
        }
    }
}

// One iteration: the window changes size (every rectangle is laid out again), the
// hit list is rebuilt and ten taps are resolved.
QUEN_FIGURE("ui.layout_us_500_widgets", [](benchmark::State& state) {
    Engine engine;
    UiScreen::SetSize(1920, 1080);
    EnsureUiSystems();
    GameObject* root = GameObject::CreateWith<RectTransform>("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();
    BuildTree(static_cast<RectTransform*>(&root->transform()));
    UiSystem& ui = engine.System<UiSystem>();
    const Vector2 taps[10] = {{100, 100},  {300, 500},   {700, 900}, {960, 540},  {1200, 200},
                              {1500, 700}, {1800, 1000}, {50, 1050}, {1000, 100}, {640, 360}};
    bool big = false;
    long iterations = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        big = !big;
        UiScreen::SetSize(big ? 2560 : 1920, big ? 1440 : 1080);
        ui.Rebuild(false);
        int hits = 0;
        for (const Vector2& t : taps)
            hits += ui.HitTest(t) != nullptr;
        benchmark::DoNotOptimize(hits);
        ++iterations;
    }
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    bench::ReportFigure(state, iterations ? us / static_cast<double>(iterations) : 0.0, "us");
    UiScreen::SetSize(1920, 1080);
});

// The same tree flattened for drawing (the renderer's share of a frame).
QUEN_FIGURE("ui.draw_list_us_500_widgets", [](benchmark::State& state) {
    Engine engine;
    UiScreen::SetSize(1920, 1080);
    EnsureUiSystems();
    GameObject* root = GameObject::CreateWith<RectTransform>("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();
    BuildTree(static_cast<RectTransform*>(&root->transform()));
    UiSystem& ui = engine.System<UiSystem>();
    long iterations = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.BuildDrawList().size());
        ++iterations;
    }
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    bench::ReportFigure(state, iterations ? us / static_cast<double>(iterations) : 0.0, "us");
});

}  // namespace
