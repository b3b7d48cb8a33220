// Toasts: the overlay's fade sequence and the lookup of the overlay in use.
#include "game/util/toast.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(CustomToast) {
    t.Field("canvasGroup", &CustomToast::canvasGroup);
    t.Field("text", &CustomToast::text);
    t.Field("showTime", &CustomToast::showTime);
    t.Field("animaTime", &CustomToast::animaTime);
}

Ref<CustomToast> ToastMessage::m_customToastInstance;

void CustomToast::Start() {
    if (CanvasGroup* g = canvasGroup.get()) g->alpha = 0;
}

void CustomToast::Show(const std::string& message) {
    if (sequence_.running()) StopCoroutine(sequence_);
    sequence_ = RoutineHandle{};
    if (CanvasGroup* g = canvasGroup.get()) g->alpha = 0;
    if (Text* label = text.get()) label->text = message;
    if (gameObject().activeInHierarchy()) sequence_ = StartCoroutine(Sequence());
}

Routine CustomToast::Sequence() {
    // Real time, so that a toast still runs its course while game time is frozen.
    auto fade = [this](float from, float to, float elapsed) {
        if (CanvasGroup* g = canvasGroup.get())
            g->alpha = animaTime > 0 ? from + (to - from) * Mathf::Clamp01(elapsed / animaTime) : to;
    };
    for (float t = 0; t < animaTime;) {
        co_await NextFrame{};
        t += Time::unscaledDeltaTime();
        fade(0, 1, t);
    }
    fade(0, 1, animaTime);
    co_await RealSeconds{showTime};
    for (float t = 0; t < animaTime;) {
        co_await NextFrame{};
        t += Time::unscaledDeltaTime();
        fade(1, 0, t);
    }
    fade(1, 0, animaTime);
}

void ToastMessage::ShowCustom(const std::string& message) {
    if (!m_customToastInstance) m_customToastInstance = Ref<CustomToast>(FindObjectOfType<CustomToast>());
    if (CustomToast* t = m_customToastInstance.get()) t->Show(message);
}

}  // namespace game
