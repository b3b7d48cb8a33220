// The settings popup and the rate-us dialog in the shipped game, played through
// taps: quality, sound and music, the two language panels and the removal of
// advertising, the addresses, the game state while shown, and a language switch
// that rewrites every label on screen.
#include <gtest/gtest.h>

#include <set>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_popup_setting.h"
#include "game/screens/screen_rate_us.h"
#include "platform/device.h"
#include "platform/purchasing.h"
#include "platform/storage.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::DataManager;
using game::ScreenPopupSetting;

namespace {

// Googletest builds a new fixture for each test, so the driver d starts anew every time. Device
// keeps its records in statics that outlive the fixture, which is why they are cleared both before
// and after a test.
struct SettingsTest : ::testing::Test {
    scenario::Driver d;
    void SetUp() override {
        Device::ClearRecords();
        // Escape is sent only while the comics are up, so that on a start without them the key
        // cannot reach the menu underneath.
        if (d.IsShown("ScreenComics")) d.Key(KeyCode::Escape);
        d.YieldSeconds(0.3);
    }
    void TearDown() override { Device::ClearRecords(); }
    // OnOff uses the result without checking it, so the popup has to exist before a colour is
    // asked for.
    ScreenPopupSetting* Popup() { return game::GUIController::Instance()->FoundScreen<ScreenPopupSetting>(); }
    // The level tests pass the top bar's button instead of the default one in the menu. A failed
    // ASSERT leaves only this helper, not the test that called it, and it needs the void return
    // type.
    void Open(const std::string& from = "ScreenMenu/openSettingButton") {
        ASSERT_TRUE(d.Click(from));
        d.YieldSeconds(0.3);  // it grows into view
        ASSERT_TRUE(d.IsShown("ScreenPopupSetting"));
    }
    void Close() {
        ASSERT_TRUE(d.Click("ScreenPopupSetting/settingCloseButton"));
        d.YieldSeconds(0.3);
    }
    // A widget that is not found gives a default Color instead of a null dereference. One that is
    // found must carry an Image.
    Color ColourOf(const std::string& widget) {
        GameObject* go = d.Widget("ScreenPopupSetting/" + widget);
        return go ? go->GetComponent<Image>()->color : Color{};
    }
    // Compares with the popup's own two colours, so restyling it needs no change here. The match
    // is exact: a missing widget or a half-blended tint normally reads as "?", which fails against
    // both expected words.
    std::string OnOff(const std::string& widget) {
        Color c = ColourOf(widget);
        return c == Popup()->onColor ? "on" : c == Popup()->offColor ? "off" : "?";
    }
};

}  // namespace

TEST_F(SettingsTest, TheSoundButtonGoesFromHalfToOffToOn) {
    DataManager* data = DataManager::Instance();
    // Half volume is set before the popup opens, so the first look comes from the stored value:
    // 0.5 already counts as on.
    data->SetSoundValue(0.5f, true);
    Open();
    EXPECT_EQ(OnOff("settingSoundButton"), "on");
    // From 0.5 the presses give 0, 1 and 0. The button does not return to the half volume it
    // started from.
    const struct {
        float value;
        const char* look;
    } presses[] = {{0.0f, "off"}, {1.0f, "on"}, {0.0f, "off"}};
    for (const auto& p : presses) {
        // Read again before each press, so that the check below sees the one save made by this
        // press and not a running total.
        const int saves = data->SaveCount();
        ASSERT_TRUE(d.Click("ScreenPopupSetting/settingSoundButton"));
        EXPECT_EQ(data->SoundValue(), p.value);
        EXPECT_EQ(OnOff("settingSoundButton"), p.look);
        EXPECT_EQ(data->SaveCount(), saves + 1) << "stored at once";
    }
    // Music the same way, on its own.
    ASSERT_TRUE(d.Click("ScreenPopupSetting/settingMusicButton"));
    // The test never sets the music, so reaching 0 with one press relies on it being on at the
    // start.
    EXPECT_EQ(data->MusicValue(), 0.0f);
    EXPECT_EQ(OnOff("settingMusicButton"), "off");
    // The sound was left at 0 by the last row. A music button that toggled both would have put it
    // back to 1.
    EXPECT_EQ(data->SoundValue(), 0.0f);
}

