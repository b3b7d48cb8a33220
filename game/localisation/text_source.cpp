/*
 * Loads one XML resource into a dictionary for the current language and answers text lookups from
 * it. A lookup calls Init, which runs Load when nothing is loaded yet; Load settles the language,
 * takes the columns from the first entry, then fills the dictionary and, beside it, a list of
 * pointers to its values in load order. The two are rebuilt together, because the index lookup
 * relies on them having the same size. ChangeLanguage reloads for another code. The global
 * instance is found in the scene or created on demand, and follows the language chosen in the
 * profile if there is one.
 */
#include "game/localisation/text_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "game/localisation/profile_link.h"
#include "game/localisation/text_resource.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace game {

using engine::Debug::Log;
using engine::Debug::LogError;

namespace {

// Decides which attributes of the first entry are texts; a name not listed here becomes a key
// column. The codes must agree with _SystemLanguagesToCodes, or a system language would map to a
// column that is never recognised.
constexpr std::string_view kKnownCodes[] = {"EN", "RU", "CN", "JP", "DE", "PT"};

constexpr const char* kDuplicates = "В словаре локализации есть дубликаты! Они будут пропущены.";
constexpr const char* kMissingKey = "Не найден ключ локализации: ";
constexpr const char* kUnknownLanguage = "Язык сменён на неизвестый, будет использован язык по умолчанию.";

bool IsKnownCode(std::string_view name) {
    return std::find(std::begin(kKnownCodes), std::end(kKnownCodes), name) != std::end(kKnownCodes);
}

bool Contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// FNV-1a: stable across runs and platforms, unlike std::hash.
std::uint32_t StringHash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

// ============================================================================
// KEY
// ============================================================================

std::string DTextSource::Key::ToString() const {
    if (!_allKeys || _allKeys->empty()) return {};
    std::string s = "[" + _allKeys->front() + "]";
    for (size_t i = 1; i < _allKeys->size(); ++i)
        s += ", " + (*_allKeys)[i];
    return s;
}

// Components are compared in order, so the same values in another order make a different key.
bool DTextSource::Key::EqualityComparer::Equals(const Key& x, const Key& y) {
    if (!x._allKeys) return false;
    if (!y._allKeys || x._allKeys->size() != y._allKeys->size()) return false;
    for (size_t i = 0; i < x._allKeys->size(); ++i)
        if ((*x._allKeys)[i] != (*y._allKeys)[i]) return false;
    return true;
}

std::int32_t DTextSource::Key::EqualityComparer::GetHashCode(const Key& key) {
    // Unsigned arithmetic wraps by definition; the conversion back is modular in C++20.
    std::uint32_t hash = 19;
    if (key._allKeys)
        for (const std::string& component : *key._allKeys)
            hash = hash * 31u + StringHash(component);
    return static_cast<std::int32_t>(hash);
}

// Must give the same value as GetHashCode for a one-component key, or the lookup by plain text
// would search the wrong bucket: (19 * 31) + hash = 589 + hash. The sum wraps in 32 bits before it
// widens to size_t, as it does there.
size_t DTextSource::Key::EqualityComparer::operator()(std::string_view single) const {
    return 19u * 31u + StringHash(single);
}

bool DTextSource::Key::EqualityComparer::operator()(const Key& x, std::string_view single) const {
    return x._allKeys && x._allKeys->size() == 1 && x._allKeys->front() == single;
}

// ============================================================================
// LOADING
// ============================================================================

std::string DTextSource::CodeOf(SystemLanguage systemLanguage) const {
    for (const auto& [lang, code] : _SystemLanguagesToCodes)
        if (lang == systemLanguage) return code;
    return {};
}

// A failed load sets its own flag, so that later lookups do not read the broken resource and
// report it again; forced passes both checks.
void DTextSource::Init(bool forced) {
    if (inited && !forced) return;
    if (loadFailed_ && !forced) return;
    Load();
}

// Leaves the source as if nothing had been loaded, apart from the failure flag. The pointers in
// loadOrder_ point into the dictionary, so they have to go with it. The language stays, ready for
// a forced retry.
void DTextSource::FailLoad(const std::string& why) {
    LogError(fmt::format("Text resource \"{}\" {}; no texts are loaded.", resource, why));
    dictionary.reset();
    loadOrder_.clear();
    languageCodes.clear();
    extraKeys.clear();
    inited = false;
    loadFailed_ = true;
}

void DTextSource::Load() {
    // Overwrites any language set by hand, which is why code that picks a language must clear this
    // flag before loading.
    if (runtimeLanguageDefinition) {
        language = CodeOf(GetSystemLanguage());
        if (language.empty()) language = DEFAULT_LANGUAGE_CODE;
    }

    std::string text, error;
    if (!ReadTextResource(resource, text, error)) return FailLoad("cannot be read: " + error);
    engine::XmlDocument doc = engine::XmlDocument::Parse(text);
    if (!doc.ok()) return FailLoad("is not well-formed XML: " + doc.error().ToString());
    engine::XmlElement root = doc.root();
    engine::XmlElement first = root.firstChild();
    if (!first) return FailLoad("has no entries");

    // The first entry alone fixes the columns.
    std::vector<std::string> codes, extras;
    // With a first entry <greeting place="menu" EN="Hello" RU="..."/>, codes becomes EN, RU and
    // extras becomes place. Both keep the order of the attributes.
    for (engine::XmlAttribute a : first.attributes()) {
        std::string name(a.name());
        (IsKnownCode(name) ? codes : extras).push_back(std::move(name));
    }
    // Without a language column no entry can ever be read: a broken resource, not an empty one.
    if (codes.empty())
        return FailLoad(fmt::format("has no language column in its first entry \"{}\" (line {})",
                                    first.name(), doc.LineOf(first)));
    // The member lists are replaced only once the resource has passed the checks above; a failure
    // on the way clears them in FailLoad instead.
    languageCodes = std::move(codes);
    extraKeys = std::move(extras);
    if (language.empty() || !Contains(languageCodes, language)) language = DEFAULT_LANGUAGE_CODE;

    // Counts the entries that carry the language, as an upper bound for both containers: entries
    // skipped below and duplicates take no place.
    size_t selected = 0;
    for (engine::XmlElement e : root.children())
        if (e.attribute(language)) ++selected;
    dictionary.emplace();
    dictionary->reserve(selected);
    loadOrder_.clear();
    loadOrder_.reserve(selected);

    // The map's keys are views into the strings of extraKeys, so that vector must not change while
    // the map is in use.
    std::unordered_map<std::string_view, size_t> extraColumn;
    for (size_t k = 0; k < extraKeys.size(); ++k)
        extraColumn.emplace(extraKeys[k], k);
    auto entryError = [&](const engine::XmlElement& e, const std::string& what) {
        LogError(fmt::format("Text resource \"{}\": entry \"{}\" (line {}) {}; the entry is skipped.",
                             resource, e.name(), doc.LineOf(e), what));
    };
    for (engine::XmlElement e : root.children()) {
        engine::XmlAttribute textAttribute = e.attribute(language);
        // An entry without the attribute is left out silently; one with an empty attribute goes on
        // to the fallback below.
        if (!textAttribute) continue;

        std::vector<std::string> components;
        components.reserve(1 + extraKeys.size());
        components.emplace_back(e.name());
        bool complete = true;
        if (!extraKeys.empty()) {
            // One pass over the entry's attributes finds every key column, so a long
            // entry costs its length and not its length times the columns.
            std::vector<engine::XmlAttribute> values(extraKeys.size());
            for (engine::XmlAttribute a : e.attributes()) {
                auto at = extraColumn.find(a.name());
                if (at != extraColumn.end() && !values[at->second]) values[at->second] = a;
            }
            // Components are added in the column order of the first entry, whatever order this
            // entry writes its attributes in; otherwise equal keys would not match.
            for (size_t k = 0; k < extraKeys.size(); ++k) {
                if (!values[k]) {
                    entryError(e, fmt::format("has no \"{}\" key column", extraKeys[k]));
                    complete = false;
                    break;
                }
                components.push_back(values[k].markup());
            }
        }
        if (!complete) continue;

        std::string entryText = textAttribute.markup();
        // An empty text is replaced by the default language's. When the current language is
        // already the default, the fallback is the same attribute and the text stays empty,
        // without an error.
        if (entryText.empty()) {
            engine::XmlAttribute fallback = e.attribute(DEFAULT_LANGUAGE_CODE);
            if (!fallback) {
                entryError(e, fmt::format("has an empty \"{}\" text and no \"{}\" text to fall back to",
                                          language, DEFAULT_LANGUAGE_CODE));
                continue;
            }
            entryText = fallback.markup();
        }

        // try_emplace keeps the entry already there, so the first of several duplicates wins.
        auto [it, added] = dictionary->try_emplace(Key(std::move(components)), std::move(entryText));
        if (!added) {
            Log(kDuplicates);
            continue;
        }
        // The address stays valid while the dictionary grows, because unordered_map does not move
        // its elements on a rehash. Duplicates never get here, which keeps the list as long as the
        // dictionary.
        loadOrder_.push_back(&it->second);
    }
    inited = true;
    loadFailed_ = false;
}

// The unknown-language line is logged at most once per call: before the load if codes are known,
// otherwise after a load that succeeded. An unknown code does not stop the switch; Load then falls
// back to the default language.
void DTextSource::ChangeLanguage(const std::string& other) {
    // Before any load the codes are unknown; then the check waits for the load.
    const bool codesKnown = !languageCodes.empty();
    if (codesKnown && !Contains(languageCodes, other)) Log(kUnknownLanguage);
    // Cleared before Load, which would otherwise replace the requested code with the system
    // language.
    runtimeLanguageDefinition = false;
    inited = false;
    language = other;
    Load();
    if (!codesKnown && inited && !Contains(languageCodes, other)) Log(kUnknownLanguage);
}

// ============================================================================
// LOOKUPS
// ============================================================================

std::string DTextSource::Lookup(const Key& key) {
    // After a failed load the dictionary is absent, so the lookup drops through to the missing-key
    // line and the empty text.
    Init();
    if (dictionary) {
        auto it = dictionary->find(key);
        if (it != dictionary->end()) return it->second;
    }
    LogError(kMissingKey + key.ToString());
    return {};
}

// Matches entries of a resource without extra key columns; with such columns every stored key has
// more than one component, and the compound form is needed.
std::string DTextSource::GetLocalText(std::string_view key) {
    return Lookup(Key(std::string(key)));
}

// The extra values must come in the order of extraKeys and be as many: "greeting" with {"menu"}
// looks up the key printed as "[greeting], menu".
std::string DTextSource::GetLocalText(std::string_view key, const std::vector<std::string>& moreKeys) {
    std::vector<std::string> components;
    components.reserve(1 + moreKeys.size());
    components.emplace_back(key);
    components.insert(components.end(), moreKeys.begin(), moreKeys.end());
    return Lookup(Key(std::move(components)));
}

// KeysTotal is the dictionary's size, which equals that of loadOrder_, so the check also guards
// the access below. It is 0 after a failed load.
std::string DTextSource::GetLocalText(int index) {
    Init();
    if (index < 0 || index >= KeysTotal()) return {};
    return *loadOrder_[static_cast<size_t>(index)];
}

ENGINE_REGISTER(DTextSource) {
    t.Field("resource", &DTextSource::resource);
    t.Field("language", &DTextSource::language);
    t.Field("runtimeLanguageDefinition", &DTextSource::runtimeLanguageDefinition);
}

// ============================================================================
// GLOBAL SOURCE
// ============================================================================

engine::Ref<DLocalizationManager>& DLocalizationManager::instance() {
    struct Found {
        engine::Ref<DLocalizationManager> manager;
    };
    return engine::EngineLocal<Found>().manager;
}

DLocalizationManager* DLocalizationManager::Instance() {
    // The assert is compiled out when NDEBUG is defined, so callers must keep this precondition
    // themselves.
    assert(engine::Engine::HasCurrent() && "DLocalizationManager::Instance needs a running engine");
    engine::Ref<DLocalizationManager>& instance = DLocalizationManager::instance();
    if (instance) return instance.get();
    // A source found or made after the profile was read speaks the player's
    // language, not the system's: the auto-made one goes with its scene, and the
    // next scene's must not forget the choice.
    const std::string chosen = ProfileLanguageCode();
    if (DLocalizationManager* found = engine::FindObjectOfType<DLocalizationManager>()) {
        instance = found;
        // Clearing inited makes the next lookup reload in the chosen language. If the language
        // already matches, the source is left alone and keeps what it has loaded.
        if (!chosen.empty() && found->language != chosen) {
            found->runtimeLanguageDefinition = false;
            found->language = chosen;
            found->inited = false;
        }
    }
    if (!instance) {
        engine::GameObject* go = engine::GameObject::Create("Auto_DLocalizationManager");
        DLocalizationManager* manager = go->AddComponent<DLocalizationManager>();
        // The resource and the language settings must be in place before Init below, which loads
        // at once. A manager found in a scene is not loaded here; its first lookup does that.
        manager->resource = "Localization";
        manager->runtimeLanguageDefinition = chosen.empty();
        if (!chosen.empty()) manager->language = chosen;
        instance = manager;
        manager->Init();
    }
    return instance.get();
}

ENGINE_REGISTER(DLocalizationManager) {}

}  // namespace game
