// The base of every screen and popup: shown and hidden by the screen manager
// with a short appear or disappear effect, telling its subclass when it has
// been shown (one frame later) or hidden (at once).
//
// Effects are tweens of 0.2 s of real time, so that a screen still opens while a
// tip has frozen game time. Every appear effect first puts back what an earlier
// disappear effect changed (opacity, the panel's or the screen's scale), so a
// screen shown again always ends up fully visible.
//
// A subclass is a small controller over a layout file (docs/screens.md): it is
// told when its layout has been built (OnLoaded), shown (OnShow) and hidden
// (OnHide), and answers every button press of its layout through OnPress with
// the button object's name. The back key reaches it through OnBack when it is
// the top screen.
#pragma once

#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/tips/add_situational_tips.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace game {

// An optional listener a screen is given; screens that use one cast it to what they need.
class IGuiListener {
public:
    virtual ~IGuiListener() = default;
};

class GUIScreen : public engine::Component {
    ENGINE_COMPONENT(GUIScreen, engine::Component)
public:
    ENGINE_NESTED_ENUM(EffectType, Scale = 0, Alpha = 1, None = 2)

    // Seconds of real time an effect takes.
    static constexpr float kEffectDuration = 0.2f;

    void Show();
    void Hide();
    void SetGuiListener(IGuiListener* listener);
    void ClearListener();

    bool IsShowed() const { return showed; }
    bool IsCanCloseEvent() const { return isCanCloseEvent; }
    game::ScreenLayer ScreenLayer() const { return guiLayer; }
    int OffsetZ() const { return offsetZ; }
    void SetOffsetZ(int value) { offsetZ = value; }
    // Whether an appear or disappear animation is still running.
    bool IsEffectRunning() const { return effect_.IsActive(); }

    // Shows the tutorial tip of this screen that is due (screens that have tips override it).
    virtual void ShowTips() {}
    // The back key (Escape) while this is the top screen; true when it was used.
    virtual bool OnBack() { return false; }

    // Plays a clip through the sound manager; an empty name (no clip set) plays nothing.
    static void PlayClip(const std::string& clip);

    game::ScreenLayer guiLayer = game::ScreenLayer::None;
    int offsetZ = 0;
    EffectType appearEffect = EffectType::None;
    EffectType fadeEffect = EffectType::None;
    engine::Ref<engine::RectTransform> panelScreenTransform;
    bool isCanCloseEvent = false;
    // Tutorial tips this screen can show, looked up by IdSituationalTip.
    std::vector<AddSituationalTips> situationalTipsList;
    // The widget the keyboard focus starts on when it comes to this screen (optional).
    engine::Ref<engine::Selectable> firstFocus;

    void Awake() override;
    void OnDestroy() override;

protected:
    // The layout has been built and its references bound (once, when the screen is created).
    virtual void OnLoaded() {}
    // A button of the layout was pressed; `widget` is the button object's name.
    virtual void OnPress(const std::string& widget) { (void)widget; }
    // Presses the button as a tap would, when it is there and can be pressed; whether it was.
    static bool PressIfUsable(const engine::Ref<engine::Button>& button);
    // The tip of this screen for a tutorial step, or null.
    const AddSituationalTips* FindTip(int idTutor) const;
    // The tip of the tutorial's current step (its id in `id`); without one, logs
    // "FAIL TUTOR id = " + id at error level and returns null. With `announce`, a found
    // tip is logged as "START TUTOR id = " + id.
    const AddSituationalTips* DueTip(int& id, bool announce) const;
    // Routes a button made after loading (a list entry) to OnPress under `widget`,
    // replacing the binding it had from this screen.
    void BindPress(engine::Button& button, const std::string& widget);

    virtual void UpdateListener() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void EndEffect() {}

    bool showed = false;
    engine::Ref<IGuiListener> gameListener;

private:
    engine::Transform& EffectTarget() const;
    engine::CanvasGroup& GroupOf(engine::Transform& target);
    void StopEffect();
    engine::Routine ShowNextFrame();
    // Animates the opacity or a scale from where it stands to 1 (appearing) or 0.
    void Animate(int kind, bool appearing);
    engine::Tweener effect_;
    struct PressBinding {
        engine::Ref<engine::Button> button;
        int handle = 0;
    };
    std::vector<PressBinding> presses_;
};

}  // namespace game
