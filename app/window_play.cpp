/*
 * Draws the level overlay and turns clicks and keys into changes of the game mode. Requests from
 * levels and objects arrive through hooks and mostly just store text or a callback; AfterFrame
 * then notices a newly loaded level, handles keys and the win, and ends with Refresh, which sets
 * the overlay from the current mode. Two members carry state between these paths: start_, which is
 * non-empty exactly while a briefing waits for its button, and rewinding_, which blocks pausing
 * and rewinding until the rewind's callback has run. The overlay is built on first need and again
 * for each new level instance.
 */
#include "app/window_play.h"

#include <fmt/format.h>

#include "game/core/game_manager.h"
#include "game/core/open_level.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "platform/input.h"

namespace app {

using namespace engine;
using game::GameModeEnum;

namespace {

game::Quenrith* Root() {
    return game::Quenrith::IsAwake() ? game::Quenrith::Instance() : nullptr;
}

game::Level* CurrentLevel() {
    game::Quenrith* q = Root();
    return q && q->ControllerLevels() ? q->ControllerLevels()->CurrentLevel() : nullptr;
}

// Reports None while the root or its mode controller is absent, so the mode tests in the actions
// below simply fail.
GameModeEnum Mode() {
    game::Quenrith* q = Root();
    return q && q->ControllerGameMode() ? q->ControllerGameMode()->CurrentGameMode() : GameModeEnum::None;
}

// The cast is unchecked: pass only objects created with CreateWith<RectTransform>.
RectTransform* Rect(GameObject* go) {
    return static_cast<RectTransform*>(&go->transform());
}

const Color kPanel{0.08f, 0.1f, 0.14f, 0.78f};
const Color kButton{0.18f, 0.45f, 0.85f, 1};
const Color kCaption{1, 1, 1, 1};

}  // namespace

WindowPlay::WindowPlay() {
    // The lambdas hold `this`, so the hooks must not stay installed beyond this object's life;
    // their tokens are kept in hooks_.
    hooks_.push_back(game::StatePopup().Install([this](const game::StatePopupRequest& r) { ShowStates(r); }));
    game::LevelScreenHooks& screens = game::LevelScreens();
    hooks_.push_back(
        screens.showBriefing.Install([this](const game::BriefingRequest& r) { ShowBriefing(r); }));
    hooks_.push_back(
        screens.showFail.Install([this](game::TypeFailEnum t, const std::string& key) { ShowFail(t, key); }));
    hooks_.push_back(
        screens.showSkip.Install([this](game::TypeFailEnum t, const std::string& key) { ShowFail(t, key); }));
}

WindowPlay::~WindowPlay() = default;

std::string WindowPlay::Text(const std::string& key) const {
    return game::DLocalizationManager::Instance()->GetLocalText(key);
}

void WindowPlay::OpenLastLevel() {
    OpenLevel(game::DataManager::Instance()->GetLastLevel());
}

void WindowPlay::OpenLevel(int idLevel) {
    game::OpenLevel(idLevel, game::LevelEntry::ThroughLoading);
}

// ============================================================================
// THE OVERLAY
// ============================================================================

TextMeshProUGUI* WindowPlay::Label(const std::string& name, Transform* parent, Vector2 anchor,
                                   Vector2 position, Vector2 size, float fontSize) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    // One point serves as both anchors and the pivot, so `position` is the offset from that point
    // of the parent to the same point of the label.
    Rect(go)->SetLayout(anchor, anchor, anchor, position, size);
    auto* label = go->AddComponent<TextMeshProUGUI>();
    label->fontSize = fontSize;
    label->color = kCaption;
    // Text must not catch taps, or a caption would cover the button it lies on.
    label->raycastTarget = false;
    return label;
}

Button* WindowPlay::MakeButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                               Vector2 size, std::function<void()> onClick) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    Rect(go)->SetLayout(anchor, anchor, anchor, position, size);
    Image* image = go->AddComponent<Image>();
    image->sprite = "button";
    image->color = kButton;
    Button* button = go->AddComponent<Button>();
    button->onClick.AddListener(std::move(onClick));
    // SetCaption finds this child by the name "Caption", so the two must agree.
    TextMeshProUGUI* caption = Label("Caption", &go->transform(), {0.5f, 0.5f}, {0, 0}, size, 40);
    caption->alignment = TextAlignmentOptions::Center;
    return button;
}

void WindowPlay::SetCaption(Button* button, const std::string& text) {
    if (!button) return;
    if (Transform* t = button->transform().Find("Caption"))
        if (auto* label = t->gameObject().GetComponent<TextMeshProUGUI>()) label->text = text;
}

