/*
 * Builds small scenes of text labels, attaches localising components, steps the engine one frame
 * and compares what the labels show. The texts come from an in-memory XML with an English and a
 * Russian value per key. A component fills its label during the frame after it is set up, hence
 * the pattern of create, configure, NextFrame, expect; later updates come from a direct Init or
 * Localize call, or from a language change that reaches a listener. Special results are static
 * state shared between tests, which the fixture clears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "game/localisation/localized_labels.h"
#include "game/profile/data_manager.h"
#include "platform/content.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "storage/temp_dir.h"

using namespace game;
using engine::GameObject;
using engine::RectTransform;
using engine::Ref;
using engine::Text;
using engine::TextMeshProUGUI;

namespace {

// No two values here are alike, so an expected text shows both which key was read and in which
// language.
const char* kTexts =
    "<Localization>\n"
    "  <score_title EN=\"Score\" RU=\"Счёт\"/>\n"
    "  <key_a EN=\"Three\" RU=\"Три\"/>\n"
    "  <key_b EN=\"Ten\" RU=\"Десять\"/>\n"
    "  <menu_play EN=\"Play\" RU=\"Играть\"/>\n"
    "  <menu_shop EN=\"Shop\" RU=\"Магазин\"/>\n"
    "</Localization>";

// Members are destroyed in reverse order: the log capture and the memory reader go first, then the
// locale settings, then the engine, and the data folder last, so the folder still exists while the
// engine shuts down.
class LabelsTest : public ::testing::Test {
protected:
    LabelsTest() { resources.files["Localization"] = kTexts; }
    // The registered callbacks are static and would outlive the test, including one that captures
    // a local by reference. Resetting to null also restores the state that the special-results
    // test expects at its start.
    ~LabelsTest() override { DTools::DLocalizeMe::Substitute::SpecialResults.reset(); }

    // Returns the label, not its object; tests go through gameObject() to put a localiser on the
    // same object.
    template <class Label>
    Label* MakeLabel(const std::string& name) {
        return GameObject::CreateWith<RectTransform>(name)->AddComponent<Label>();
    }
    void NextFrame() { engine.Frame(0.016); }

    testsupport::TempDataFolder data;
    engine::Engine engine;
    ScopedDeviceLocale device{"en_US.UTF-8"};
    MemoryResources resources;
    engine::LogCapture log;
};

}  // namespace

TEST_F(LabelsTest, DLocalizeMeShowsTheTextOfItsKeyBeforeTheFirstFrame) {
    Text* label = MakeLabel<Text>("Score");
    auto* me = label->gameObject().AddComponent<DTools::DLocalizeMe>();
    // Setting the key after AddComponent is early enough, because the lookup waits for the frame:
    // the label is still empty on the next line.
    me->code = "score_title";
    EXPECT_EQ(label->text, "");
    NextFrame();
    EXPECT_EQ(label->text, "Score");
    EXPECT_TRUE(me->testedForTextComponent);
    EXPECT_TRUE(me->hasTextComponent);
    EXPECT_FALSE(me->isTextPro);
}

TEST_F(LabelsTest, DLocalizeMeBuildsATemplateFromItsSubstitutes) {
    TextMeshProUGUI* label = MakeLabel<TextMeshProUGUI>("Progress");
    auto* me = label->gameObject().AddComponent<DTools::DLocalizeMe>();
    me->code = "[n] of [m], [n]!";
    // Applied one after the other to the whole template: the first gives "Three of [m], Three!",
    // the second "Three of Ten, Three!".
    me->substitutes = {{"[n]", "key_a"}, {"[m]", "key_b"}};
    NextFrame();
    EXPECT_EQ(label->text, "Three of Ten, Three!");

    // With a source of its own, in that source's language.
    resources.files["Own"] = kTexts;
    auto* own = GameObject::Create("OwnTexts")->AddComponent<DTextSource>();
    own->resource = "Own";
    own->ChangeLanguage("RU");
    me->textSource = Ref<DTextSource>(own);
    // A frame has already filled the label, so the new source takes effect through an explicit
    // Init. It starts again from the template in code, not from the label's text, where the
    // placeholders are already gone; "of" belongs to the template and stays as it is.
    me->Init();
    EXPECT_EQ(label->text, "Три of Десять, Три!");
}

TEST_F(LabelsTest, SubstitutesApplyInOrderAndABlankCodeChangesNothing) {
    struct Case {
        const char* name;
        std::string input;
        DTools::DLocalizeMe::Substitute substitute;
        std::string output;
    };
    // A code made of spaces and tabs counts as blank, just like an empty one, and a key that isn't
    // found puts an empty string in place of the placeholder, turning "<[a]>" into "<>".
    const Case cases[] = {
        {"every occurrence", "[a]-[a]-[a]", {"[a]", "key_a"}, "Three-Three-Three"},
        {"case-sensitive", "[A] [a]", {"[a]", "key_a"}, "[A] Three"},
        {"blank code", "[a] stays", {"  \t", "key_a"}, "[a] stays"},
        {"empty code", "[a] stays", {"", "key_a"}, "[a] stays"},
        {"no occurrence", "nothing here", {"[z]", "key_a"}, "nothing here"},
        {"replacement not rescanned", "xx", {"x", "menu_play"}, "PlayPlay"},
        {"missing key", "<[a]>", {"[a]", "no_such_key"}, "<>"},
    };
    // With a null source the keys are looked up in the shared texts, here in English.
    for (const Case& c : cases)
        EXPECT_EQ(c.substitute.Apply(nullptr, c.input), c.output) << c.name;
    // Just one of the cases names an absent key, so the error must appear exactly once.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Не найден ключ локализации: [no_such_key]"), 1);
}

TEST_F(LabelsTest, SpecialResultsReplaceKeyLookupsUntilRemoved) {
    using Substitute = DTools::DLocalizeMe::Substitute;
    // Holds whatever order the tests run in, because the fixture's destructor drops the map after
    // each one.
    EXPECT_EQ(Substitute::SpecialResults, nullptr);  // nothing until the first registration
    Substitute level{"{level}", "LevelNumber"};
    int calls = 0;
    Substitute::RegisterSpecial("LevelNumber", [&] {
        ++calls;
        return std::string("7");
    });
    // The result name is looked for among the callbacks first; "LevelNumber" is no key in the XML,
    // so the 7 can only come from the callback.
    EXPECT_EQ(level.Apply(nullptr, "Level {level}"), "Level 7");
    EXPECT_EQ(calls, 1);
    Substitute::RegisterSpecial("LevelNumber", [] { return std::string("8"); });  // replaced
    EXPECT_EQ(level.Apply(nullptr, "Level {level}"), "Level 8");
    Substitute::RegisterSpecial("LevelNumber", nullptr);  // removed: a key lookup again
    // With the callback gone, "LevelNumber" is treated as a text key, isn't found, and leaves an
    // empty string plus a logged error.
    EXPECT_EQ(level.Apply(nullptr, "Level {level}"), "Level ");
    EXPECT_TRUE(log.Contains("[LevelNumber]"));
    Substitute::RegisterSpecial("NeverRegistered", nullptr);  // nothing to remove, nothing added
    // The map itself outlives the removal of its last entry, otherwise this dereference would
    // fail.
    EXPECT_EQ(Substitute::SpecialResults->count("NeverRegistered"), 0u);

    // A DLocalizeMe uses them as well.
    Substitute::RegisterSpecial("Player", [] { return std::string("Ada"); });
    Text* label = MakeLabel<Text>("Hello");
    auto* me = label->gameObject().AddComponent<DTools::DLocalizeMe>();
    me->code = "[who]: [score]";
    // Mixes both kinds of result: the callback gives "Ada: [score]", then the text key completes
    // "Ada: Score".
    me->substitutes = {{"[who]", "Player"}, {"[score]", "score_title"}};
    NextFrame();
    EXPECT_EQ(label->text, "Ada: Score");
}

TEST_F(LabelsTest, DLocalizeMePrefersARichTextLabelAndIgnoresAnObjectWithout) {
    GameObject* both = GameObject::CreateWith<RectTransform>("Both");
    // The plain label is added first, yet the rich one gets the text and the plain one stays
    // empty.
    Text* plain = both->AddComponent<Text>();
    TextMeshProUGUI* rich = both->AddComponent<TextMeshProUGUI>();
    both->AddComponent<DTools::DLocalizeMe>()->code = "menu_play";

    GameObject* bare = GameObject::Create("Bare");
    auto* lonely = bare->AddComponent<DTools::DLocalizeMe>();
    lonely->code = "menu_play";
    NextFrame();
    EXPECT_EQ(rich->text, "Play");
    EXPECT_EQ(plain->text, "");
    // The two flags together tell "searched and found nothing" from "not searched yet".
    EXPECT_TRUE(lonely->testedForTextComponent);
    EXPECT_FALSE(lonely->hasTextComponent);
    lonely->Init();  // still nothing to do, and no crash
}

TEST_F(LabelsTest, TheDToolsToolFillsItsLabelsOnceAndKeepsThemAcrossLanguageChanges) {
    Text* title = MakeLabel<Text>("Title");
    TextMeshProUGUI* shop = MakeLabel<TextMeshProUGUI>("Shop");
    Text* missing = MakeLabel<Text>("Missing");
    auto* tool = GameObject::Create("Tool")->AddComponent<DTools::GUILocalizationTool>();
    tool->localizedTexts.resize(2);
    tool->localizedTexts[0].key = "menu_play";
    tool->localizedTexts[0].text = Ref<Text>(title);
    tool->localizedTexts[1].key = "no_such_key";
    tool->localizedTexts[1].text = Ref<Text>(missing);
    tool->localizedTextMPs.resize(2);
    tool->localizedTextMPs[0].key = "menu_shop";
    tool->localizedTextMPs[0].text = Ref<TextMeshProUGUI>(shop);
    tool->localizedTextMPs[1].key = "menu_shop";  // its label is gone: skipped
    // A visible starting text shows that an unknown key clears the label instead of leaving it
    // alone.
    missing->text = "placeholder";
    NextFrame();
    EXPECT_EQ(title->text, "Play");
    EXPECT_EQ(shop->text, "Shop");
    EXPECT_EQ(missing->text, "");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "[no_such_key]"), 1);

    DLocalizationManager::Instance()->ChangeLanguage("RU");
    // Gives the tool a frame in which it could react to the new language; the titles must still be
    // English after it, until Localize is called by hand.
    NextFrame();
    EXPECT_EQ(title->text, "Play");  // not followed
    tool->Localize();
    EXPECT_EQ(title->text, "Играть");
    EXPECT_EQ(shop->text, "Магазин");
}

TEST_F(LabelsTest, LabelsAreSetUpFromContent) {
    // References such as "Title#Text" name an object and the component on it, and here they point
    // from the root to children described further down in the same JSON.
    const engine::Json node = engine::Json::parse(R"({
        "name": "Screen",
        "transform": {"type": "RectTransform"},
        "components": [{"type": "DTools::GUILocalizationTool",
                        "localizedTexts": [{"key": "menu_play", "text": "Title#Text"}],
                        "localizedTextMPs": [{"key": "menu_shop", "text": "Rich#TextMeshProUGUI"}]}],
        "children": [
            {"name": "Title", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
            {"name": "Rich", "transform": {"type": "RectTransform"}, "components": [{"type": "TextMeshProUGUI"}]},
            {"name": "Progress", "transform": {"type": "RectTransform"},
             "components": [{"type": "Text"},
                            {"type": "DTools::DLocalizeMe", "code": "[a] of [b]",
                             "substitutes": [{"code": "[a]", "result": "key_a"}, {"code": "[b]", "result": "key_b"}]}]}
        ]})");
    std::vector<engine::ContentProblem> problems;
    auto root = engine::Content::BuildDetached(node, "screens/test.json", problems);
    // The message reads the first problem only if there is one, since a failed build might report
    // none.
    ASSERT_TRUE(root) << (problems.empty() ? "" : problems[0].ToString());
    // The built tree is owned by root until Attach takes it over, so from here on the raw pointer
    // is used; the components then fill their labels in the next frame.
    GameObject* screen = GameObject::Attach(std::move(root));
    NextFrame();
    EXPECT_EQ(screen->transform().Find("Title")->gameObject().GetComponent<Text>()->text, "Play");
    EXPECT_EQ(screen->transform().Find("Rich")->gameObject().GetComponent<TextMeshProUGUI>()->text, "Shop");
    EXPECT_EQ(screen->transform().Find("Progress")->gameObject().GetComponent<Text>()->text, "Three of Ten");
}

TEST_F(LabelsTest, OnlyTheGlobalToolFollowsSetLanguage) {
    Text* followed = MakeLabel<Text>("Followed");
    TextMeshProUGUI* followedRich = MakeLabel<TextMeshProUGUI>("FollowedRich");
    // The unqualified GUILocalizationTool is a different class from the DTools one created below:
    // this one listens for language changes. All three labels start out in English, so a later
    // difference comes from the change alone.
    auto* global = GameObject::Create("GlobalTool")->AddComponent<GUILocalizationTool>();
    global->localizedTexts.resize(1);
    global->localizedTexts[0].key = "menu_play";
    global->localizedTexts[0].text = Ref<Text>(followed);
    global->localizedTextMPs.resize(1);
    global->localizedTextMPs[0].key = "menu_shop";
    global->localizedTextMPs[0].text = Ref<TextMeshProUGUI>(followedRich);

    Text* kept = MakeLabel<Text>("Kept");
    auto* tools = GameObject::Create("DToolsTool")->AddComponent<DTools::GUILocalizationTool>();
    tools->localizedTexts.resize(1);
    tools->localizedTexts[0].key = "menu_play";
    tools->localizedTexts[0].text = Ref<Text>(kept);

    Text* self = MakeLabel<Text>("Self");
    self->gameObject().AddComponent<DTools::DLocalizeMe>()->code = "menu_shop";

    NextFrame();
    EXPECT_EQ(followed->text, "Play");
    EXPECT_EQ(followedRich->text, "Shop");
    EXPECT_EQ(kept->text, "Play");
    EXPECT_EQ(self->text, "Shop");

    // No frame is run before the checks: the listening tool rewrites its labels within the
    // SetLanguage call itself.
    DataManager::Instance()->SetLanguage(TypeLanguageEnum::Russian, false);
    EXPECT_EQ(DLocalizationManager::Instance()->language, "RU");
    EXPECT_EQ(followed->text, "Играть");
    EXPECT_EQ(followedRich->text, "Магазин");
    EXPECT_EQ(kept->text, "Play");
    EXPECT_EQ(self->text, "Shop");

    // A second change shows that the tool stays registered after being notified once.
    DataManager::Instance()->SetLanguage(TypeLanguageEnum::English, false);
    EXPECT_EQ(followed->text, "Play");

    // A destroyed tool has left the listeners: the next change reaches nobody and breaks nothing.
    engine::Destroy(&global->gameObject());
    // Destroy is deferred, so a frame has to pass before the tool is really gone. The label is a
    // separate object and lives on, which lets the test see that it keeps "Play" while the manager
    // already answers in Russian.
    NextFrame();
    DataManager::Instance()->SetLanguage(TypeLanguageEnum::Russian, false);
    EXPECT_EQ(followed->text, "Play");
    EXPECT_EQ(DLocalizationManager::Instance()->GetLocalText("menu_play"), "Играть");
}
