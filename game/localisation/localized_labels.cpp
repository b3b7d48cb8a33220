/*
 * Puts texts from a text source into labels. The binding records go through Fill, which reads the
 * global source; the tools loop over their records, and the one in namespace game also listens to
 * DataManager from Start to OnDestroy. DLocalizeMe works alone: Init takes the text of a key, or
 * passes a template through its substitutes, and SetLabel writes the result. Special replacements
 * sit in one static map shared by all substitutes.
 */
#include "game/localisation/localized_labels.h"

#include <algorithm>

#include "game/profile/data_manager.h"

namespace game {

namespace {

// Serves both label kinds, since each has a text member. A reference that resolves to null is
// skipped without a lookup.
template <class Label>
void Fill(const engine::Ref<Label>& label, const std::string& key) {
    if (Label* l = label.get()) l->text = DLocalizationManager::Instance()->GetLocalText(key);
}

// An empty string counts as blank, because all_of holds for an empty range.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

}  // namespace

// ============================================================================
// BINDINGS
// ============================================================================

void LocalizedText::Localize() {
    Fill(text, key);
}
void LocalizedTextMP::Localize() {
    Fill(text, key);
}
void DTools::LocalizedText::Localize() {
    Fill(text, key);
}
void DTools::LocalizedTextMP::Localize() {
    Fill(text, key);
}

ENGINE_REGISTER_RECORD(LocalizedText) {
    t.Field("key", &LocalizedText::key);
    t.Field("text", &LocalizedText::text);
}
ENGINE_REGISTER_RECORD(LocalizedTextMP) {
    t.Field("key", &LocalizedTextMP::key);
    t.Field("text", &LocalizedTextMP::text);
}
ENGINE_REGISTER_RECORD(DTools::LocalizedText) {
    t.Field("key", &DTools::LocalizedText::key);
    t.Field("text", &DTools::LocalizedText::text);
}
ENGINE_REGISTER_RECORD(DTools::LocalizedTextMP) {
    t.Field("key", &DTools::LocalizedTextMP::key);
    t.Field("text", &DTools::LocalizedTextMP::text);
}

// ============================================================================
// TOOLS
// ============================================================================

void GUILocalizationTool::Localize() {
    for (LocalizedText& t : localizedTexts)
        t.Localize();
    for (LocalizedTextMP& t : localizedTextMPs)
        t.Localize();
}

// The argument is not needed: each label is looked up again by key, so the global source must
// already answer in the new language when this is called.
void GUILocalizationTool::OnLanguageChange(TypeLanguageEnum) {
    Localize();
}

void GUILocalizationTool::Start() {
    Localize();
    DataManager::Instance()->AddLanguageListener(this);
}

void GUILocalizationTool::OnDestroy() {
    // DataManager may be gone before this component; asking IsAwake first avoids calling Instance
    // just to unregister. While it lives the removal is needed, because it was given a pointer to
    // this component.
    if (DataManager::IsAwake()) DataManager::Instance()->RemoveLanguageListener(this);
}

ENGINE_REGISTER(GUILocalizationTool) {
    t.Field("localizedTexts", &GUILocalizationTool::localizedTexts);
    t.Field("localizedTextMPs", &GUILocalizationTool::localizedTextMPs);
}

// ============================================================================
// DTOOLS TOOL
// ============================================================================

void DTools::GUILocalizationTool::Localize() {
    for (LocalizedText& t : localizedTexts)
        t.Localize();
    for (LocalizedTextMP& t : localizedTextMPs)
        t.Localize();
}

ENGINE_REGISTER(DTools::GUILocalizationTool) {
    t.Field("localizedTexts", &DTools::GUILocalizationTool::localizedTexts);
    t.Field("localizedTextMPs", &DTools::GUILocalizationTool::localizedTextMPs);
}

// ============================================================================
// DLOCALIZEME
// ============================================================================

std::unique_ptr<std::map<std::string, DTools::DLocalizeMe::Substitute::Replace>>
    DTools::DLocalizeMe::Substitute::SpecialResults;

void DTools::DLocalizeMe::Substitute::RegisterSpecial(const std::string& match, Replace funcReplace) {
    // The empty pointer is constant-initialised, so a registration made during another file's
    // static initialisation already finds it valid.
    if (!SpecialResults) SpecialResults = std::make_unique<std::map<std::string, Replace>>();
    // Registering nothing under a new name would leave an entry that cannot be called.
    if (!funcReplace) {
        SpecialResults->erase(match);
        return;
    }
    (*SpecialResults)[match] = std::move(funcReplace);
}

std::string DTools::DLocalizeMe::Substitute::Apply(DTextSource* source, const std::string& input) const {
    // This also keeps the loop below finite: an empty code would be found at every position and
    // the search would never advance.
    if (code.empty() || IsBlank(code)) return input;
    std::string replacement;
    bool special = false;
    // A special name wins over a text key of the same spelling. Its function runs once per Apply,
    // even when the placeholder does not occur, and all occurrences receive that one result.
    if (SpecialResults) {
        auto it = SpecialResults->find(result);
        if (it != SpecialResults->end()) {
            replacement = it->second();
            special = true;
        }
    }
    if (!special) replacement = (source ? source : DLocalizationManager::Instance())->GetLocalText(result);

    std::string out;
    out.reserve(input.size());
    // The search runs over the input, not the output, and resumes behind each placeholder, so a
    // replacement that contains the code is not replaced again. With code "{n}" and replacement
    // "{n}!", "a{n}b{n}" becomes "a{n}!b{n}!". Without a match the final append copies the whole
    // input.
    size_t from = 0;
    for (size_t at = input.find(code); at != std::string::npos; at = input.find(code, from)) {
        out.append(input, from, at - from);
        out += replacement;
        from = at + code.size();
    }
    out.append(input, from, std::string::npos);
    return out;
}

void DTools::DLocalizeMe::Init() {
    std::string value;
    if (!substitutes.empty()) {
        // Here code is the template itself and is not looked up. Each substitute works on the
        // result of the one before, so their order matters: if the first inserts a text containing
        // "#b", a later substitute for "#b" replaces it there too.
        value = code;
        for (const Substitute& s : substitutes)
            value = s.Apply(textSource.get(), value);
    } else {
        DTextSource* source = textSource.get();
        value = (source ? source : DLocalizationManager::Instance())->GetLocalText(code);
    }
    SetLabel(value);
}

void DTools::DLocalizeMe::SetLabel(const std::string& value) {
    // The look is made once and its outcome kept, even when nothing was found, so a label
    // component added afterwards goes unnoticed.
    if (!testedForTextComponent) {
        localizedText = GetComponent<engine::Text>();
        localizedTextPro = GetComponent<engine::TextMeshProUGUI>();
        hasTextComponent = localizedText || localizedTextPro;
        isTextPro = static_cast<bool>(localizedTextPro);
        testedForTextComponent = true;
    }
    if (!hasTextComponent) return;
    if (isTextPro) {
        // The flags only record the first look, so the reference itself is checked again before
        // each write.
        if (engine::TextMeshProUGUI* label = localizedTextPro.get()) label->text = value;
    } else if (engine::Text* label = localizedText.get()) {
        label->text = value;
    }
}

ENGINE_REGISTER_RECORD(DTools::DLocalizeMe::Substitute) {
    t.Field("code", &DTools::DLocalizeMe::Substitute::code);
    t.Field("result", &DTools::DLocalizeMe::Substitute::result);
}

ENGINE_REGISTER(DTools::DLocalizeMe) {
    t.Field("textSource", &DTools::DLocalizeMe::textSource);
    t.Field("code", &DTools::DLocalizeMe::code);
    t.Field("substitutes", &DTools::DLocalizeMe::substitutes);
}

}  // namespace game