// Makes a whole new object tree and points every Ref at it. Callers first check that canvas_ is
// empty or reset it, otherwise a second overlay would appear beside the first.
void WindowPlay::Build() {
    GameObject* root = GameObject::CreateWith<RectTransform>("WindowPlay");
    root->AddComponent<Canvas>()->sortingOrder = 10;
    root->AddComponent<CanvasScaler>();
    canvas_ = Ref<GameObject>(root);
    Transform* t = &root->transform();

    // The level's title and the energy are on the top bar screen; the overlay keeps the clock.
    status_ = Ref<TextMeshProUGUI>(Label("Status", t, {0, 0}, {220, 90}, {400, 100}, 44));

    GameObject* brief = GameObject::CreateWith<RectTransform>("Briefing", t);
    Rect(brief)->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {1500, 520});
    brief->AddComponent<Image>()->color = kPanel;
    briefing_ = Ref<GameObject>(brief);
    story_ =
        Ref<TextMeshProUGUI>(Label("Story", &brief->transform(), {0.5f, 0.5f}, {0, 90}, {1400, 300}, 54));
    story_->alignment = TextAlignmentOptions::Center;
    message_ = Ref<TextMeshProUGUI>(Label("Message", t, {0.5f, 0.5f}, {0, 260}, {1500, 200}, 60));
    message_->alignment = TextAlignmentOptions::Center;
    hint_ = Ref<TextMeshProUGUI>(Label("Hint", t, {0.5f, 0}, {0, 190}, {1800, 80}, 36));
    hint_->alignment = TextAlignmentOptions::Center;

    startButton_ =
        Ref<Button>(MakeButton("Start", &brief->transform(), {0.5f, 0.5f}, {0, -150}, {420, 120}, [this] {
            // The callback is moved out before it runs, so it is used once. A moved-from
            // std::function has an unspecified value, hence the explicit null, which also tells
            // Refresh that the briefing is over.
            if (auto start = std::move(start_)) start();
            start_ = nullptr;
        }));
    pauseButton_ =
        Ref<Button>(MakeButton("Pause", t, {0.5f, 0}, {-320, 90}, {360, 110}, [this] { PauseOrResume(); }));
    rewindButton_ =
        Ref<Button>(MakeButton("Rewind", t, {0.5f, 0}, {80, 90}, {360, 110}, [this] { Rewind(); }));
    nextButton_ = Ref<Button>(MakeButton("Next", t, {0.5f, 0}, {480, 90}, {360, 110}, [this] { GoOn(); }));

    GameObject* states = GameObject::CreateWith<RectTransform>("States", t);
    Rect(states)->SetLayout({0, 0}, {0, 0}, {0.5f, 0}, {0, 0}, {520, 330});
    states->AddComponent<Image>()->color = kPanel;
    statesPanel_ = Ref<GameObject>(states);
    states->SetActive(false);
}

void WindowPlay::ShowBriefing(const game::BriefingRequest& request) {
    if (!canvas_) Build();
    story_->text = Text(request.keyDesctirpyionLevel);
    // Storing the callback is what opens the briefing: the next Refresh shows the panel because
    // start_ is set.
    start_ = request.start;
    SetCaption(startButton_.get(), Text(request.keyStartLevel.empty() ? "Next" : request.keyStartLevel));
    message_->text.clear();
}

void WindowPlay::ShowFail(game::TypeFailEnum typeFail, const std::string& keyNameObject) {
    if (!canvas_) Build();
    // Only the text is prepared here; Refresh displays it once the mode is FailMode. "Death_text"
    // is itself a format string known only at run time, filled with the object's translated name.
    if (typeFail == game::TypeFailEnum::CarDamage)
        failText_ = Text("CarCrash_text");
    else
        failText_ = fmt::format(fmt::runtime(Text("Death_text")), Text(keyNameObject));
}

