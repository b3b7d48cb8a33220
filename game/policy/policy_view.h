// The privacy-policy window: a header, a sentence with a link to the policy and
// an OK button, in a landscape and a portrait layout, coloured by a dark or a
// light style and faded in. The gate scene's PolicyManager fills it and is told
// when the player accepts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/localisation/system_language.h"
#include "game/localisation/text_source.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game::PolicyPopup {

ENGINE_ENUM(PolicyViewOrientation, Landscape = 0, Portrait = 1)
ENGINE_ENUM(PolicyTypeStyleEnum, Dark = 0, Light = 1)

// The pictures and colours of one look of the window (an asset).
struct PolicyViewStyle {
    ENGINE_RECORD(PolicyViewStyle);
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    std::string windowImageSprite;
    // The tint drawn with the window's picture (the built-in pictures are white shapes).
    engine::Color windowImageColor = engine::Color::white();
    engine::Color headerTextColor = engine::Color::white();
    engine::Color mainTextColor = engine::Color::white();
    engine::Color hypertextColor{0.0f, 0.6f, 1.0f, 1.0f};
    std::string okButtonSprite;
    engine::Color okButtonColor = engine::Color::white();
    engine::Color okTextColor = engine::Color::white();
};

// One layout of the window; the parts it lacks are skipped.
class PolicyWindow : public engine::Component {
    ENGINE_COMPONENT(PolicyWindow, engine::Component)
public:
    engine::Ref<engine::Image> windowImage;
    engine::Ref<engine::TextMeshProUGUI> headerText;
    engine::Ref<engine::TextMeshProUGUI> mainText;
    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::TextMeshProUGUI> okText;

    // Applies the style's pictures and colours (the write-only Style property).
    void SetStyle(const PolicyViewStyle& style);
};

class PolicyView : public engine::Component {
    ENGINE_COMPONENT(PolicyView, engine::Component)
public:
    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";
    const std::map<SystemLanguage, std::string> _SystemLanguagesToCodes = {
        {SystemLanguage::English, "EN"}, {SystemLanguage::Russian, "RU"},    {SystemLanguage::Japanese, "JP"},
        {SystemLanguage::German, "DE"},  {SystemLanguage::Portuguese, "PT"}, {SystemLanguage::Korean, "KO"},
    };

    // The device language's code; it decides only the order of the policy sentence.
    std::string language;
    engine::Ref<PolicyWindow> windowLandscape;
    engine::Ref<PolicyWindow> windowPortrait;
    engine::Ref<PolicyWindow> window;
    std::function<void()> OnUserAcceptsPolicy;
    engine::Ref<engine::CanvasGroup> transitionCanvas;
    // Seconds the fade-in takes.
    float transitionsDuration = 0.4f;

    // Fills the layout of `orientation` with the texts of `textSource` and shows it; the
    // other layout is hidden.
    void Init(PolicyViewOrientation orientation, const PolicyViewStyle& viewStyle, const std::string& urlLink,
              DTextSource& textSource);
    // The main sentence with the policy words as a link to `urlLink`, ordered for `languageCode`.
    static std::string MainText(const std::string& languageCode, const std::string& mainText,
                                const std::string& policyText, const std::string& urlLink);

    void Update() override;

private:
    void OpenLink(const std::string& address);
    int linkListener_ = 0;
    engine::Ref<engine::TextMeshProUGUI> linkedText_;
};

}  // namespace game::PolicyPopup
