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

Ref<CustomToast>& ToastMessage::m_customToastInstance() {
    struct Found {
        Ref<CustomToast> overlay;
    };
    return EngineLocal<Found>().overlay;
}

void CustomToast::Start() {
    if (CanvasGroup* g = canvasGroup.get()) g->alpha = 0;
}

void CustomToast::Show(const std::string& message) {
    // The sequence is tagged with this overlay, so a new message cuts the old one short.
    Tween::Kill(this);
    CanvasGroup* g = canvasGroup.get();
    if (g) g->alpha = 0;
    if (Text* label = text.get()) label->text = message;
    if (!g) return;
    Ref<CanvasGroup> group(g);
    auto fade = [group](float to, float seconds) {
        return Tween::To([group] { return group ? group->alpha : 0.0f; },
                         [group](float a) {
                             if (group) group->alpha = a;
                         },
                         to, seconds)
            .SetTarget(group.get());
    };
    // Real time, so that a toast still runs its course while game time is frozen.
    Sequence::Create()
        .SetTarget(this)
        .SetUpdate(true)
        .Append(fade(1, animaTime))
        .AppendInterval(showTime)
        .Append(fade(0, animaTime));
}

void ToastMessage::ShowCustom(const std::string& message) {
    Ref<CustomToast>& found = m_customToastInstance();
    if (!found) found = Ref<CustomToast>(FindObjectOfType<CustomToast>());
    if (CustomToast* t = found.get()) t->Show(message);
}

}  // namespace game
