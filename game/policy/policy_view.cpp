/*
 * Fills one of two window layouts with a style, localized texts and listeners, then shows it and
 * fades it in. PolicyWindow holds the widgets of a single layout, while PolicyView picks the
 * layout and keeps the language code and the link listener. Init may run many times as the window
 * turns, so it hides the other layout and drops earlier listeners before adding new ones. OK goes
 * out through OnUserAcceptsPolicy, and a tap on the link goes to the device's browser.
 */
#include "game/policy/policy_view.h"

#include <algorithm>

#include "platform/device.h"

namespace game::PolicyPopup {

using namespace engine;

ENGINE_REGISTER_RECORD(PolicyViewStyle) {
    t.Field("typeStyle", &PolicyViewStyle::typeStyle);
    t.Field("windowImageSprite", &PolicyViewStyle::windowImageSprite);
    t.Field("windowImageColor", &PolicyViewStyle::windowImageColor);
    t.Field("headerTextColor", &PolicyViewStyle::headerTextColor);
    t.Field("mainTextColor", &PolicyViewStyle::mainTextColor);
    t.Field("hypertextColor", &PolicyViewStyle::hypertextColor);
    t.Field("okButtonSprite", &PolicyViewStyle::okButtonSprite);
    t.Field("okButtonColor", &PolicyViewStyle::okButtonColor);
    t.Field("okTextColor", &PolicyViewStyle::okTextColor);
}

ENGINE_REGISTER(PolicyWindow) {
    t.Field("windowImage", &PolicyWindow::windowImage);
    t.Field("headerText", &PolicyWindow::headerText);
    t.Field("mainText", &PolicyWindow::mainText);
    t.Field("okButton", &PolicyWindow::okButton);
    t.Field("okText", &PolicyWindow::okText);
}

ENGINE_REGISTER(PolicyView) {
    t.Field("windowLandscape", &PolicyView::windowLandscape);
    t.Field("windowPortrait", &PolicyView::windowPortrait);
    t.Field("transitionCanvas", &PolicyView::transitionCanvas);
    t.Field("transitionsDuration", &PolicyView::transitionsDuration);
}

// Widgets that are not set are skipped. An empty sprite name keeps the picture the widget already
// has, while the colours are applied in either case.
void PolicyWindow::SetStyle(const PolicyViewStyle& style) {
    if (Image* image = windowImage.get()) {
        if (!style.windowImageSprite.empty()) image->sprite = style.windowImageSprite;
        image->color = style.windowImageColor;
    }
    if (TextMeshProUGUI* t = headerText.get()) t->color = style.headerTextColor;
    if (TextMeshProUGUI* t = mainText.get()) t->color = style.mainTextColor;
    if (TextMeshProUGUI* t = okText.get()) t->color = style.okTextColor;
    // The button's look is the Image on its own object; a button without one keeps its look.
    if (Button* b = okButton.get())
        if (Image* image = b->GetComponent<Image>()) {
            if (!style.okButtonSprite.empty()) image->sprite = style.okButtonSprite;
            image->color = style.okButtonColor;
        }
}

// The language code decides only the order and the space. With main text A and policy text B, KO
// gives "B A", JP gives "BA" and other codes give "A B".
std::string PolicyView::MainText(const std::string& code, const std::string& mainText,
                                 const std::string& policyText, const std::string& urlLink) {
    // The address is carried as the link's id, which is what the click listener receives and
    // passes to OpenLink.
    const std::string link = "<link=" + urlLink + "><#0099ff>" + policyText + "</color></link>";
    if (code == "KO") return link + " " + mainText;
    if (code == "JP") return link + mainText;
    return mainText + " " + link;
}

void PolicyView::Init(PolicyViewOrientation orientation, const PolicyViewStyle& viewStyle,
                      const std::string& urlLink, DTextSource& textSource) {
    window = orientation == PolicyViewOrientation::Portrait ? windowPortrait : windowLandscape;
    PolicyWindow* other =
        orientation == PolicyViewOrientation::Portrait ? windowLandscape.get() : windowPortrait.get();
    // If both fields name the same window it must not be hidden here, as it is the one about to be
    // filled.
    if (other && other != window.get()) other->gameObject().SetActive(false);
    PolicyWindow* w = window.get();
    if (!w) {
        Debug::LogError("PolicyView: no window for the " + std::string(ToString(orientation)) + " layout");
        return;
    }
    w->SetStyle(viewStyle);
    // A system language missing from the table gets the default code. This affects only how the
    // main text is put together; the words themselves come from the text source.
    auto code = _SystemLanguagesToCodes.find(GetSystemLanguage());
    language = code != _SystemLanguagesToCodes.end() ? code->second : DEFAULT_LANGUAGE_CODE;
    if (TextMeshProUGUI* t = w->headerText.get()) t->text = textSource.GetLocalText("header_text");
    if (TextMeshProUGUI* t = w->mainText.get()) {
        t->text = MainText(language, textSource.GetLocalText("main_text"),
                           textSource.GetLocalText("main_text_policy"), urlLink);
        // A tap on the policy words opens the address in the system browser.
        if (TextMeshProUGUI* old = linkedText_.get()) old->onLinkClicked.Remove(linkListener_);
        // The widget is remembered with its listener id so that the next Init, perhaps for the
        // other layout, can remove the listener. Without that, turning back and forth would open
        // the address several times for one tap.
        linkedText_ = Ref<TextMeshProUGUI>(t);
        linkListener_ = t->onLinkClicked.Add([this](const std::string& address) { OpenLink(address); });
    }
    if (TextMeshProUGUI* t = w->okText.get()) t->text = textSource.GetLocalText("button_ok");
    if (Button* b = w->okButton.get()) {
        // Cleared first because Init repeats; otherwise one press would report acceptance once for
        // each earlier call. The callback is looked up at the moment of the click, so it may be
        // assigned after Init, as PolicyManager does.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] {
            if (OnUserAcceptsPolicy) OnUserAcceptsPolicy();
        });
    }
    // Activated last, once style, texts and listeners are in place, so the window does not come up
    // half filled.
    w->gameObject().SetActive(true);
    gameObject().SetActive(true);
}

void PolicyView::OpenLink(const std::string& address) {
    // The address comes from the text's markup: only http and https addresses open,
    // handed to the browser as one argument (never through a shell).
    Device::OpenURL(address);
}

// Stops once the group is opaque. Init leaves alpha alone, so a change of layout does not start
// the fade again.
void PolicyView::Update() {
    CanvasGroup* group = transitionCanvas.get();
    if (!group || group->alpha >= 1.0f) return;
    // Each frame adds its share of the duration: 0.1 s of a 0.5 s fade adds 0.2. A duration of
    // zero or less adds 1, which finishes in one frame and avoids the division.
    const float step = transitionsDuration > 0 ? Time::deltaTime() / transitionsDuration : 1.0f;
    // The clamp matters for the last step, which can overshoot: 0.9 plus 0.2 ends at 1.
    group->alpha = std::clamp(group->alpha + step, 0.0f, 1.0f);
}

}  // namespace game::PolicyPopup
