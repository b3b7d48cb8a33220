/*
 * Decides at scene start whether the policy window is needed. Awake reads the stored flag and may
 * leave at once; otherwise Start shows the window, and its OK comes back through a callback to
 * Accept. The leaving_ flag is set before the next scene is requested and stops Start, Update and
 * Accept from acting afterwards.
 */
#include "game/policy/policy_manager.h"

#include "platform/content.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/storage.h"

namespace game::PolicyPopup {

using namespace engine;

ENGINE_REGISTER(PolicyManager) {
    t.Field("textSource", &PolicyManager::textSource);
    t.Field("view", &PolicyManager::view);
    t.Field("viewOrientation", &PolicyManager::viewOrientation);
    t.Field("urlLink", &PolicyManager::urlLink);
    t.Field("typeStyle", &PolicyManager::typeStyle);
    t.Field("styles", &PolicyManager::styles);
    // The address is checked with the content because the view later hands it to the browser.
    t.Check([](const PolicyManager& m, CheckContext& ctx) {
        if (!Device::IsOpenableUrl(m.urlLink))
            ctx.Problem("urlLink", "\"" + m.urlLink + "\" is not an http or https address");
    });
}

// A square window counts as landscape: 720 x 720 fails the strict comparison.
PolicyViewOrientation OrientationFor(int width, int height) {
    return height > width ? PolicyViewOrientation::Portrait : PolicyViewOrientation::Landscape;
}

// The preference is read once and then kept, so a later change to it is seen here only if made
// through SetPolicyAccepted.
bool PolicyManager::IsPolicyAccepted() {
    if (!m_isPolicyAccepted) m_isPolicyAccepted = PlayerPrefs::GetInt(PREFS_KEY, 0) == 1;
    return *m_isPolicyAccepted;
}

void PolicyManager::SetPolicyAccepted(bool accepted) {
    PlayerPrefs::SetInt(PREFS_KEY, accepted ? 1 : 0);
    // Stored at once: the next start must pass the gate even if this one ends abruptly.
    PlayerPrefs::Save();
    m_isPolicyAccepted = accepted;
}

// Null entries are skipped in both passes. The first matching style wins, and only when none
// matches does the first usable one stand in.
const PolicyViewStyle* PolicyManager::ChosenStyle() const {
    for (const auto& s : styles)
        if (s && s->typeStyle == typeStyle) return s.get();
    for (const auto& s : styles)
        if (s) return s.get();
    return nullptr;
}

void PolicyManager::Awake() {
    if (IsPolicyAccepted()) LoadNextScene();
}

void PolicyManager::Start() {
    // A returning player passes through without the window appearing for a frame.
    if (leaving_) return;
    ShowWindow();
}

// Also called again when the window changes shape, so it has to be repeatable; Init replaces its
// own listeners for that reason.
void PolicyManager::ShowWindow() {
    PolicyView* v = view.get();
    if (!v) {
        Debug::LogError("PolicyManager: no policy view in the scene");
        return;
    }
    DTextSource* texts = textSource.get();
    if (!texts) texts = DLocalizationManager::Instance();
    const PolicyViewStyle* style = ChosenStyle();
    // Remembered so that Update can tell when the shape no longer fits the layout shown.
    viewOrientation = OrientationFor(UiScreen::width(), UiScreen::height());
    v->Init(viewOrientation, style ? *style : fallbackStyle_, urlLink, *texts);
    v->OnUserAcceptsPolicy = [this] { Accept(); };
}

void PolicyManager::Update() {
    if (leaving_) return;
    if (Input::GetKeyUp(KeyCode::Escape)) {
        Device::Quit();
        return;
    }
    // The window turns between its two layouts as the window changes shape.
    if (OrientationFor(UiScreen::width(), UiScreen::height()) != viewOrientation) ShowWindow();
}

// A second press while the next scene is pending is ignored, so the scene is requested once.
void PolicyManager::Accept() {
    if (leaving_) return;
    SetPolicyAccepted(true);
    LoadNextScene();
}

// Goes by build order: from index 0 it loads index 1, so the next scene must directly follow the
// gate in that list.
void PolicyManager::LoadNextScene() {
    leaving_ = true;
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex() + 1);
}

}  // namespace game::PolicyPopup
