/*
 * Fills the popup from one call and hands the two callbacks to the base class. Init takes finished
 * texts from its caller, but looks up the current level itself through GameManager, both for the
 * fallback picture and for the marks that tell the newest level from the others. Widgets missing
 * from the layout are skipped. When the popup is shown it may also open the in-app screen, and the
 * back key goes through the close button.
 */
#include "game/screens/screen_briefing.h"

#include "game/core/game_manager.h"
#include "game/level/controller_levels.h"
#include "game/level/play_state.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/level_picture_view.h"
#include "game/store/shop_screens.h"
#include "game/util/string_parser.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenBriefing) {
    t.Field("closeButton", &ScreenBriefing::closeButton);
    t.Field("nextButton", &ScreenBriefing::nextButton);
    t.Field("iconLevelImages", &ScreenBriefing::iconLevelImages);
    t.Field("panelButton", &ScreenBriefing::panelButton);
    t.Field("titleText", &ScreenBriefing::titleText);
    t.Field("buttonText", &ScreenBriefing::buttonText);
    t.Field("descriptionText", &ScreenBriefing::descriptionText);
    t.Field("complexityBackGround", &ScreenBriefing::complexityBackGround);
    t.Field("complexityOpen", &ScreenBriefing::complexityOpen);
    t.Field("complexityClose", &ScreenBriefing::complexityClose);
    t.Field("complexityText", &ScreenBriefing::complexityText);
    t.Field("keyComplexity", &ScreenBriefing::keyComplexity);
    t.Field("easyColor", &ScreenBriefing::easyColor);
    t.Field("middleColor", &ScreenBriefing::middleColor);
    t.Field("hardColor", &ScreenBriefing::hardColor);
}

ScreenBriefing::ScreenBriefing() {
    appearEffect = EffectType::None;
    fadeEffect = EffectType::None;
}

namespace {
void ShowIf(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void ScreenBriefing::Init(const std::string& titleName, const std::string& message,
                          const std::string& tittleButton, const std::string& iconLevel,
                          TypeComplexityLevel typeComplexityLevel, std::function<void()> callButtonOkAction,
                          std::function<void()> callButtonCloseAction) {
    for (auto& t : titleText)
        if (TextMeshProUGUI* label = t.get()) label->text = titleName;
    // The level comes from GameManager and not from the arguments, so it must already be the
    // current one when Init runs. Without a level controller `info` stays null and the picture
    // fallback is skipped.
    const int idLevel = GameManager::Instance()->CurrentIdLevel();
    ControllerLevels* levels = SceneControllerLevels();
    const LevelInfo* info = levels ? levels->GetLevelInfo(idLevel) : nullptr;
    for (auto& img : iconLevelImages)
        if (Image* i = img.get()) {
            // A given sprite name wins. Otherwise the image needs both a LevelPictureView and
            // level info; lacking either, it keeps the picture it had.
            if (!iconLevel.empty())
                i->sprite = iconLevel;
            else if (auto* view = i->GetComponent<LevelPictureView>(); view && info)
                view->Show(*info);
        }
    if (TextMeshProUGUI* b = buttonText.get()) {
        b->text = tittleButton;
        // Set both ways, so a label hidden by an empty text comes back when a later Init supplies
        // one.
        b->gameObject().SetActive(!tittleButton.empty());
    }
    if (TextMeshProUGUI* d = descriptionText.get()) {
        d->text = message;
        d->gameObject().SetActive(!message.empty());
    }
    SetActions(std::move(callButtonOkAction), std::move(callButtonCloseAction),
               nextButton ? &nextButton->gameObject() : nullptr, panelButton.get());
    // Exactly one of the two marks is switched on: with a last level of 7, level 7 shows
    // complexityClose and level 5 shows complexityOpen.
    const bool newest = idLevel == DataManager::Instance()->GetLastLevel();
    ShowIf(complexityClose.get(), newest);
    ShowIf(complexityOpen.get(), !newest);
    // Any value other than Hard or Middle falls through to easyColor.
    if (Image* badge = complexityBackGround.get())
        badge->color = typeComplexityLevel == TypeComplexityLevel::Hard     ? hardColor
                       : typeComplexityLevel == TypeComplexityLevel::Middle ? middleColor
                                                                            : easyColor;
    if (TextMeshProUGUI* label = complexityText.get()) {
        DLocalizationManager* texts = DLocalizationManager::Instance();
        // Both the pattern and the difficulty's name are localised: "Difficulty: {0}" with "Hard"
        // gives "Difficulty: Hard".
        label->text = StringParser::Format(texts->GetLocalText(keyComplexity),
                                           {texts->GetLocalText(ComplexityKey(typeComplexityLevel))});
    }
}

bool ScreenBriefing::OnBack() {
    return PressIfUsable(closeButton);
}

void ScreenBriefing::OnShow() {
    if (GameManager::Instance()->IsNeedSpecialOffer()) GUIController::Instance()->ShowScreen<ScreenInApp>();
}

}  // namespace game
