// GUIScreen: showing, hiding and the appear / disappear effects.
#include "game/screens/gui_screen.h"

#include "game/core/audio.h"
#include "game/tips/situational_tips_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(GUIScreen) {
    t.Field("guiLayer", &GUIScreen::guiLayer);
    t.Field("offsetZ", &GUIScreen::offsetZ);
    t.Field("appearEffect", &GUIScreen::appearEffect);
    t.Field("fadeEffect", &GUIScreen::fadeEffect);
    t.Field("panelScreenTransform", &GUIScreen::panelScreenTransform);
    t.Field("isCanCloseEvent", &GUIScreen::isCanCloseEvent);
    t.Field("situationalTipsList", &GUIScreen::situationalTipsList);
    t.Field("firstFocus", &GUIScreen::firstFocus);
}

namespace {

// kPanelScale is used only when panelScreenTransform is set; without a panel, EffectType::Scale
// falls back to kScreenScale on the screen's own transform.
enum Kind { kAlpha, kPanelScale, kScreenScale };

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
    effect_.Kill();
    effect_ = Tweener{};
}

Routine GUIScreen::ShowNextFrame() {
    co_await NextFrame{};
    OnShow();
}

void GUIScreen::Animate(int kind, bool appearing) {
    float to = appearing ? 1.0f : 0.0f;
    // The callbacks hold Refs and test them on each run, because the screen or its group may be
    // destroyed before the tween ends.
    Ref<GUIScreen> self(this);
    if (kind == kAlpha) {
        CanvasGroup* g = &GroupOf(EffectTarget());
        Ref<CanvasGroup> group(g);
        effect_ = Tween::To([group] { return group ? group->alpha : 0.0f; },
                            [group](float a) {
                                if (group) group->alpha = a;
                            },
                            to, kEffectDuration)
                      .SetTarget(g);
    } else {
        Transform& target = kind == kScreenScale ? transform() : EffectTarget();
        effect_ = Tween::Scale(target, to, kEffectDuration);
        // The whole screen grows and shrinks with an exponential ease-out; the panel
        // keeps the tweens' default curve.
        if (kind == kScreenScale) effect_.SetEase(Ease::OutExpo);
    }
    effect_.SetUpdate(true).OnComplete([self, kind, appearing] {
        GUIScreen* s = self.get();
        if (!s) return;
        if (!appearing) {
            // Deactivation waits for the end of the disappear effect, so the object stays active
            // while it fades although IsShowed has been false since Hide began.
            s->gameObject().SetActive(false);
            return;
        }
        if (kind == kScreenScale) SetScale(s->transform(), 1);
        if (kind == kPanelScale) {
            if (RectTransform* panel = s->panelScreenTransform.get()) SetScale(*panel, 1);
            // Of the effects here, only a finished panel scale-in calls EndEffect; alpha,
            // whole-screen scale and EffectType::None do not.
            s->EndEffect();
        }
    });
}

// Order matters: the old effect is killed before anything is reset, the object is activated before
// activeInHierarchy is tested, and the reset to 1 comes before the appear effect writes its 0.
// Reversing the last two would leave nothing to animate.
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

    // Under an inactive parent the screen is marked shown and restored to full size and opacity,
    // but no effect starts and OnShow is not scheduled.
    if (gameObject().activeInHierarchy()) {
        switch (appearEffect) {
            case EffectType::None:
                break;
            case EffectType::Alpha:
                GroupOf(EffectTarget()).alpha = 0;
                Animate(kAlpha, true);
                break;
            case EffectType::Scale:
                if (panel) {
                    SetScale(*panel, 0);
                    Animate(kPanelScale, true);
                } else {
                    SetScale(transform(), 0);
                    Animate(kScreenScale, true);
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
        Animate(kAlpha, false);
    } else {
        Animate(panel ? kPanelScale : kScreenScale, false);
    }
    OnHide();
}

void GUIScreen::Awake() {
    // Every button of the layout answers through OnPress with its object's name.
    std::vector<Button*> buttons;
    gameObject().GetComponentsInChildren(buttons, true);
    for (Button* b : buttons)
        BindPress(*b, b->gameObject().name());
    // Comes after the binding loop, so a subclass can rebind a layout button under another name
    // here and BindPress drops the default binding.
    OnLoaded();
}

void GUIScreen::OnDestroy() {
    for (PressBinding& p : presses_)
        if (Button* b = p.button.get()) b->onClick.RemoveListener(p.handle);
    presses_.clear();
}

// The pass over presses_ removes entries whose button is gone and any earlier binding of this
// button, keeping one per button: a list entry bound as "row0" and later as "row2" reports only
// "row2".
void GUIScreen::BindPress(Button& button, const std::string& widget) {
    for (auto it = presses_.begin(); it != presses_.end();)
        if (!it->button || it->button.get() == &button) {
            if (Button* b = it->button.get()) b->onClick.RemoveListener(it->handle);
            it = presses_.erase(it);
        } else {
            ++it;
        }
    Ref<GUIScreen> self(this);
    int handle = button.onClick.AddListener([self, widget] {
        if (GUIScreen* s = self.get()) s->OnPress(widget);
    });
    presses_.push_back({Ref<Button>(&button), handle});
}

bool GUIScreen::PressIfUsable(const Ref<Button>& button) {
    Button* b = button.get();
    if (!b || !b->gameObject().activeInHierarchy() || !b->IsInteractable()) return false;
    b->Press();
    return true;
}

const AddSituationalTips* GUIScreen::FindTip(int idTutor) const {
    for (const AddSituationalTips& tip : situationalTipsList)
        if (tip.IdSituationalTip == idTutor) return &tip;
    return nullptr;
}

// `id` is written before the lookup, so the caller gets the current step even when the result is
// null. The pointer refers into situationalTipsList, so changing that list can invalidate it.
const AddSituationalTips* GUIScreen::DueTip(int& id, bool announce) const {
    id = SituationalTipsController::Instance()->IdTutor;
    const AddSituationalTips* tip = FindTip(id);
    if (!tip) {
        Debug::LogError("FAIL TUTOR id = " + std::to_string(id));
        return nullptr;
    }
    if (announce) Debug::Log("START TUTOR id = " + std::to_string(id));
    return tip;
}

void GUIScreen::PlayClip(const std::string& clip) {
    if (clip.empty()) return;
    audio::PlaySound(clip, audio::PlayOptions{});
}

// The field changes before UpdateListener runs, so an override reads the new listener from
// gameListener, or an empty one after ClearListener.
void GUIScreen::SetGuiListener(IGuiListener* listener) {
    gameListener = Ref<IGuiListener>(listener);
    UpdateListener();
}

void GUIScreen::ClearListener() {
    gameListener.reset();
    UpdateListener();
}

}  // namespace game
