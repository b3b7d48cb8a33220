// The player's language holds from one start to the next: the system language
// only makes the first profile, and every text source found or made after the
// profile was read (also in the next scene) speaks the stored choice.
#include <gtest/gtest.h>

#include "game/localisation/system_language.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "platform/content.h"
#include "platform/scene.h"
#include "storage/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

class StoredLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedContent = Application::contentPath();
        Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
        Content::ClearCache();
    }
    void TearDown() override {
        SetSystemLanguageOverride("");
        Content::ClearCache();
        Application::SetContentPath(savedContent);
    }

    // One start of the game on a device in `systemLanguage`: the menu scene with its
    // managers, up to the first frames; `during` runs while the menu is up. Returns
    // the text of a key the menu shows.
    std::string Start(const char* systemLanguage, const std::function<void()>& during = nullptr) {
        SetSystemLanguageOverride(systemLanguage);
        Engine engine;
        SceneManager::Register("menu", Content::SceneFromFile("scenes/menu.json"));
        SceneManager::Register("empty", [](Scene&) { return true; });
        SceneManager::LoadScene("menu");
        engine.RunFrames(3);
        if (during) during();
        std::string text = DLocalizationManager::Instance()->GetLocalText("menu_play");
        // A scene change takes the automatically made text source with it; the next
        // one must not fall back to the system language.
        SceneManager::LoadScene("empty");
        engine.RunFrames(2);
        EXPECT_EQ(DLocalizationManager::Instance()->GetLocalText("menu_play"), text)
            << "after a scene change";
        engine.RunSeconds(1.5);  // the deferred save
        engine.Quit();
        return text;
    }

    testsupport::TempDataFolder data;
    std::string savedContent;
};

}  // namespace

TEST_F(StoredLanguageTest, TheLanguageChosenInOneRunHoldsAtTheNextStart) {
    auto choose = [](TypeLanguageEnum language) {
        return [language] { DataManager::Instance()->SetLanguage(language); };
    };
    const struct Case {
        const char* name;
        const char* firstSystem;
        std::function<void()> choice;
        const char* firstText;
        const char* secondSystem;
        const char* secondText;
    } cases[] = {
        {"the system language makes the first profile", "ru", nullptr, "Играть", "en", "Играть"},
        {"Russian chosen on an English device", "en", choose(TypeLanguageEnum::Russian), "Играть", "en",
         "Играть"},
        {"English chosen on a Russian device", "ru", choose(TypeLanguageEnum::English), "Play", "ru", "Play"},
        {"an English profile on a device switched to Russian", "en", nullptr, "Play", "ru", "Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDataFolder fresh;
        EXPECT_EQ(Start(c.firstSystem, c.choice), c.firstText);
        EXPECT_EQ(Start(c.secondSystem), c.secondText);
    }
}
