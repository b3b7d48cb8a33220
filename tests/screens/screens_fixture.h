// Test screens and a scene with a canvas and a screen manager.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/screens/gui_controller.h"
#include "platform/ui.h"

namespace screentest {

using namespace engine;
using game::GUIController;
using game::GUIScreen;
using game::ScreenLayer;

// Counts what the manager tells it.
class CountingScreen : public GUIScreen {
    ENGINE_COMPONENT(CountingScreen, GUIScreen)
public:
    int shows = 0, hides = 0, endEffects = 0, listenerUpdates = 0;
    game::IGuiListener* listener() const { return gameListener.get(); }

protected:
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
    void EndEffect() override { ++endEffects; }
    void UpdateListener() override { ++listenerUpdates; }
};

class ScreenA : public CountingScreen {
    ENGINE_COMPONENT(ScreenA, CountingScreen)
};
class ScreenB : public CountingScreen {
    ENGINE_COMPONENT(ScreenB, CountingScreen)
};
// A subclass: FoundScreen<ScreenA> must not find it.
class ScreenASub : public ScreenA {
    ENGINE_COMPONENT(ScreenASub, ScreenA)
};
class ScreenMissing : public CountingScreen {
    ENGINE_COMPONENT(ScreenMissing, CountingScreen)
};

// A popup whose close button is required and whose title is optional.
class TestPopupScreen : public CountingScreen {
    ENGINE_COMPONENT(TestPopupScreen, CountingScreen)
public:
    Ref<Button> closeButton;
    Ref<TextMeshProUGUI> titleText;
};

class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UiScreen::SetSize(1920, 1080);
        EnsureUiSystems();
        GameObject* canvasGo = GameObject::CreateWith<RectTransform>("Canvas");
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<CanvasScaler>();
        canvasRt = static_cast<RectTransform*>(&canvasGo->transform());
        gui = canvasGo->AddComponent<GUIController>();
        gui->CanvasRectTransform = Ref<RectTransform>(canvasRt);
    }

    template <class T>
    T* MakeScreen(const std::string& name, ScreenLayer layer, int offset = 0) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, canvasRt);
        auto* rt = static_cast<RectTransform*>(&go->transform());
        rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        T* s = go->AddComponent<T>();
        s->guiLayer = layer;
        s->offsetZ = offset;
        gui->currentScreens.push_back(Ref<GUIScreen>(s));
        return s;
    }
    // Runs the manager's start: the placed screens join and are shown.
    void Start() { engine.Frame(1.0 / 60); }
    void Frames(int n) { engine.RunFrames(n); }

    Engine engine;
    RectTransform* canvasRt = nullptr;
    GUIController* gui = nullptr;
};

}  // namespace screentest
