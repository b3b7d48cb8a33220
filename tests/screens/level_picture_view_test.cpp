// A level's picture without a renderer: the placeholder in the level's own
// colours, read from the shipped content.
#include <gtest/gtest.h>

#include "game/screens/level_picture_view.h"
#include "platform/content.h"
#include "storage/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

// Builds the smallest scene the view needs: a canvas with one 256 x 144 picture on it, carrying
// both the Image and the view under test. The two pointers are only borrowed from that object's
// components.
class LevelPictureViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Application::contentPath();
        Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
        Content::ClearCache();
        UiScreen::SetSize(1920, 1080);
        EnsureUiSystems();
        GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::CreateWith<RectTransform>("imageLevel", &canvas->transform());
        static_cast<RectTransform*>(&go->transform())
            ->SetLayout({0, 0}, {0, 0}, {0, 0}, {100, 100}, {256, 144});
        image = go->AddComponent<Image>();
        view = go->AddComponent<LevelPictureView>();
    }
    void TearDown() override {
        Content::ClearCache();
        Application::SetContentPath(saved);
    }
    // Returns a copy, so the result stays usable after the local config handle is gone. An unknown
    // id marks the test failed and yields a default level, and the test runs on.
    LevelInfo Level(int id) {
        auto config = Content::LoadAsset<LevelConfig>("configs/levels.json");
        for (const LevelInfo& l : config->LevelsInformation)
            if (l.idLevel == id) return l;
        ADD_FAILURE() << "no level " << id;
        return {};
    }
    // Bands are looked up by name under the picture's Placeholder child. A missing one fails the
    // test and gives a default colour instead of dereferencing null.
    Color ColourOf(const std::string& band) {
        Transform* t = image->transform().Find("Placeholder/" + band);
        EXPECT_TRUE(t) << band;
        return t ? t->gameObject().GetComponent<Image>()->color : Color{};
    }

    // Declared first, so it is built before the other members and destroyed after them.
    Engine engine;
    testsupport::TempDataFolder data;
    std::string saved;
    Image* image = nullptr;
    LevelPictureView* view = nullptr;
};

}  // namespace

TEST_F(LevelPictureViewTest, WithoutARendererALevelIsDrawnInItsOwnColours) {
    view->Show(Level(2));
    EXPECT_FALSE(view->ShowsPicture());
    EXPECT_EQ(image->sprite, "");
    Color sky, road, sidewalk;
    ASSERT_TRUE(Color::FromHex("#9cc6e8", sky));   // the game scene's camera
    ASSERT_TRUE(Color::FromHex("#3b3e44", road));  // materials/asphalt.json
    ASSERT_TRUE(Color::FromHex("#b3aea3", sidewalk));
    // The sky has no band of its own: it is the colour of the picture's Image, with the road and
    // sidewalks as children over it.
    EXPECT_EQ(image->color, sky);
    EXPECT_EQ(ColourOf("Road"), road);
    EXPECT_EQ(ColourOf("NearSidewalk"), sidewalk);
    EXPECT_EQ(ColourOf("FarSidewalk"), sidewalk);
    // The bands draw inside the picture and leave taps to what holds it.
    const auto& list = Engine::Current().System<UiSystem>().BuildDrawList();
    EXPECT_EQ(list.size(), 5u);
    std::vector<Image*> parts;
    // The search starts at the picture's own object, so its Image is in the list as well and the
    // loop has to pass over it.
    image->gameObject().GetComponentsInChildren(parts);
    for (Image* part : parts) {
        if (part != image) {
            EXPECT_FALSE(part->raycastTarget);
        }
    }

    // Shown again (another level on the same button) it reuses its bands.
    view->Show(Level(3));
    // The single child is the Placeholder that holds the bands. A second Show that built a new set
    // would leave two.
    EXPECT_EQ(image->transform().childCount(), 1);
    EXPECT_EQ(view->IdLevel(), 3);
}
