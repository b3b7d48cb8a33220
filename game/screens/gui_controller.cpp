// GUIController: the scene's screens, the stack and the drawing order.
#include "game/screens/gui_controller.h"

#include <algorithm>
#include <map>

#include "game/screens/key_shortcut.h"
#include "game/screens/widget_lookup.h"
#include "game/store/admob_controller.h"
#include "game/tips/situational_tip.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/input.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(GUIController) {
    t.Field("CanvasRectTransform", &GUIController::CanvasRectTransform);
    t.Field("screensRoot", &GUIController::screensRoot);
    t.Field("currentScreens", &GUIController::currentScreens);
    t.Field("screenPrefabs", &GUIController::screenPrefabs);
    t.Field("backScreen", &GUIController::backScreen);
}

void GUIController::NotFound(const std::string& typeName) {
    Debug::LogWarning("Screen " + typeName + " not found!");
}

namespace {

// The fake panel of development builds or the network's own panel is up (the
// network's may stay a moment after the fake one in front of it has closed).
bool AdvertisementCovers() {
    return AdmobController::isShowing() || LocalAdNetwork::Get().panel().has_value();
}

}  // namespace

void GUIController::Awake() {
    SetInstance(this);
    screens.clear();
    screenStack.clear();
    // The keyboard focus stays on the top screen when it is a popup (the back key's
    // screen), and starts on the first-focus widget of the screen drawn highest.
    Ref<GUIController> self(this);
    EnsureUiSystems();
    Engine::Current().System<EventSystem>().SetFocusScopeProvider([self]() -> EventSystem::FocusScope {
        GUIController* gui = self.get();
        return gui ? gui->FocusScope() : EventSystem::FocusScope{};
    });
}

EventSystem::FocusScope GUIController::FocusScope() const {
    EventSystem::FocusScope scope;
    // A tutorial tip covers every screen: the focus stays on what it asks to be pressed.
    if (SituationalTipsController* tips = SituationalTipsController::TryInstance())
        if (SituationalTip* tip = tips->CurrentTip()) {
            scope.root = &tip->gameObject();
            scope.preferred = tip->KeyButton();
            return scope;
        }
    // An advertisement lies over every screen: the keys reach only its own buttons
    // (close, skip), as taps do.
    if (AdvertisementCovers())
        if (AdmobController* ads = AdmobController::TryInstance())
            if (Transform* canvas = ads->transform().Find("AdCanvas")) {
                scope.root = &canvas->gameObject();
                return scope;
            }
    GUIScreen* top = BackTarget();
    if (top && top->ScreenLayer() >= ScreenLayer::Popup) {
        scope.root = &top->gameObject();
        scope.preferred = top->firstFocus.get();
        return scope;
    }
    for (auto it = screens.rbegin(); it != screens.rend() && !scope.preferred; ++it)
        if (GUIScreen* s = it->get(); s && s->IsShowed()) scope.preferred = s->firstFocus.get();
    return scope;
}

void GUIController::Start() {
    Transform* parent = screensRoot ? &screensRoot->transform() : &transform();
    std::vector<GUIScreen*> made;
    for (const auto& prefab : screenPrefabs) {
        if (!prefab) continue;
        std::vector<ContentProblem> problems;
        GameObject* go = Content::Instantiate(*prefab, parent, &problems);
        if (!go) {
            for (const ContentProblem& p : problems)
                Debug::LogError(p.ToString());
            continue;
        }
        GUIScreen* s = go->GetComponent<GUIScreen>();
        if (!s) {
            Debug::LogError(prefab->path() + ": the screen template has no GUIScreen on its root");
            continue;
        }
        screens.push_back(Ref<GUIScreen>(s));
        made.push_back(s);
    }
    for (GUIScreen* s : made)
        s->gameObject().SetActive(false);
    for (const Ref<GUIScreen>& r : currentScreens)
        if (GUIScreen* s = r.get()) {
            screens.push_back(r);
            s->Show();
        }
    // Drawn in layer order from the first frame, not only after the first ShowScreen.
    SortByLayer();
}

void GUIController::Prune() {
    auto dead = [](const Ref<GUIScreen>& r) { return !r; };
    screens.erase(std::remove_if(screens.begin(), screens.end(), dead), screens.end());
    screenStack.erase(std::remove_if(screenStack.begin(), screenStack.end(), dead), screenStack.end());
}

GUIScreen* GUIController::FoundScreen(const std::type_info& typeScreen) const {
    for (const Ref<GUIScreen>& r : screens)
        if (GUIScreen* s = r.get(); s && typeid(*s) == typeScreen) return s;
    return nullptr;
}

GUIScreen* GUIController::FoundScreenByName(const std::string& typeName) const {
    for (const Ref<GUIScreen>& r : screens)
        if (GUIScreen* s = r.get(); s && s->GetTypeInfo().name() == typeName) return s;
    return nullptr;
}

void GUIController::ShowScreen(GUIScreen* screen, bool hideAll) {
    if (!screen) {
        Debug::LogError("ShowScreen: no screen given (look the screen up with FoundScreen and check it)");
        return;
    }
    Prune();
    if (hideAll) {
        for (GUIScreen* s : Screens())
            if (s->IsShowed() && typeid(*s) != typeid(*screen)) s->Hide();
        screenStack.clear();
    }
    screen->Show();
    SortByLayer();
}