TEST_F(SettingsTest, QualityButtonsChooseTheLevelAndShowIt) {
    Open();
    // Neighbouring rows differ, so each press after the first has to change the level. A button
    // that does nothing would be caught.
    const struct {
        const char* button;
        game::QualityLevel level;
    } rows[] = {{"lowGraphicsButton", game::QualityLevel::Low},
                {"highGraphicsButton", game::QualityLevel::High},
                {"normalGraphicsButton", game::QualityLevel::Normal}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        ASSERT_TRUE(d.Click(std::string("ScreenPopupSetting/") + r.button));
        EXPECT_EQ(DataManager::Instance()->GetCurrentData().QualityLevel, r.level);
        // Rows are told apart by address, which works because both loops take references into the
        // same array. Copying the rows in either loop would make every button expect "off". After
        // the press on Low the expected looks are on, off, off.
        for (const auto& other : rows)
            EXPECT_EQ(OnOff(other.button), &other == &r ? "on" : "off") << other.button;
    }
}

TEST_F(SettingsTest, EitherLanguagePanelChoosesForBoth) {
    Open();
    ASSERT_TRUE(d.IsVisible("ScreenPopupSetting/panelLanguage"));
    ASSERT_FALSE(d.IsVisible("ScreenPopupSetting/panelSecondLanguage"));
    ASSERT_TRUE(d.Click("ScreenPopupSetting/russianButton"));
    EXPECT_EQ(DataManager::Instance()->GetCurrentData().TypeLanguage, game::TypeLanguageEnum::Russian);
    // russianSecondButton sits in the panel that is hidden at this point. Its colour still has to
    // follow, or the second panel would show the old choice once it takes over.
    for (const char* b : {"russianButton", "russianSecondButton"})
        EXPECT_EQ(OnOff(b), "on") << b;
    for (const char* b : {"englishButton", "englishSecondButton"})
        EXPECT_EQ(OnOff(b), "off") << b;
    // The second panel, with advertising removed.
    DataManager::Instance()->DisableAds();
    // Here the popup learns of the removed advertising by being opened again. The swap while it
    // stays open has a test of its own below.
    Close();
    Open();
    ASSERT_TRUE(d.IsVisible("ScreenPopupSetting/panelSecondLanguage"));
    ASSERT_TRUE(d.Click("ScreenPopupSetting/englishSecondButton"));
    EXPECT_EQ(DataManager::Instance()->GetCurrentData().TypeLanguage, game::TypeLanguageEnum::English);
    for (const char* b : {"englishButton", "englishSecondButton"})
        EXPECT_EQ(OnOff(b), "on") << b;
    for (const char* b : {"russianButton", "russianSecondButton"})
        EXPECT_EQ(OnOff(b), "off") << b;
}

TEST_F(SettingsTest, BuyingTheRemovalOfAdsWhileOpenSwapsTheLanguagePanels) {
    // A development build's fake shop grants what is bought, a frame later.
    game::GameManager::Instance()->SetFakeShop(true);
    Open();
    // The three starting states are checked first, so that the opposite results at the end can
    // only come from the purchase.
    EXPECT_TRUE(d.IsVisible("ScreenPopupSetting/noAdsPanel"));
    EXPECT_TRUE(d.IsVisible("ScreenPopupSetting/panelLanguage"));
    EXPECT_FALSE(d.IsVisible("ScreenPopupSetting/panelSecondLanguage"));
    ASSERT_TRUE(d.Click("ScreenPopupSetting/buyNoAdsButton"));
    // The popup is not reopened in between: within these frames the grant must arrive and the open
    // popup must react to it.
    d.Yield(2);
    EXPECT_TRUE(DataManager::Instance()->IsAdsDisabled());
    EXPECT_FALSE(d.IsVisible("ScreenPopupSetting/noAdsPanel"));
    EXPECT_FALSE(d.IsVisible("ScreenPopupSetting/panelLanguage"));
    EXPECT_TRUE(d.IsVisible("ScreenPopupSetting/panelSecondLanguage"));
}

