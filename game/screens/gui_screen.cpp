// GUIScreen: showing, hiding and the appear / disappear effects.
#include "game/screens/gui_screen.h"

#include <cmath>

namespace game {

using namespace engine;

ENGINE_REGISTER(GUIScreen) {
    t.Field("guiLayer", &GUIScreen::guiLayer);
    t.Field("offsetZ", &GUIScreen::offsetZ);
    t.Field("appearEffect", &GUIScreen::appearEffect);
    t.Field("fadeEffect", &GUIScreen::fadeEffect);
    t.Field("panelScreenTransform", &GUIScreen::panelScreenTransform);
    t.Field("isCanCloseEvent", &GUIScreen::isCanCloseEvent);
}

namespace {

enum Kind { kAlpha, kPanelScale, kScreenScale };

float OutExpo(float t) {
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
// The easing the panel animations use when the screen does not ask for one.
float OutQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}

void SetScale(Transform& t, float s) {
    t.SetLocalScale({s, s, s});
}

}  // namespace

Transform& GUIScreen::EffectTarget() const {
    RectTransform* panel = panelScreenTransform.get();
    return panel ? static_cast<Transform&>(*panel) : transform();
}

CanvasGroup& GUIScreen::GroupOf(Transform& target) {
    GameObject& go = target.gameObject();
    if (CanvasGroup* g = go.GetComponent<CanvasGroup>()) return *g;
    return *go.AddComponent<CanvasGroup>();
}

void GUIScreen::StopEffect() {
    // A running disappear animation must not deactivate a screen shown again.
    if (effect_.running()) StopCoroutine(effect_);
    effect_ = RoutineHandle{};
}

Routine GUIScreen::ShowNextFrame() {
    co_await NextFrame{};
    OnShow();
}

Routine GUIScreen::Animate(int kind, bool appearing) {
    Ref<Transform> target(kind == kScreenScale ? &transform() : &EffectTarget());
    float from = appearing ? 0.0f : (kind == kAlpha ? GroupOf(*target).alpha : target->localScale().x);
    float to = appearing ? 1.0f : 0.0f;
    auto ease = kind == kScreenScale ? OutExpo : OutQuad;
    float elapsed = 0;
    while (elapsed < kEffectDuration) {
        co_await NextFrame{};
        if (!target) co_return;  // the panel went away with its animation
        elapsed += Time::unscaledDeltaTime();
        float k = ease(Mathf::Clamp01(elapsed / kEffectDuration));
        float v = from + (to - from) * k;
        if (kind == kAlpha)
            GroupOf(*target).alpha = v;
        else
            SetScale(*target, v);
    }
    if (appearing) {
        if (kind != kAlpha) SetScale(*target, 1);
        if (kind == kPanelScale) EndEffect();
    } else {
        gameObject().SetActive(false);
    }
}

void GUIScreen::Show() {
    showed = true;
    StopEffect();
    gameObject().SetActive(true);
    // Whatever an earlier disappear effect left behind is put back first.
    SetScale(transform(), 1);
    RectTransform* panel = panelScreenTransform.get();
    if (panel) SetScale(*panel, 1);
    if (CanvasGroup* g = gameObject().GetComponent<CanvasGroup>()) g->alpha = 1;
    if (panel)
        if (CanvasGroup* g = panel->GetComponent<CanvasGroup>()) g->alpha = 1;

    if (gameObject().activeInHierarchy()) {
        switch (appearEffect) {
            case EffectType::None:
                break;
            case EffectType::Alpha:
                GroupOf(EffectTarget()).alpha = 0;
                effect_ = StartCoroutine(Animate(kAlpha, true));
                break;
            case EffectType::Scale:
                if (panel) {
                    SetScale(*panel, 0);
                    effect_ = StartCoroutine(Animate(kPanelScale, true));
                } else {
                    SetScale(transform(), 0);
                    effect_ = StartCoroutine(Animate(kScreenScale, true));
                }
                break;
        }
        StartCoroutine(ShowNextFrame());
    }
}

void GUIScreen::Hide() {
    showed = false;
    StopEffect();
    RectTransform* panel = panelScreenTransform.get();
    if (fadeEffect == EffectType::None || !gameObject().activeInHierarchy()) {
        // Nothing to animate: the screen goes at once (or is already out of sight).
        gameObject().SetActive(false);
    } else if (fadeEffect == EffectType::Alpha) {
        effect_ = StartCoroutine(Animate(kAlpha, false));
    } else {
        effect_ = StartCoroutine(Animate(panel ? kPanelScale : kScreenScale, false));
    }
    OnHide();
}

void GUIScreen::SetGuiListener(IGuiListener* listener) {
    gameListener = Ref<IGuiListener>(listener);
    UpdateListener();
}

void GUIScreen::ClearListener() {
    gameListener.reset();
    UpdateListener();
}

}  // namespace game
