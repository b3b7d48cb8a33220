// Short on-screen messages: a small overlay fades in, holds and fades out; a new
// message cuts the one on screen short and starts over.
#pragma once

#include <string>

#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace game {

class CustomToast : public engine::Component {
    ENGINE_COMPONENT(CustomToast, engine::Component)
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Text> text;
    // Seconds of real time the message stays fully visible, and each fade takes.
    float showTime = 0.8f;
    float animaTime = 0.2f;

    // Plays the message on this overlay.
    void Show(const std::string& message);
    bool IsShowing() const { return engine::Tween::IsTweening(this); }

    void Start() override;
};

class ToastMessage {
public:
    // Shows a short message on the first live overlay of the scene; nothing without one.
    static void ShowCustom(const std::string& message);

private:
    // The overlay found last, per engine.
    static engine::Ref<CustomToast>& m_customToastInstance();
};

}  // namespace game
