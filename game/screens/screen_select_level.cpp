#include "game/screens/screen_select_level.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/core/menu_manager.h"
#include "game/core/open_level.h"
#include "game/level/controller_levels.h"
#include "game/level/play_state.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_top_bar.h"
#include "game/store/rewarded_ads.h"
#include "game/store/shop_screens.h"

namespace game {

using namespace engine;

namespace {

// A template field that must be set and carry `component` on its root.
void CheckTemplate(CheckContext& ctx, const char* field, const std::shared_ptr<const Prefab>& prefab,
                   const std::string& component) {
    if (!prefab)
        ctx.Problem(field, "required, missing");
    else if (!prefab->RootHasComponent(component))
        ctx.Problem(field, "\"" + prefab->path() + "\" has no " + component + " on its root");
}

// A copy of a template under `parent` and its component T; null (the problems logged)
// when it cannot be built.
template <class T>
T* InstantiateWith(const Prefab& prefab, Transform* parent) {
    std::vector<ContentProblem> problems;
    GameObject* go = Content::Instantiate(prefab, parent, &problems);
    if (T* found = go ? go->GetComponent<T>() : nullptr) return found;
    for (const ContentProblem& p : problems)
        Debug::LogError(p.ToString());
    return nullptr;
}

}  // namespace

ENGINE_REGISTER(ButtonSelectLevel) {
    t.Field("backButton", &ButtonSelectLevel::backButton);
    t.Field("imageLevel", &ButtonSelectLevel::imageLevel);
    t.Field("selectButton", &ButtonSelectLevel::selectButton);
    t.Field("nameText", &ButtonSelectLevel::nameText);
    t.Field("finishedColor", &ButtonSelectLevel::finishedColor);
    t.Field("currentColor", &ButtonSelectLevel::currentColor);
    t.Field("blockColor", &ButtonSelectLevel::blockColor);
    t.Field("closeTransform", &ButtonSelectLevel::closeTransform);
    t.Field("skipTransform", &ButtonSelectLevel::skipTransform);
    t.Field("skipButton", &ButtonSelectLevel::skipButton);
    t.Field("complexityBackGround", &ButtonSelectLevel::complexityBackGround);
    t.Field("complexityOpen", &ButtonSelectLevel::complexityOpen);
    t.Field("complexityClose", &ButtonSelectLevel::complexityClose);
    t.Field("complexityText", &ButtonSelectLevel::complexityText);
    t.Field("easyColor", &ButtonSelectLevel::easyColor);
    t.Field("middleColor", &ButtonSelectLevel::middleColor);
    t.Field("hardColor", &ButtonSelectLevel::hardColor);
    t.Field("keyName", &ButtonSelectLevel::keyName);
    t.Field("typeComplexityLevel", &ButtonSelectLevel::typeComplexityLevel);
    t.Field("buttonClickAudioClip", &ButtonSelectLevel::buttonClickAudioClip);
}

ENGINE_REGISTER(PanelButtonsSelectLevel) {
    t.Field("buttonSelectLevelPrefb", &PanelButtonsSelectLevel::buttonSelectLevelPrefb);
    t.Field("slots", &PanelButtonsSelectLevel::slots);
    t.Check([](const PanelButtonsSelectLevel& p, CheckContext& ctx) {
        CheckTemplate(ctx, "buttonSelectLevelPrefb", p.buttonSelectLevelPrefb, "ButtonSelectLevel");
    });
}

ENGINE_REGISTER(ScreenSelectLevel) {
    t.Field("panelLevelPrefab", &ScreenSelectLevel::panelLevelPrefab);
    t.Field("panelTransform", &ScreenSelectLevel::panelTransform);
    t.Field("scrollSnap", &ScreenSelectLevel::scrollSnap);
    t.Field("closeButton", &ScreenSelectLevel::closeButton);
    t.Field("buttonClickAudioClip", &ScreenSelectLevel::buttonClickAudioClip);
    t.Check([](const ScreenSelectLevel& s, CheckContext& ctx) {
        CheckTemplate(ctx, "panelLevelPrefab", s.panelLevelPrefab, "PanelButtonsSelectLevel");
    });
}

namespace {

void SetShown(const Ref<GameObject>& go, bool shown) {
    if (GameObject* g = go.get()) g->SetActive(shown);
}

}  // namespace

// ============================================================================
// BUTTON
// ============================================================================

ScreenSelectLevel* ButtonSelectLevel::Screen() const {
    return gameObject().GetComponentInParent<ScreenSelectLevel>();
}

void ButtonSelectLevel::Init(const std::string& keyNameLevel, const LevelInfo& iconLevel, int id,
                             TypeComplexityLevel typeComplexity) {
    idLevel = id;
    keyName = keyNameLevel;
    typeComplexityLevel = typeComplexity;
    WriteTexts();
    if (Image* picture = imageLevel.get()) {
        LevelPictureView* view = picture->GetComponent<LevelPictureView>();
        if (!view) view = picture->gameObject().AddComponent<LevelPictureView>();
        view->Show(iconLevel);
    }
    UpdateInfo();
    Ref<ButtonSelectLevel> self(this);
    if (Button* b = selectButton.get()) {
        b->onClick.RemoveListener(selectHandle);
        selectHandle = b->onClick.AddListener([self] {
            if (ButtonSelectLevel* me = self.get()) me->StartLevel();
        });
    }
    // The select button is named after the level, so that tests and the layout
    // check name each button apart.
    gameObject().set_name(fmt::format("level_{:02}", idLevel));
}

void ButtonSelectLevel::WriteTexts() {
    if (TextMeshProUGUI* t = nameText.get(); t && !keyName.empty())
        t->text = DLocalizationManager::Instance()->GetLocalText(keyName);
    if (TextMeshProUGUI* t = complexityText.get())
        t->text = DLocalizationManager::Instance()->GetLocalText(ComplexityKey(typeComplexityLevel));
}

void ButtonSelectLevel::UpdateInfo() {
    DataManager* data = DataManager::Instance();
    const bool open = data->IsLevelCompleted(idLevel);
    if (open) {
        const bool current = data->GetLastLevel() == idLevel;
        if (Image* back = backButton.get()) back->color = current ? currentColor : finishedColor;
        SetShown(complexityOpen, !current);
        SetShown(complexityClose, current);
        SetShown(closeTransform, false);
        SetShown(skipTransform, false);
        // A level opened since the button was locked can be started.
        if (Button* b = selectButton.get()) b->interactable = true;
    } else {
        bool offerVideo = false;
        if (ScreenSelectLevel* screen = Screen()) {
            const std::vector<LevelInfo>& all = screen->Levels();
            auto it = std::find_if(all.begin(), all.end(),
                                   [this](const LevelInfo& l) { return l.idLevel == idLevel; });
            if (it != all.end() && it != all.begin())
                offerVideo = data->IsLevelCompleted(std::prev(it)->idLevel);
        }
        SetShown(skipTransform, offerVideo);
        Ref<ButtonSelectLevel> self(this);
        if (Button* skip = skipButton.get()) {
            skip->onClick.RemoveListener(skipHandle);
            skipHandle = 0;
            if (offerVideo)
                skipHandle = skip->onClick.AddListener([self] {
                    if (ButtonSelectLevel* me = self.get()) me->WatchToOpen();
                });
        }
        if (Button* b = selectButton.get()) b->interactable = false;
        if (Image* back = backButton.get()) back->color = blockColor;
        SetShown(closeTransform, true);
        SetShown(complexityOpen, false);
        SetShown(complexityClose, true);
    }
    if (Image* badge = complexityBackGround.get())
        badge->color = typeComplexityLevel == TypeComplexityLevel::Hard     ? hardColor
                       : typeComplexityLevel == TypeComplexityLevel::Middle ? middleColor
                                                                            : easyColor;
}

void ButtonSelectLevel::StartLevel() {
    GUIScreen::PlayClip(buttonClickAudioClip);
    OpenLevel(idLevel, LevelEntry::ThroughLoading);
}

void ButtonSelectLevel::WatchToOpen() {
    GUIScreen::PlayClip(buttonClickAudioClip);
    Ref<ButtonSelectLevel> self(this);
    const int id = idLevel;
    RewardedAds* ads = RewardedAds::Instance();
    if (!ads) return;
    ads->ShowRewardedVideo(nullptr, [self, id] {
        DataManager::Instance()->LevelCompleted(id);
        if (ButtonSelectLevel* me = self.get()) me->StartLevel();
    });
}

void ButtonSelectLevel::OnLanguageChange(TypeLanguageEnum) {
    WriteTexts();
}

void ButtonSelectLevel::Start() {
    language.Listen(this);
}

void ButtonSelectLevel::OnDestroy() {
    language.Stop();
    if (Button* b = selectButton.get()) b->onClick.RemoveListener(selectHandle);
    if (Button* b = skipButton.get()) b->onClick.RemoveListener(skipHandle);
}

// ============================================================================
// PAGE
// ============================================================================

void PanelButtonsSelectLevel::Init(const std::vector<LevelInfo>& levels) {
    if (!buttonSelectLevelPrefb) return;
    for (size_t i = 0; i < levels.size(); ++i) {
        Transform* parent =
            i < slots.size() && slots[i] ? static_cast<Transform*>(slots[i].get()) : &transform();
        ButtonSelectLevel* button = InstantiateWith<ButtonSelectLevel>(*buttonSelectLevelPrefb, parent);
        if (!button) continue;
        buttonSelectList.push_back(Ref<ButtonSelectLevel>(button));
        const LevelInfo& level = levels[i];
        button->Init(level.keyNameLevel, level, level.idLevel, level.complexityLevel);
    }
}

bool PanelButtonsSelectLevel::ContainIdLevel(int idLastLevel) const {
    for (const auto& b : buttonSelectList)
        if (b && b->IdLevel() == idLastLevel) return true;
    return false;
}

void PanelButtonsSelectLevel::UpdateInfoLvl() {
    for (const auto& b : buttonSelectList)
        if (ButtonSelectLevel* button = b.get()) button->UpdateInfo();
}

// ============================================================================
// SCREEN
// ============================================================================

void ScreenSelectLevel::Start() {
    BuildPages();
}

void ScreenSelectLevel::BuildPages() {
    if (built) return;
    built = true;
    if (ControllerLevels* controller = SceneControllerLevels()) levels = controller->GetLevelsInfo();
    RectTransform* parent = panelTransform.get();
    const size_t pages = (levels.size() + kLevelsPerPage - 1) / kLevelsPerPage;
    for (size_t i = 0; i < pages && panelLevelPrefab; ++i) {
        PanelButtonsSelectLevel* page = InstantiateWith<PanelButtonsSelectLevel>(*panelLevelPrefab, parent);
        if (!page) continue;
        page->gameObject().set_name("Page" + std::to_string(i + 1));
        const size_t first = i * kLevelsPerPage;
        const size_t last = std::min(first + kLevelsPerPage, levels.size());
        page->Init(std::vector<LevelInfo>(levels.begin() + static_cast<long>(first),
                                          levels.begin() + static_cast<long>(last)));
        panelsList.push_back(Ref<PanelButtonsSelectLevel>(page));
    }
    if (ScrollSnapRect* scroll = scrollSnap.get()) scroll->Init(0, static_cast<int>(panelsList.size()));
}

void ScreenSelectLevel::UpdateInfoLevels() {
    for (const auto& p : panelsList)
        if (PanelButtonsSelectLevel* page = p.get()) page->UpdateInfoLvl();
}

ButtonSelectLevel* ScreenSelectLevel::ButtonOf(int idLevel) const {
    for (const auto& p : panelsList)
        if (PanelButtonsSelectLevel* page = p.get())
            for (const auto& b : page->buttonSelectList)
                if (b && b->IdLevel() == idLevel) return b.get();
    return nullptr;
}

void ScreenSelectLevel::OnShow() {
    lastStartGameEnum = CurrentStateGameOrMainMenu();
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
    // Looks made at an earlier showing in this scene may be out of date (a level won
    // since, or opened by a video).
    UpdateInfoLevels();
    const int last = DataManager::Instance()->GetLastLevel();
    // Keys start on the current level.
    if (ButtonSelectLevel* current = ButtonOf(last))
        firstFocus = Ref<Selectable>(current->selectButton.get());
    for (size_t i = 0; i < panelsList.size(); ++i)
        if (PanelButtonsSelectLevel* page = panelsList[i].get(); page && page->ContainIdLevel(last)) {
            if (ScrollSnapRect* scroll = scrollSnap.get()) scroll->LerpToPage(static_cast<int>(i));
            break;
        }
    if (GameManager::Instance()->IsNeedSpecialOffer()) GUIController::Instance()->ShowScreen<ScreenInApp>();
}

void ScreenSelectLevel::OnHide() {
    if (GameManager::IsAwake()) GameManager::Instance()->SetStateGame(lastStartGameEnum);
}

void ScreenSelectLevel::OnPress(const std::string& widget) {
    if (widget == "closeButton") Close();
}

bool ScreenSelectLevel::OnBack() {
    Close();
    return true;
}

void ScreenSelectLevel::Close() {
    PlayClip(buttonClickAudioClip);
    GUIController* gui = GUIController::Instance();
    gui->HideScreen<ScreenSelectLevel>();
    // In the menu the top bar came up with the selection; it goes with it.
    if (MenuManager::TryInstance()) gui->HideScreen<ScreenTopBar>();
}

}  // namespace game