void WindowPlay::ShowStates(const game::StatePopupRequest& request) {
    if (!canvas_) Build();
    // Removes the previous object's label and buttons, so that a second request does not stack its
    // own on top of them.
    HideStates();
    GameObject* panel = statesPanel_.get();
    if (!panel) return;
    // Beside the object, kept inside the window.
    Canvas* c = canvas_->GetComponent<Canvas>();
    float scale = c ? c->scaleFactor() : 1.0f;
    // Window pixels become canvas units, then the panel is raised by 60. With a scale of 2, the
    // point (800, 600) gives (400, 360).
    Vector2 p{request.screenPoint.x / scale, request.screenPoint.y / scale + 60};
    Vector2 size = Rect(panel)->sizeDelta();
    float w = static_cast<float>(UiScreen::width()) / scale,
          h = static_cast<float>(UiScreen::height()) / scale;
    // The panel's pivot is the middle of its bottom edge, so x keeps half a width from each side
    // and y leaves room for the full height above. In a 1920 by 1080 canvas the 520 by 330 panel
    // stays within x 260 to 1660 and y 150 to 620.
    p.x = Mathf::Clamp(p.x, size.x / 2, w - size.x / 2);
    p.y = Mathf::Clamp(p.y, 150.0f, h - size.y - 130.0f);
    Rect(panel)->SetAnchoredPosition(p);
    Label("Name", &panel->transform(), {0.5f, 1}, {0, -50}, {500, 80}, 44)->text =
        Text(request.keyNameObject);
    // Buttons go down from 190 in steps of 120, so two states sit at 190 and 70; a third would
    // start at -50, below the panel's edge.
    float y = 190;
    for (const game::StatePopupState& s : request.states) {
        // Returning to the default state is free, and so is choosing the state already in force;
        // only other choices show a price.
        bool costs = s.idState != request.defaultState && s.idState != request.currentState;
        std::string caption = Text(s.keyName);
        if (costs && request.removeEnergy > 0) caption += fmt::format("  -{}", request.removeEnergy);
        if (s.idState == request.currentState) caption = "> " + caption + " <";
        // The click comes after `request` may be gone, so the lambda gets its own copies.
        auto change = request.changeState;
        int id = s.idState, cost = request.removeEnergy;
        bool pay = id != request.defaultState;
        bool current = id == request.currentState;
        MakeButton("State", &panel->transform(), {0.5f, 0}, {0, y}, {460, 100},
                   [this, change, id, cost, pay, current] {
                       // Energy is spent before the state changes. When it does not suffice, the
                       // state stays as it is and the panel stays open for another choice.
                       if (!current && pay && !game::DataManager::Instance()->SpendEnergy(cost)) {
                           message_->text = Text("low_energy_title");
                           return;
                       }
                       if (!current && change) change(id);
                       // Comes last because it destroys the state buttons, including the one being
                       // pressed; nothing after it should use the captured values.
                       HideStates();
                   });
        y -= 120;
    }
    panel->SetActive(true);
}

bool WindowPlay::ShowsStates() const {
    return statesPanel_ && statesPanel_->activeSelf();
}

Button* WindowPlay::StateButton(int index) const {
    if (!ShowsStates()) return nullptr;
    int seen = 0;
    Transform& panel = statesPanel_->transform();
    // Counts only children with a Button, so the name label is passed over and index 0 is the
    // first state of the request. An index out of range gives nullptr.
    for (int i = 0; i < panel.childCount(); ++i)
        if (Button* b = panel.GetChild(i)->gameObject().GetComponent<Button>())
            if (seen++ == index) return b;
    return nullptr;
}

std::string WindowPlay::Message() const {
    return message_ ? message_->text : std::string();
}

void WindowPlay::HideStates() {
    GameObject* panel = statesPanel_.get();
    if (!panel) return;
    // Goes from the last child to the first, so removing one does not shift those still to be
    // visited.
    for (int i = panel->transform().childCount() - 1; i >= 0; --i)
        DestroyImmediate(&panel->transform().GetChild(i)->gameObject());
    panel->SetActive(false);
}

// ============================================================================
// THE PLAYER'S ACTIONS
// ============================================================================

void WindowPlay::PauseOrResume() {
    game::Quenrith* q = Root();
    if (!q || rewinding_) return;
    if (Mode() == GameModeEnum::VideoMode) {
        q->ControllerGameMode()->SetGameMode(GameModeEnum::TacticalMode);
    } else if (Mode() == GameModeEnum::TacticalMode) {
        // The popup is closed before time runs again, so states can't be picked from it while the
        // level plays.
        HideStates();
        q->ControllerLevels()->StartLevel();
    }
}

void WindowPlay::Rewind() {
    game::Quenrith* q = Root();
    GameModeEnum m = Mode();
    if (!q || rewinding_ || (m != GameModeEnum::TacticalMode && m != GameModeEnum::FailMode)) return;
    HideStates();
    // Set before the call, so that a callback run immediately still leaves the flag false at the
    // end.
    rewinding_ = true;
    // While the mode is still FailMode, Refresh copies this text to the screen each frame, so
    // clearing it removes the failure message as the rewind begins.
    failText_.clear();
    q->ControllerTime()->RewindTimeToStart([this] {
        rewinding_ = false;
        // The root is looked up afresh rather than captured, as it may have gone by the time the
        // rewind ends.
        if (game::Quenrith* root = Root())
            root->ControllerGameMode()->SetGameMode(GameModeEnum::TacticalMode);
    });
}

