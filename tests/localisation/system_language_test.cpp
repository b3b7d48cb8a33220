/*
 * Checks how a locale name becomes a SystemLanguage and where GetSystemLanguage gets that name
 * from. The first test drives the mapping alone with a table; the others go through the device
 * state, where an override is asked first and the environment variables LC_ALL, LC_MESSAGES and
 * LANG after it. The override stays in force from one call to the next, so a test that reads the
 * environment has to clear it with an empty string first.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "game/localisation/system_language.h"

using namespace game;

TEST(SystemLanguage, LocaleNamesMapToLanguages) {
    struct Case {
        const char* locale;
        SystemLanguage language;
    };
    // Case does not matter (RU_ru), and a codeset or modifier after the name is ignored. For
    // Chinese the region or script decides: zh_TW and zh-Hant-HK are traditional, while zh_CN and
    // a bare zh are simplified. The C and POSIX locales and an empty name count as English, but a
    // name that matches no language gives Unknown.
    const Case cases[] = {
        {"ru_RU.UTF-8", SystemLanguage::Russian},
        {"ru", SystemLanguage::Russian},
        {"RU_ru", SystemLanguage::Russian},
        {"en_US", SystemLanguage::English},
        {"en_GB.UTF-8@euro", SystemLanguage::English},
        {"en", SystemLanguage::English},
        {"fr_FR", SystemLanguage::French},
        {"de_DE.ISO-8859-1", SystemLanguage::German},
        {"pt_BR.UTF-8", SystemLanguage::Portuguese},
        {"ja_JP.UTF-8", SystemLanguage::Japanese},
        {"ko_KR.UTF-8", SystemLanguage::Korean},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::ChineseSimplified},
        {"uk_UA.UTF-8", SystemLanguage::Ukrainian},
        {"C", SystemLanguage::English},
        {"C.UTF-8", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"", SystemLanguage::English},
        {"xx_YY", SystemLanguage::Unknown},
        {"klingon", SystemLanguage::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language)
            << c.locale << " gave " << SystemLanguageName(SystemLanguageFromLocale(c.locale));
}

TEST(SystemLanguage, EnvironmentIsReadInPosixOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> all, messages, lang;
        SystemLanguage language;
    };
    // An empty variable counts as unset and the search goes on, but "C" is a real answer: it ends
    // the search at English although LANG says ru_RU.
    const Case cases[] = {
        {"LC_ALL wins", "ru_RU.UTF-8", "fr_FR", "de_DE", SystemLanguage::Russian},
        {"then LC_MESSAGES", std::nullopt, "fr_FR", "ru_RU", SystemLanguage::French},
        {"then LANG", std::nullopt, std::nullopt, "ru_RU.UTF-8", SystemLanguage::Russian},
        {"empty values are skipped", "", "", "ru_RU", SystemLanguage::Russian},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, SystemLanguage::English},
        {"C locale", "C", std::nullopt, "ru_RU", SystemLanguage::English},
    };
    // An override still in force would answer before the variables and hide every case.
    SetSystemLanguageOverride("");
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(GetSystemLanguage(), c.language) << c.name;
    }
}

TEST(SystemLanguage, OverrideReplacesTheEnvironmentUntilCleared) {
    ScopedDeviceLocale device("fr_FR.UTF-8");
    EXPECT_TRUE(SetSystemLanguageOverride("ru"));
    EXPECT_EQ(GetSystemLanguage(), SystemLanguage::Russian);
    EXPECT_TRUE(SetSystemLanguageOverride("en"));
    EXPECT_EQ(GetSystemLanguage(), SystemLanguage::English);
    EXPECT_FALSE(SetSystemLanguageOverride("elvish"));
    EXPECT_EQ(GetSystemLanguage(), SystemLanguage::English);  // unchanged
    // Clearing counts as success, and fr_FR from the device shows through again.
    EXPECT_TRUE(SetSystemLanguageOverride(""));
    EXPECT_EQ(GetSystemLanguage(), SystemLanguage::French);
}
