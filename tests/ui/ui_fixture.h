// A canvas on a 1920x1080 window and small helpers to build widget trees.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/ui.h"

namespace uitest {

using namespace engine;

// These are EXPECT checks, so a wrong rectangle reports the bad fields together instead of
// stopping at the first; eps leaves room for float rounding in the layout.
inline void ExpectRectNear(const Rect& actual, const Rect& expected, float eps = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UiScreen::SetSize(1920, 1080);
        EnsureUiSystems();
        canvas = MakeCanvas("Canvas", 0);
        canvasRt = canvas->rectTransform();
    }
    // The screen size is static and outlives the fixture, so it is put back here in case a test
    // changed it.
    void TearDown() override { UiScreen::SetSize(1920, 1080); }

    Canvas* MakeCanvas(const std::string& name, int order) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name);
        Canvas* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        go->AddComponent<CanvasScaler>();
        return c;
    }

    // A rectangle under `parent` (the canvas when null).
    RectTransform* MakeRect(const std::string& name, RectTransform* parent, Vector2 anchorMin,
                            Vector2 anchorMax, Vector2 pivot, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, parent ? parent : canvasRt);
        // The cast holds because CreateWith<RectTransform> gave the object that kind of transform.
        auto* rt = static_cast<RectTransform*>(&go->transform());
        rt->SetLayout(anchorMin, anchorMax, pivot, pos, size);
        return rt;
    }
    // A centred rectangle at a screen-pixel position (the canvas has scale 1).
    RectTransform* MakeBox(const std::string& name, Vector2 centre, Vector2 size,
                           RectTransform* parent = nullptr) {
        // With both anchors at {0, 0} the position counts from the parent's low corner: centre
        // {500, 500} with size {400, 40} covers x 300 to 700 and y 480 to 520. Under another
        // parent it is an offset inside that parent.
        return MakeRect(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
    }
    Button* MakeButton(const std::string& name, Vector2 centre, Vector2 size, int* clicks,
                       RectTransform* parent = nullptr) {
        RectTransform* rt = MakeBox(name, centre, size, parent);
        rt->gameObject().AddComponent<Image>();
        Button* b = rt->gameObject().AddComponent<Button>();
        // The listener keeps the pointer, so the counter must outlive the last press. Null leaves
        // the button without a listener.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Tap(float x, float y) {
        // Injected input is taken up by a frame, so one is run before the caller checks the
        // result.
        Input::InjectTap(x, y);
        engine.Frame(1.0 / 60.0);
    }
    void Frames(int n) { engine.RunFrames(n); }

    Engine engine;
    Canvas* canvas = nullptr;
    RectTransform* canvasRt = nullptr;
};

}  // namespace uitest
