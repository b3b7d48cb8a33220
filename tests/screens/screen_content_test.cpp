// Screens as content files: widgets bound by name to the screen's fields, and
// mistakes refused with the file and the widget named.
#include <filesystem>

#include "tests/screens/screens_fixture.h"

using namespace screentest;

namespace {

// Points the content loader at the test data for one test and puts the former path back
// afterwards. Load reads a screen file, builds it under the canvas and returns the problems of
// both steps as text, so a test can ask for none or look for names in them. The last test hands
// templates to the screen manager instead, which makes its own copies when it starts.
class ScreenContentTest : public ScreensFixture {
protected:
    void SetUp() override {
        saved_ = Application::contentPath();
        // The path is global and the cache holds what was loaded under the former one, so both are
        // dealt with before the base fixture sets up.
        Application::SetContentPath(std::string(QUEN_TEST_DATA_DIR) + "/screens");
        Content::ClearCache();
        ScreensFixture::SetUp();
    }
    void TearDown() override {
        Content::ClearCache();
        Application::SetContentPath(saved_);
    }
    // Loads and instantiates a screen file; the problems found, as text.
    std::vector<std::string> Load(const std::string& name, GameObject** out = nullptr) {
        // One list serves both steps. If loading fails there is nothing to instantiate, and go
        // stays null beside the problems collected so far.
        std::vector<ContentProblem> problems;
        GameObject* go = nullptr;
        if (auto prefab = Content::LoadPrefab(name, &problems))
            go = Content::Instantiate(*prefab, canvasRt, &problems);
        if (out) *out = go;
        std::vector<std::string> text;
        for (auto& p : problems)
            text.push_back(p.ToString());
        return text;
    }
    std::string saved_;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += l + "\n";
    return s;
}

}  // namespace

TEST_F(ScreenContentTest, AScreenFileBindsItsWidgets) {
    GameObject* go = nullptr;
    auto problems = Load("screens/popup_ok.json", &go);
    ASSERT_TRUE(problems.empty()) << Joined(problems);
    ASSERT_NE(go, nullptr);
    auto* screen = go->GetComponent<TestPopupScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->closeButton);
    ASSERT_TRUE(screen->titleText);
    EXPECT_EQ(screen->titleText->text, "Settings");
    EXPECT_EQ(screen->ScreenLayer(), ScreenLayer::Popup);
    EXPECT_EQ(screen->panelScreenTransform.get(), &go->transform().Find("Panel")->gameObject().transform());
    // The widgets are laid out from the file: the close button in the panel's corner.
    Rect close = screen->closeButton->GetComponent<Image>()->rectTransform()->GetWorldRect();
    // The sums come to 1286 and 766. The tap below aims at the centre of this same rectangle, so
    // layout and input must agree on coordinates.
    EXPECT_NEAR(close.x, 960 + 400 - 10 - 64, 0.01f);
    EXPECT_NEAR(close.y, 540 + 300 - 10 - 64, 0.01f);
    int clicks = 0;
    screen->closeButton->onClick.AddListener([&] { ++clicks; });
    Input::InjectTap(close.center().x, close.center().y);
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

// The type's registration marks closeButton as required but not titleText, so a file without the
// title gives no problem and leaves that field empty.
TEST_F(ScreenContentTest, AMissingOptionalWidgetIsSkipped) {
    GameObject* go = nullptr;
    auto problems = Load("screens/popup_no_title.json", &go);
    ASSERT_TRUE(problems.empty()) << Joined(problems);
    auto* screen = go->GetComponent<TestPopupScreen>();
    EXPECT_TRUE(screen->closeButton);
    EXPECT_FALSE(screen->titleText);
}

TEST_F(ScreenContentTest, MistakesAreRefusedNamingFileAndWidget) {
    struct Case {
        const char* file;
        // Pieces of text that must each appear somewhere in the joined problems; their order and
        // the words between them are free.
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"screens/bad_unknown_widget.json",
         {"screens/bad_unknown_widget.json", "BadUnknown/CloseButton", "Buton"}},
        {"screens/bad_wrong_kind.json",
         {"screens/bad_wrong_kind.json", "BadKind", "closeButton", "TextMeshProUGUI is not Button"}},
        {"screens/bad_missing_required.json",
         {"screens/bad_missing_required.json", "BadMissing", "closeButton"}},
        {"screens/bad_missing_widget.json",
         {"screens/bad_missing_widget.json", "BadMissingWidget", "closeButton"}},
        {"screens/bad_unknown_field.json",
         {"screens/bad_unknown_field.json", "BadField/CloseButton", "interactible"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Counted before the load, because a refused file must leave the canvas with the same
        // number of children.
        size_t before = canvasRt->childCount();
        GameObject* go = nullptr;
        std::string text = Joined(Load(c.file, &go));
        EXPECT_EQ(go, nullptr);
        EXPECT_EQ(canvasRt->childCount(), static_cast<int>(before));  // nothing half-loaded
        for (const std::string& m : c.mentions)
            EXPECT_NE(text.find(m), std::string::npos) << m << " in\n" << text;
    }
}

TEST_F(ScreenContentTest, TheManagerCreatesScreensFromTemplatesHidden) {
    std::vector<ContentProblem> problems;
    gui->screenPrefabs.push_back(Content::LoadPrefab("screens/popup_ok.json", &problems));
    gui->screenPrefabs.push_back(Content::LoadPrefab("screens/popup_no_title.json", &problems));
    ASSERT_TRUE(problems.empty());
    GameObject* root = GameObject::CreateWith<RectTransform>("Screens", canvasRt);
    static_cast<RectTransform*>(&root->transform())->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Set before Start, which creates the copies under this root.
    gui->screensRoot = Ref<GameObject>(root);
    Start();
    std::vector<GUIScreen*> screens = gui->Screens();
    ASSERT_EQ(screens.size(), 2u);
    for (GUIScreen* s : screens) {
        EXPECT_EQ(s->transform().parent(), &root->transform());
        EXPECT_FALSE(s->gameObject().activeSelf());
        EXPECT_FALSE(s->IsShowed());
    }
    // Already in layer order: the popup is drawn last.
    EXPECT_EQ(screens[0]->gameObject().name(), "PopupNoTitle(Clone)");
    // PopupOk was the first template added, yet it comes second: the list runs from the bottom
    // layer up, not in the order of creation.
    EXPECT_EQ(screens[1]->gameObject().name(), "PopupOk(Clone)");
    // Both copies are a TestPopupScreen; the lookup by type takes the first in the list, here the
    // one without a title.
    gui->ShowScreen<TestPopupScreen>();
    EXPECT_TRUE(screens[0]->IsShowed());
    EXPECT_TRUE(screens[0]->gameObject().activeSelf());
}