TEST_F(SettingsTest, ACancelledPurchaseLeavesThePanelsAsTheyWere) {
    // The store itself: the player says no to its confirmation.
    game::GameManager::Instance()->SetFakeShop(false);
    Open();
    ASSERT_TRUE(d.Click("ScreenPopupSetting/buyNoAdsButton"));
    // The confirmation is polled for up to ten frames, because it does not have to be there in the
    // frame of the tap.
    for (int i = 0; i < 10 && !LocalStore::Get().confirmation(); ++i)
        d.Yield(1);
    if (LocalStore::Get().confirmation()) LocalStore::Get().AnswerConfirmation(false);
    // The checks below expect that nothing changed, which would also hold if they ran too early.
    // These frames give a late grant time to show itself.
    d.Yield(6);
    EXPECT_FALSE(DataManager::Instance()->IsAdsDisabled());
    EXPECT_TRUE(d.IsVisible("ScreenPopupSetting/noAdsPanel"));
    EXPECT_FALSE(d.IsVisible("ScreenPopupSetting/panelSecondLanguage"));
}

TEST_F(SettingsTest, AddressesGoToTheBrowserAndRateUsOpensOurDialog) {
    Open();
    ASSERT_TRUE(d.Click("ScreenPopupSetting/moreGameButton"));
    ASSERT_TRUE(d.Click("ScreenPopupSetting/privatePolicyButton"));
    // The whole list is compared, so order counts and an extra address fails too. That works
    // because SetUp emptied the records. The expected values are the popup's own fields, so a
    // changed address needs no edit here.
    EXPECT_EQ(Device::openedUrls(),
              (std::vector<std::string>{Popup()->moreGameGPlayUrl, Popup()->privacyUrl}));
    // rfind with position 0 can match only at the very start, which makes it a "starts with" test.
    for (const std::string& url : Device::openedUrls())
        EXPECT_TRUE(url.rfind("https://", 0) == 0) << url;
    EXPECT_EQ(d.Text("ScreenPopupSetting/Panel/privatePolicyButton/Caption"), "Privacy policy");
    ASSERT_TRUE(d.Click("ScreenPopupSetting/rateUsButton"));
    EXPECT_TRUE(d.IsShown("ScreenRateUs"));
}

TEST_F(SettingsTest, OpenedDuringALevelItHoldsTheGameInMenuAndPutsBackTheState) {
    ASSERT_TRUE(d.OpenLevel(2));
    ASSERT_TRUE(d.StartLevel());  // past the intro, the title and the briefing
    // Two different states are needed: a popup that went back to Game whatever came before would
    // pass the second row but fail the first.
    const struct {
        game::GameModeEnum mode;
        game::StateGameEnum state;
    } rows[] = {{game::GameModeEnum::TacticalMode, game::StateGameEnum::Pause},
                {game::GameModeEnum::VideoMode, game::StateGameEnum::Game}};
    for (const auto& r : rows) {
        SCOPED_TRACE(engine::ToString(r.state));
        // The state is not set directly but follows from the mode. The ASSERT below confirms this
        // before the popup can change anything.
        game::Quenrith::Instance()->ControllerGameMode()->SetGameMode(r.mode);
        ASSERT_EQ(game::GameManager::Instance()->CurrentStateGame(), r.state);
        Open("ScreenTopBar/openSettingButton");
        EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::Menu);
        d.Key(KeyCode::Escape);  // the back key closes it as its close button does
        EXPECT_FALSE(d.IsShown("ScreenPopupSetting"));
        EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), r.state);
        // Lets the closing popup finish before the next row opens it again.
        d.YieldSeconds(0.3);
    }
}

