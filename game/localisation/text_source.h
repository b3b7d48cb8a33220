// The text source: every text the player reads is looked up here by key. A
// source loads one XML text resource holding the texts of all languages, keeps
// those of the current language in a dictionary and answers lookups; a missing
// key gives the empty text and an error line, never a failure. The game's
// global source is DLocalizationManager::Instance().
//
// Resource format: the root element (any name) holds one child element per
// entry; the element name is the primary key. Attributes named after a known
// language code ("EN", "RU", "CN", "JP", "DE", "PT") hold the texts, any other
// attribute is an extra key column. The first entry fixes the columns. Texts
// come back in markup form ('&', '<', '>' as entity references).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/localisation/system_language.h"
#include "platform/scene.h"

namespace game {

class DTextSource : public engine::Component {
    ENGINE_COMPONENT(DTextSource, engine::Component)
public:
    // A compound lookup key: the primary key, then one value per extra key column.
    class Key {
    public:
        // No component list at all: equal to nothing, not even to itself.
        Key() = default;
        Key(std::string key) : _allKeys(std::vector<std::string>{std::move(key)}) {}
        Key(const char* key) : Key(std::string(key)) {}
        Key(std::vector<std::string> keys) : _allKeys(std::move(keys)) {}
        operator std::vector<std::string>() const {
            return _allKeys ? *_allKeys : std::vector<std::string>();
        }
        // "[greeting], menu"; the empty text for a key without components.
        std::string ToString() const;

        // Equality and the hash used by the dictionary (serves as both functors).
        class EqualityComparer {
        public:
            static bool Equals(const Key& x, const Key& y);
            // 19, then hash × 31 + component hash per component, in wrapping signed 32-bit arithmetic.
            static std::int32_t GetHashCode(const Key& key);
            size_t operator()(const Key& key) const { return static_cast<std::uint32_t>(GetHashCode(key)); }
            bool operator()(const Key& x, const Key& y) const { return Equals(x, y); }

            // A one-component key given as its text: found without building a Key.
            using is_transparent = void;
            size_t operator()(std::string_view single) const;
            bool operator()(const Key& x, std::string_view single) const;
            bool operator()(std::string_view single, const Key& y) const { return (*this)(y, single); }
        };

        std::optional<std::vector<std::string>> _allKeys;
    };
    using Dictionary = std::unordered_map<Key, std::string, Key::EqualityComparer, Key::EqualityComparer>;

    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";
    // The six known languages and their codes, in this order.
    const std::vector<std::pair<SystemLanguage, std::string>> _SystemLanguagesToCodes = {
        {SystemLanguage::English, "EN"},
        {SystemLanguage::Russian, "RU"},
        {SystemLanguage::ChineseSimplified, "CN"},
        {SystemLanguage::Japanese, "JP"},
        {SystemLanguage::German, "DE"},
        {SystemLanguage::Portuguese, "PT"},
    };

    // Texts of the current language; absent until the first load, rebuilt by every load.
    std::optional<Dictionary> dictionary;
    // Resource name in the resource store, without extension.
    std::string resource;
    // Found by the last load.
    std::vector<std::string> extraKeys;
    std::vector<std::string> languageCodes;
    // Current language code; meaningful after a load.
    std::string language;
    // At load, take the language from the device's system language.
    bool runtimeLanguageDefinition = true;
    // A load has completed.
    bool inited = false;

    // Number of loaded entries; 0 before the first load.
    int KeysTotal() const { return dictionary ? static_cast<int>(dictionary->size()) : 0; }

    // Loads the resource for the current language; does nothing when loaded and
    // not forced. A load that failed (already reported) is not retried unless forced.
    void Init(bool forced = false);
    // Switches to the language code `other` for this and every later load, and reloads.
    void ChangeLanguage(const std::string& other);

    // The text under `key`, loading first if needed; the empty text when missing.
    std::string GetLocalText(std::string_view key);
    // The text under the compound key `key`, moreKeys...
    std::string GetLocalText(std::string_view key, const std::vector<std::string>& moreKeys);
    template <class... More>
    std::string GetLocalText(std::string_view key, std::string_view firstMore, const More&... moreKeys) {
        return GetLocalText(key, std::vector<std::string>{std::string(firstMore),
                                                          std::string(std::string_view(moreKeys))...});
    }
    // The text of the entry at `index` in load order; the empty text outside 0..KeysTotal-1.
    std::string GetLocalText(int index);

    // The code of a system language, or the empty text when it is not one of the six.
    std::string CodeOf(SystemLanguage systemLanguage) const;

private:
    void Load();
    void FailLoad(const std::string& why);
    std::string Lookup(const Key& key);

    // The dictionary's texts in load order (for index lookups).
    std::vector<const std::string*> loadOrder_;
    bool loadFailed_ = false;
};

// The game's global text source.
class DLocalizationManager : public DTextSource {
    ENGINE_COMPONENT(DLocalizationManager, DTextSource)
public:
    // The live manager: the one found before, else the first live one in the
    // loaded scenes (not loaded here), else a new "Auto_DLocalizationManager"
    // object in the active scene reading "Localization" in the system language,
    // loaded at once. Needs a current engine.
    static DLocalizationManager* Instance();

private:
    // The manager found last, per engine.
    static engine::Ref<DLocalizationManager>& instance();
};

}  // namespace game
