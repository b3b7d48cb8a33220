// Labels that fill themselves from the text source: screens put these on labels
// whose words never change except with the language, instead of filling them in
// code.
//
// - GUILocalizationTool holds label bindings (LocalizedText for plain labels,
//   LocalizedTextMP for rich-text ones) and fills them all before its first frame.
//   The DTools variant fills them once; the variant in namespace game (with the
//   profile) also refills them after every language change.
// - DTools::DLocalizeMe sits on one label and fills it from a key, or builds its
//   text from a template whose placeholders its substitutes replace.
//
// Content names the DTools types with their namespace: "DTools::GUILocalizationTool",
// "DTools::DLocalizeMe" and the records "DTools::LocalizedText",
// "DTools::LocalizedTextMP", "DTools::DLocalizeMe::Substitute".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/localisation/text_source.h"
#include "game/profile/listeners.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

// A binding of a text key to a label.
class Localized {
public:
    virtual ~Localized() = default;
    std::string key;
    // Fills the label with the text of `key` from the global text source.
    virtual void Localize() = 0;
};

class LocalizedText : public Localized {
public:
    ENGINE_RECORD(LocalizedText);
    engine::Ref<engine::Text> text;
    void Localize() override;
};

class LocalizedTextMP : public Localized {
public:
    ENGINE_RECORD(LocalizedTextMP);
    engine::Ref<engine::TextMeshProUGUI> text;
    void Localize() override;
};

// Fills its labels before its first frame and again after every language change
// made through DataManager.SetLanguage.
class GUILocalizationTool : public engine::Component, public ILanguageListener {
    ENGINE_COMPONENT(GUILocalizationTool, engine::Component)
public:
    std::vector<LocalizedText> localizedTexts;
    std::vector<LocalizedTextMP> localizedTextMPs;

    // Every plain binding, then every rich-text one, in list order.
    void Localize();
    void OnLanguageChange(TypeLanguageEnum newLanguage) override;
    void Start() override;
    void OnDestroy() override;
};

namespace DTools {

class Localized {
public:
    virtual ~Localized() = default;
    std::string key;
    virtual void Localize() = 0;
};

class LocalizedText : public Localized {
public:
    ENGINE_RECORD(LocalizedText);
    engine::Ref<engine::Text> text;
    void Localize() override;
};

class LocalizedTextMP : public Localized {
public:
    ENGINE_RECORD(LocalizedTextMP);
    engine::Ref<engine::TextMeshProUGUI> text;
    void Localize() override;
};

// Fills its labels once, before its first frame; later language changes leave them.
class GUILocalizationTool : public engine::Component {
    ENGINE_COMPONENT(GUILocalizationTool, engine::Component)
public:
    std::vector<LocalizedText> localizedTexts;
    std::vector<LocalizedTextMP> localizedTextMPs;

    // Every plain binding, then every rich-text one, in list order.
    void Localize();
    void Start() override { Localize(); }
};

// Fills the label on its own object from `code`, or from the template `code`
// with its substitutes applied in order.
class DLocalizeMe : public engine::Component {
    ENGINE_COMPONENT(DLocalizeMe, engine::Component)
public:
    // One placeholder of the template and what replaces it.
    class Substitute {
    public:
        ENGINE_RECORD(Substitute);
        // The placeholder to replace; blank means "leave the text as it is".
        std::string code;
        // A special replacement's name, else the key of the replacement text.
        std::string result;

        using Replace = std::function<std::string()>;
        // Replacements computed in code, by name; absent until the first registration.
        static std::unique_ptr<std::map<std::string, Replace>> SpecialResults;
        // Adds or replaces the special replacement `match`; an empty function removes it.
        static void RegisterSpecial(const std::string& match, Replace funcReplace);
        // `input` with every occurrence of `code` replaced (ordinal), the replacement
        // looked up in `textSource` or, when null, the global text source.
        std::string Apply(DTextSource* textSource, const std::string& input) const;
    };

    // The text source to use; the global one when not set.
    engine::Ref<DTextSource> textSource;
    std::string code;
    std::vector<Substitute> substitutes;

    // What the first look for a label on this object found.
    bool testedForTextComponent = false;
    bool hasTextComponent = false;
    bool isTextPro = false;
    engine::Ref<engine::Text> localizedText;
    engine::Ref<engine::TextMeshProUGUI> localizedTextPro;

    // Computes the text and sets it on the label (a rich-text label first); no label, nothing.
    void Init();
    void Start() override { Init(); }

private:
    void SetLabel(const std::string& value);
};

}  // namespace DTools

}  // namespace game