// Every label the player sees is drawn in the new language: after switching to
// Russian no English text is left on screen but the game's name, in the menu and
// with the settings, the level selection and the top bar open over it.
TEST_F(SettingsTest, ALanguageSwitchRewritesEveryVisibleLabel) {
    ASSERT_TRUE(d.Click("ScreenMenu/chooseLevelButton"));
    d.YieldSeconds(0.3);
    Open("ScreenTopBar/openSettingButton");
    // Every text of the English resource (and the level names the buttons show).
    game::DLocalizationManager* texts = game::DLocalizationManager::Instance();
    std::set<std::string> english;
    // Has to run before the switch, while GetLocalText still answers in English.
    for (int i = 0; i < texts->KeysTotal(); ++i)
        english.insert(texts->GetLocalText(i));
    // Gives the distinct texts drawn at the time of the call. A label drawn twice counts once, and
    // the lambda is called again after the switch for a new list.
    auto drawnTexts = [&] {
        std::set<std::string> lines;
        for (const UiDrawItem& item : d.DrawList())
            if (item.kind == UiDrawItem::Kind::Text && !item.text.empty()) lines.insert(item.text);
        return lines;
    };
    // A long label can be drawn in pieces that match no whole resource text, so a lowercase Latin
    // letter counts as English too. Each text adds 1 at most.
    int englishBefore = 0;
    for (const std::string& t : drawnTexts())
        englishBefore +=
            english.count(t) || t.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    // Without this floor the test could pass on a nearly empty screen, where nothing is left to be
    // in the wrong language.
    ASSERT_GT(englishBefore, 20) << "the screens are up, in English";

    ASSERT_TRUE(d.Click("ScreenPopupSetting/russianButton"));
    d.Yield(2);
    const std::set<std::string> sameInBoth = {"Quenrith"};
    int russian = 0;
    for (const std::string& t : drawnTexts()) {
        // Lines are laid-out runs, so a label may come as several words; none is Latin.
        bool latin =
            t.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
        // ADD_FAILURE does not end the test, so one run names every label that was left behind.
        if (latin && !sameInBoth.count(t)) ADD_FAILURE() << "still in English: \"" << t << "\"";
        // Counts texts without a Latin letter, so a bare number such as 12 adds to it as well.
        russian += !latin;
    }
    EXPECT_GT(russian, 20);
}

// ============================================================================
// RATE-US DIALOG
// ============================================================================

TEST_F(SettingsTest, RateUsTakesStarsThenTheStoreOrLaterAndRemembersIt) {
    Open();
    ASSERT_TRUE(d.Click("ScreenPopupSetting/rateUsButton"));
    d.YieldSeconds(0.3);
    // The pointer is used again after the dialog was closed and shown anew, so the screen object
    // has to outlive its closing.
    auto* rate = game::GUIController::Instance()->FoundScreen<game::ScreenRateUs>();
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->Stars(), 0);
    EXPECT_FALSE(d.IsInteractable("ScreenRateUs/rateButton")) << "a star first";
    ASSERT_TRUE(d.Click("ScreenRateUs/star4"));
    EXPECT_EQ(rate->Stars(), 4);
    // A tap on star 4 lights stars 1 to 4 and leaves star 5 in the off colour, so the choice fills
    // up from the left.
    for (int i = 1; i <= 5; ++i) {
        Color c = d.Widget("ScreenRateUs/star" + std::to_string(i))->GetComponent<Image>()->color;
        EXPECT_EQ(c, i <= 4 ? rate->starOnColor : rate->starOffColor) << i;
    }
    ASSERT_TRUE(d.Click("ScreenRateUs/laterButton"));
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenRateUs"));
    EXPECT_FALSE(game::ScreenRateUs::HasRated());
    // Later stores the stars without counting as a rating. The two are kept apart, which lets the
    // game ask again with the 4 stars still lit.
    EXPECT_EQ(PlayerPrefs::GetInt(game::ScreenRateUs::kStarsKey), 4);

    // The game's own request shows it again while the player has not rated.
    Device::RequestRateUsDialog();
    d.YieldSeconds(0.3);
    ASSERT_TRUE(d.IsShown("ScreenRateUs"));
    EXPECT_EQ(rate->Stars(), 4) << "the stars chosen before";
    ASSERT_TRUE(d.Click("ScreenRateUs/star5"));
    ASSERT_TRUE(d.Click("ScreenRateUs/rateButton"));
    EXPECT_TRUE(game::ScreenRateUs::HasRated());
    // Exactly one address in the list also shows that the star taps and the later button opened
    // none.
    EXPECT_EQ(Device::openedUrls(), (std::vector<std::string>{rate->storeUrl}));
    d.YieldSeconds(0.3);
    // Rated: the game asks no more; the settings' button still shows it.
    Device::RequestRateUsDialog();
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenRateUs"));
    // The settings popup stayed open beneath the dialog all along, so its button can be tapped
    // without opening it again.
    ASSERT_TRUE(d.Click("ScreenPopupSetting/rateUsButton"));
    EXPECT_TRUE(d.IsShown("ScreenRateUs"));
}
