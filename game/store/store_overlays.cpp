// Sections: purchase confirmation | ad panel | banner.
#include "game/store/store_overlays.h"

#include <fmt/format.h>

#include <cmath>

#include "game/localisation/text_source.h"
#include "game/screens/gui_controller.h"
#include "platform/advertising.h"
#include "platform/purchasing.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenPurchaseConfirmation) {
    t.Field("titleText", &ScreenPurchaseConfirmation::titleText);
    t.Field("priceText", &ScreenPurchaseConfirmation::priceText);
    t.Field("buyButton", &ScreenPurchaseConfirmation::buyButton);
    t.Field("cancelButton", &ScreenPurchaseConfirmation::cancelButton);
    t.Field("buttonClickAudioClip", &ScreenPurchaseConfirmation::buttonClickAudioClip);
}

ENGINE_REGISTER(AdNetworkPanel) {
    t.Field("panel", &AdNetworkPanel::panel);
    t.Field("countdownText", &AdNetworkPanel::countdownText);
    t.Field("closeButton", &AdNetworkPanel::closeButton);
    t.Field("skipButton", &AdNetworkPanel::skipButton);
    t.Field("keyRewardIn", &AdNetworkPanel::keyRewardIn);
    t.Field("keyCloseIn", &AdNetworkPanel::keyCloseIn);
    t.Field("keyRewarded", &AdNetworkPanel::keyRewarded);
}

ENGINE_REGISTER(AdNetworkBanner) {
    t.Field("strip", &AdNetworkBanner::strip);
}

namespace {

// Accepts null, so optional widgets can be passed straight from their Ref. SetActive is called
// only on a real change, which matters because callers run every frame.
void SetShown(Component* c, bool shown) {
    if (c && c->gameObject().activeSelf() != shown) c->gameObject().SetActive(shown);
}

}  // namespace

// ============================================================================
// PURCHASE CONFIRMATION
// ============================================================================

void ScreenPurchaseConfirmation::OnLoaded() {
    Ref<ScreenPurchaseConfirmation> self(this);
    // Subscribed from loading on, not from showing, because this signal is what makes the hidden
    // screen appear.
    handler = LocalStore::Get().confirmationChanged.Add([self] {
        if (self) self->Refresh();
    });
    subscribed = true;
}

void ScreenPurchaseConfirmation::OnDestroy() {
    // Removes the handler only if it was added and the store still exists; at shutdown the engine
    // or the store may be gone first.
    if (subscribed && Engine::HasCurrent())
        if (LocalStore* store = Engine::Current().FindSystem<LocalStore>())
            store->confirmationChanged.Remove(handler);
    subscribed = false;
    GUIScreen::OnDestroy();
}

// Makes the screen follow the store: a waiting confirmation fills in the texts and shows it, none
// hides it. The IsShowed tests let it run repeatedly without showing or hiding twice.
void ScreenPurchaseConfirmation::Refresh() {
    const std::optional<PurchaseConfirmation>& c = LocalStore::Get().confirmation();
    GUIController* gui = GUIController::TryInstance();
    if (c) {
        if (TextMeshProUGUI* t = titleText.get()) t->text = c->title;
        if (TextMeshProUGUI* t = priceText.get()) t->text = c->price;
        if (gui && !IsShowed()) gui->ShowScreen(this);
    } else if (IsShowed()) {
        // Without a screen manager the screen can still hide itself, though it cannot be shown.
        if (gui)
            gui->HideScreen<ScreenPurchaseConfirmation>();
        else
            Hide();
    }
}

void ScreenPurchaseConfirmation::OnPress(const std::string& widget) {
    if (widget != "buyButton" && widget != "cancelButton") return;
    PlayClip(buttonClickAudioClip);
    // A press can come after the confirmation has gone, for example a second tap, and then there
    // is nothing to answer. Anything but the buy button counts as a refusal. The screen is not
    // hidden here; that is left to Refresh when the store signals the change.
    if (LocalStore::Get().confirmation()) LocalStore::Get().AnswerConfirmation(widget == "buyButton");
}

