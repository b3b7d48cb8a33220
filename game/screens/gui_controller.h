// The screen manager of a scene: creates the scene's screens from templates,
// finds a screen by its exact type, shows and hides screens, keeps an optional
// stack of screens and orders the screens for drawing by layer. It also reads
// the keys: Escape (the back key) goes to the top screen's OnBack, and a key
// shortcut presses its button as a tap would (KeyShortcut).
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/core/singleton.h"
#include "game/screens/gui_screen.h"
#include "platform/content.h"
#include "platform/ui.h"

namespace game {

class GUIController : public Singleton<GUIController> {
    ENGINE_COMPONENT(GUIController, Singleton<GUIController>)
public:
    // The canvas of the scene's user interface (its size and pixel rectangle are read by tips).
    engine::Ref<engine::RectTransform> CanvasRectTransform;
    // Parent of the screens made from templates; the manager's own object when empty.
    engine::Ref<engine::GameObject> screensRoot;
    // Screens already placed in the scene, shown at start.
    std::vector<engine::Ref<GUIScreen>> currentScreens;
    // Screens to create at start, in order.
    std::vector<std::shared_ptr<const engine::Prefab>> screenPrefabs;
    // The class of the screen the back key opens when the screen it reached did not use
    // it (the level's pause menu, the main menu's quit question); none when empty.
    std::string backScreen;

    // The first screen whose exact type is `typeScreen` (a subclass does not match), or null.
    GUIScreen* FoundScreen(const std::type_info& typeScreen) const;
    // The first screen whose class is named `typeName`, or null.
    GUIScreen* FoundScreenByName(const std::string& typeName) const;
    template <class T>
    T* FoundScreen() const {
        return static_cast<T*>(FoundScreen(typeid(T)));
    }

    void ShowScreen(GUIScreen* screen, bool hideAll = false);
    template <class T>
    void ShowScreen(bool hideAll = false) {
        if (GUIScreen* s = Find<T>()) ShowScreen(s, hideAll);
    }
    template <class T>
    void HideScreen() {
        if (GUIScreen* s = Find<T>()) {
            s->Hide();
            SortByLayer();
        }
    }
    // The screen whose class is named `typeName` (the same warning when missing): for
    // screens another module builds, reached before their class can be named here.
    void ShowScreenNamed(const std::string& typeName, bool hideAll = false);
    void HideScreenNamed(const std::string& typeName);
    void PushScreen(GUIScreen* screen, bool isPopup);
    template <class T>
    void PushScreen(bool isPopup) {
        if (GUIScreen* s = Find<T>()) PushScreen(s, isPopup);
    }
    void PopScreen();
    // The top of the stack, or null when it is empty.
    GUIScreen* GetTopPopupScreen() const;
    int CountScreenInStack() const { return static_cast<int>(screenStack.size()); }
    // Hides every screen (shown or not) and empties the stack.
    void HideAll();
    // Hides every shown screen that allows it (isCanCloseEvent); the stack stays.
    void HideScreenEvents();
    // Orders the screens by layer plus offsetZ / 100 and gives them their drawing places.
    void SortByLayer();

    // Every screen of the scene, in drawing order after SortByLayer.
    std::vector<GUIScreen*> Screens() const;
    // The stack, bottom first.
    std::vector<GUIScreen*> Stack() const;
    // The screen the back key reaches: the top of the stack when it is shown, else
    // the shown screen drawn last; null when no screen is shown.
    GUIScreen* BackTarget() const;
    // Where the keyboard focus may go: inside the back key's screen when that is a
    // popup (layer Popup or Message), else anywhere, starting at the first-focus
    // widget of the screen drawn highest that names one.
    engine::EventSystem::FocusScope FocusScope() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void PressShortcuts();
    template <class T>
    GUIScreen* Find() {
        GUIScreen* s = FoundScreen(typeid(T));
        if (!s) NotFound(T::StaticType().name());
        return s;
    }
    static void NotFound(const std::string& typeName);
    void Prune();

    std::vector<engine::Ref<GUIScreen>> screens;
    std::vector<engine::Ref<GUIScreen>> screenStack;  // back is the top
};

}  // namespace game