void GUIController::ShowScreenNamed(const std::string& typeName, bool hideAll) {
    if (GUIScreen* s = FoundScreenByName(typeName))
        ShowScreen(s, hideAll);
    else
        NotFound(typeName);
}

void GUIController::HideScreenNamed(const std::string& typeName) {
    if (GUIScreen* s = FoundScreenByName(typeName)) {
        s->Hide();
        SortByLayer();
    } else {
        NotFound(typeName);
    }
}

void GUIController::PushScreen(GUIScreen* screen, bool isPopup) {
    if (!screen) {
        Debug::LogError("PushScreen: no screen given");
        return;
    }
    Prune();
    if (!isPopup)
        for (GUIScreen* s : Stack())
            s->Hide();
    screen->Show();
    screenStack.push_back(Ref<GUIScreen>(screen));
    int n = static_cast<int>(screenStack.size());
    for (int i = 0; i < n; ++i)
        screenStack[static_cast<size_t>(i)]->SetOffsetZ(n - 1 - i);
    SortByLayer();
}

void GUIController::PopScreen() {
    Prune();
    if (screenStack.empty()) return;
    GUIScreen* top = screenStack.back().get();
    screenStack.pop_back();
    top->Hide();
    if (!screenStack.empty()) {
        GUIScreen* below = screenStack.back().get();
        if (!below->IsShowed()) below->Show();
    }
    SortByLayer();
}

GUIScreen* GUIController::GetTopPopupScreen() const {
    for (auto it = screenStack.rbegin(); it != screenStack.rend(); ++it)
        if (GUIScreen* s = it->get()) return s;
    return nullptr;
}

void GUIController::HideAll() {
    Prune();
    for (GUIScreen* s : Screens())
        s->Hide();
    screenStack.clear();
    SortByLayer();
}

void GUIController::HideScreenEvents() {
    for (GUIScreen* s : Screens())
        if (s->IsShowed() && s->IsCanCloseEvent()) s->Hide();
}

void GUIController::SortByLayer() {
    Prune();
    auto key = [](const GUIScreen* s) {
        return static_cast<float>(static_cast<int>(s->ScreenLayer())) +
               static_cast<float>(s->OffsetZ()) / 100.0f;
    };
    std::stable_sort(screens.begin(), screens.end(), [&](const Ref<GUIScreen>& a, const Ref<GUIScreen>& b) {
        return key(a.get()) < key(b.get());
    });
    // Screens sharing a parent take that parent's screen places in sorted order, so
    // later screens draw on top and other children keep their places.
    std::map<Transform*, std::vector<int>> slots;
    for (const Ref<GUIScreen>& r : screens)
        if (Transform* p = r->transform().parent()) slots[p].push_back(r->transform().GetSiblingIndex());
    for (auto& [parent, indices] : slots)
        std::sort(indices.begin(), indices.end());
    std::map<Transform*, size_t> next;
    for (const Ref<GUIScreen>& r : screens) {
        Transform* p = r->transform().parent();
        if (!p) continue;
        r->transform().SetSiblingIndex(slots[p][next[p]++]);
    }
}

std::vector<GUIScreen*> GUIController::Screens() const {
    std::vector<GUIScreen*> out;
    for (const Ref<GUIScreen>& r : screens)
        if (GUIScreen* s = r.get()) out.push_back(s);
    return out;
}

GUIScreen* GUIController::BackTarget() const {
    GUIScreen* top = GetTopPopupScreen();
    if (top && top->IsShowed()) return top;
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (GUIScreen* s = it->get(); s && s->IsShowed()) return s;
    return nullptr;
}

void GUIController::Update() {
    // While a tutorial tip is up, the keys are its own (SituationalTip).
    if (SituationalTipsController::IsTipShown()) return;
    // Nor do the screens under an advertisement take keys.
    if (AdvertisementCovers()) return;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        GUIScreen* top = BackTarget();
        const bool used = top && top->OnBack();
        if (!used && !backScreen.empty())
            if (GUIScreen* s = FoundScreenByName(backScreen); s && !s->IsShowed()) ShowScreen(s);
    }
    PressShortcuts();
}

void GUIController::PressShortcuts() {
    bool anyKey = false;
    for (const auto& e : Engine::Current().System<InputSystem>().keyEvents())
        anyKey = anyKey || e.down;
    if (!anyKey) return;
    // Topmost screens first, so a popup's shortcut wins over the same key below it.
    std::vector<KeyShortcut*> shortcuts;
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (GUIScreen* s = it->get(); s && s->IsShowed()) s->gameObject().GetComponentsInChildren(shortcuts);
    std::vector<KeyCode> used;
    // A key that pressed the focused widget presses nothing else.
    const EventSystem* events = Engine::Current().FindSystem<EventSystem>();
    for (KeyShortcut* k : shortcuts) {
        KeyCode key = k->Key();
        if (key == KeyCode::None || !Input::GetKeyDown(key)) continue;
        if (events && events->UsedKey(key)) continue;
        if (std::find(used.begin(), used.end(), key) != used.end()) continue;
        Button* button = k->GetComponent<Button>();
        Vector2 at;
        if (!button || !button->IsInteractable() || !TapPointOf(k->gameObject(), at)) continue;
        used.push_back(key);
        button->Press();
    }
}

std::vector<GUIScreen*> GUIController::Stack() const {
    std::vector<GUIScreen*> out;
    for (const Ref<GUIScreen>& r : screenStack)
        if (GUIScreen* s = r.get()) out.push_back(s);
    return out;
}

}  // namespace game