bool ScreenPurchaseConfirmation::OnBack() {
    // Going back counts as pressing cancel, so the store gets its answer and the purchase is not
    // left waiting.
    OnPress("cancelButton");
    return true;
}

// ============================================================================
// AD PANEL
// ============================================================================

void AdNetworkPanel::Awake() {
    Ref<AdNetworkPanel> self(this);
    handler = LocalAdNetwork::Get().panelChanged.Add([self] {
        if (self) self->Refresh();
    });
    subscribed = true;
    if (Button* b = closeButton.get()) {
        // Clears earlier listeners so that one press reaches the network once.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([] { LocalAdNetwork::Get().PressClose(); });
    }
    if (Button* b = skipButton.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([] { LocalAdNetwork::Get().PressSkip(); });
    }
    // An ad may have opened before this handler was added, and no signal would come for it.
    Refresh();
}

void AdNetworkPanel::OnDestroy() {
    if (subscribed && Engine::HasCurrent())
        if (LocalAdNetwork* network = Engine::Current().FindSystem<LocalAdNetwork>())
            network->panelChanged.Remove(handler);
    subscribed = false;
}

void AdNetworkPanel::Refresh() {
    open = LocalAdNetwork::Get().panel().has_value();
    SetShown(panel.get(), open);
    // Fills in the buttons and countdown at once, so the panel does not show old contents until
    // the next frame.
    Update();
}

void AdNetworkPanel::Update() {
    if (!open) return;
    const auto& p = LocalAdNetwork::Get().panel();
    // The flag only changes on a signal, so the panel itself is checked again before it is read.
    if (!p) return;
    SetShown(closeButton.get(), p->canClose());
    SetShown(skipButton.get(), p->canSkip());
    if (TextMeshProUGUI* t = countdownText.get()) {
        // Rounded up, so 2.1 seconds left reads 3 and 0 appears only when no time is left.
        const int seconds = static_cast<int>(std::ceil(p->secondsLeft()));
        DLocalizationManager* texts = DLocalizationManager::Instance();
        // The translated text is itself the format string, with {0} for the seconds, so it can
        // only be checked at run time; a malformed one makes fmt throw. Once finished, a rewarded
        // video shows the reward text and other ads show nothing.
        if (!p->finished())
            t->text = fmt::format(fmt::runtime(texts->GetLocalText(
                                      p->kind == AdKind::RewardedVideo ? keyRewardIn : keyCloseIn)),
                                  seconds);
        else
            t->text = p->kind == AdKind::RewardedVideo ? texts->GetLocalText(keyRewarded) : std::string();
    }
}

// ============================================================================
// BANNER
// ============================================================================

void AdNetworkBanner::LateUpdate() {
    // Leaves before the version is recorded, so a strip that turns up later is still brought up to
    // date.
    RectTransform* r = strip.get();
    if (!r) return;
    LocalAdNetwork& network = LocalAdNetwork::Get();
    Canvas* canvas = r->gameObject().GetComponentInParent<Canvas>();
    // Falls back to 1 without a canvas or with a scale of zero, which also keeps the division
    // below valid.
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    // Looked at again only when the network's banner or the window changed.
    if (network.BannerVersion() == seenVersion && scale == seenScale) return;
    seenVersion = network.BannerVersion();
    seenScale = scale;
    const LocalAdNetwork::BannerState b = network.banner();
    SetShown(r, b.visible);
    // A hidden banner keeps its old height; it is sized when a later version makes it visible.
    if (!b.visible) return;
    const Vector2 size = r->sizeDelta();
    // The network gives pixels and the layout uses canvas units: 100 pixels at scale 2 make a
    // height of 50. Differences up to 0.01 are ignored, so rounding does not cause a new layout.
    // The width is kept.
    if (std::abs(size.y - b.heightPixels / scale) > 0.01f) r->SetSizeDelta({size.x, b.heightPixels / scale});
}

}  // namespace game