void WindowPlay::GoOn() {
    game::Quenrith* q = Root();
    if (!q || Mode() != GameModeEnum::WinMode) return;
    int id = game::GameManager::Instance()->CurrentIdLevel();
    int next = q->ControllerLevels()->GetNextLevels(id);
    // A negative result means there is no next level, and the current one is opened again.
    OpenLevel(next >= 0 ? next : id);
}

void WindowPlay::AfterFrame() {
    game::Level* level = CurrentLevel();
    if (!level) return;
    // Compares the instance rather than the level number, so opening the same level again also
    // counts as new and resets the per-level flags.
    if (level->instanceId() != levelRoot_) {
        // A freshly loaded level: its briefing follows a short look at the street.
        levelRoot_ = level->instanceId();
        levelSince_ = Time::realtimeSinceStartup();
        briefingAsked_ = false;
        rewinding_ = false;
        rewarded_ = false;
        failText_.clear();
        canvas_.reset();
        Build();
    }
    // Measured in real time, 0.8 seconds from when the level was first seen. The flag is set
    // first, so the briefing is requested once per instance.
    if (!briefingAsked_ && Time::realtimeSinceStartup() - levelSince_ > 0.8f) {
        briefingAsked_ = true;
        Root()->ShowBriefing();
    }
    if (Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Pause)) {
        // During a briefing the key presses the start button, taking the same path as a click;
        // otherwise it would act on the level behind the panel.
        if (start_)
            startButton_->Press();
        else
            PauseOrResume();
    }
    if (Input::GetKeyDown(KeyCode::Backspace)) Rewind();
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (start_)
            startButton_->Press();
        else
            GoOn();
    }
    // WinMode lasts over many frames; rewarded_ limits the unlock and the energy to one time per
    // loaded level.
    if (Mode() == GameModeEnum::WinMode && !rewarded_) {
        // Winning opens the next level and pays the level's reward.
        rewarded_ = true;
        game::Quenrith* q = Root();
        int id = game::GameManager::Instance()->CurrentIdLevel();
        int next = q->ControllerLevels()->GetNextLevels(id);
        // Takes the id of the level to open, not of the one just won, and is skipped when there is
        // none.
        if (next >= 0) game::DataManager::Instance()->LevelCompleted(next);
        if (const game::LevelInfo* info = q->ControllerLevels()->CurrentLevelInfo())
            game::DataManager::Instance()->AddEnergy(info->rewardEnergy);
    }
    // Runs after the keys and the win, so the overlay shows the mode they led to in this same
    // frame.
    Refresh();
}

void WindowPlay::Refresh() {
    game::Quenrith* q = Root();
    if (!q || !canvas_) return;
    GameModeEnum m = Mode();
    bool briefing = static_cast<bool>(start_);
    briefing_->SetActive(briefing);
    float time = q->ControllerTime()->CurrentTime(), length = q->ControllerTime()->TimeLevel();
    // A time of 3.14 in a level of 20 reads "3.1 / 20 s".
    status_->text = fmt::format("{:.1f} / {:.0f} s", time, length);
    bool playing = m == GameModeEnum::VideoMode || m == GameModeEnum::TacticalMode;
    pauseButton_->gameObject().SetActive(!briefing && playing && !rewinding_);
    SetCaption(pauseButton_.get(), Text(m == GameModeEnum::VideoMode ? "hud_pause" : "hud_play"));
    rewindButton_->gameObject().SetActive(!briefing && !rewinding_ &&
                                          (m == GameModeEnum::TacticalMode || m == GameModeEnum::FailMode));
    SetCaption(rewindButton_.get(), Text(m == GameModeEnum::FailMode ? "hud_reset" : "hud_rewind"));
    nextButton_->gameObject().SetActive(m == GameModeEnum::WinMode);
    SetCaption(nextButton_.get(), Text("win_next"));
    // TacticalMode has no branch, so a low-energy message set by a state button stays up while
    // paused and is cleared once the level plays.
    if (m == GameModeEnum::WinMode)
        message_->text = Text("win_title");
    else if (m == GameModeEnum::FailMode)
        message_->text = failText_;
    else if (m == GameModeEnum::VideoMode)
        message_->text.clear();
    hint_->text = m == GameModeEnum::TacticalMode && !rewinding_ ? Text("hud_tactical") : std::string();
}

}  // namespace app
