// The levels' pictures, rendered off screen from the shipped levels into the
// data folder: each shows its own level, and a picture that is still current is
// reused instead of rendered again.
#include <filesystem>

#include "game/level/level_pictures.h"
#include "game/screens/level_picture_view.h"
#include "platform/content.h"
#include "storage/temp_dir.h"
#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;
namespace fs = std::filesystem;

namespace {

class LevelPicturesTest : public Offscreen {
protected:
    void SetUp() override {
        Open(320, 180);
        savedContent = Application::contentPath();
        Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
        Content::ClearCache();
        data = std::make_unique<testsupport::TempDataFolder>();
        auto config = Content::LoadAsset<game::LevelConfig>("configs/levels.json");
        ASSERT_TRUE(config);
        ASSERT_GE(config->LevelsInformation.size(), 2u);
        levels.assign(config->LevelsInformation.begin(), config->LevelsInformation.begin() + 2);
    }
    void TearDown() override {
        data.reset();
        Content::ClearCache();
        Application::SetContentPath(savedContent);
        Offscreen::TearDown();
    }
    // The share of a picture's pixels that show a material of colour `c`.
    static float ShareLike(const PixelImage& img, Color c) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                n += LooksLike(PixelAt(img, x, y), c) ? 1 : 0;
        return static_cast<float>(n) / static_cast<float>(img.width * img.height);
    }

    std::string savedContent;
    std::unique_ptr<testsupport::TempDataFolder> data;
    std::vector<game::LevelInfo> levels;
};

}  // namespace

TEST_F(LevelPicturesTest, EachLevelIsPicturedFromItsCameraAndAPictureIsMadeOnce) {
    namespace pictures = game::LevelPictures;
    for (const auto& level : levels) {
        EXPECT_FALSE(pictures::IsCurrent(level));
        EXPECT_EQ(pictures::SpriteOf(level), "");
    }
    const int before = pictures::RenderedCount();
    ASSERT_EQ(pictures::RenderMissing(levels), 2);
    // Only pictures: the stage the levels stand on makes no profile, schedule or anything else.
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(Application::persistentDataPath()))
        if (e.is_regular_file())
            written.push_back(fs::relative(e.path(), Application::persistentDataPath()).string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
              (std::vector<std::string>{
                  pictures::FileOf(levels[0].idLevel).substr(Application::persistentDataPath().size() + 1),
                  pictures::FileOf(levels[1].idLevel).substr(Application::persistentDataPath().size() + 1)}));

    PixelImage shots[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(levels[i].idLevel);
        const std::string file = pictures::FileOf(levels[i].idLevel);
        ASSERT_TRUE(Png::Read(file, shots[i])) << file;
        EXPECT_EQ(shots[i].width, pictures::kWidth);
        EXPECT_EQ(shots[i].height, pictures::kHeight);
        EXPECT_TRUE(pictures::IsCurrent(levels[i]));
        EXPECT_EQ(pictures::SpriteOf(levels[i]), "data:level_pictures/level_" +
                                                     std::string(levels[i].idLevel < 10 ? "0" : "") +
                                                     std::to_string(levels[i].idLevel) + ".png");
        // The road crosses every shipped level's view: a good part of the picture is asphalt.
        const Color road = pictures::ColoursOf(levels[i]).road;
        EXPECT_GT(ShareLike(shots[i], road), 0.08f) << "road " << road.ToHex();
        EXPECT_GT(DistinctColours(shots[i]), 50);
    }
    // Two levels, two pictures: the same street, other people and things on it.
    int differing = 0;
    for (size_t p = 0; p < shots[0].pixels.size(); p += 3) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(shots[0].pixels[p + c] - shots[1].pixels[p + c]) > 24;
        differing += differs ? 1 : 0;
    }
    EXPECT_GT(differing, pictures::kWidth * pictures::kHeight / 100);

    // A second run finds them current and renders nothing.
    auto stamp = fs::last_write_time(pictures::FileOf(levels[0].idLevel));
    EXPECT_EQ(pictures::RenderMissing(levels), 0);
    EXPECT_EQ(pictures::RenderedCount(), before + 2);
    EXPECT_EQ(fs::last_write_time(pictures::FileOf(levels[0].idLevel)), stamp);

    // A picture older than its level file is made again, and only that one.
    auto levelTime = fs::last_write_time(Content::ResolvePath(levels[1].LevelPrefab->path()));
    fs::last_write_time(pictures::FileOf(levels[1].idLevel), levelTime - std::chrono::hours(1));
    EXPECT_FALSE(pictures::IsCurrent(levels[1]));
    EXPECT_EQ(pictures::RenderMissing(levels), 1);
    EXPECT_EQ(pictures::RenderedCount(), before + 3);
    EXPECT_TRUE(pictures::IsCurrent(levels[1]));
}

TEST_F(LevelPicturesTest, TheMenuMakesOnePictureAFrameAndTheViewsTakeThemAsTheyCome) {
    namespace pictures = game::LevelPictures;
    GameObject* canvas = AddCanvas();
    game::LevelPictureView* views[2];
    for (int i = 0; i < 2; ++i) {
        views[i] = AddImage(canvas, "imageLevel", 10.0f + 150.0f * i, 10, 128, 72, Color::white())
                       ->gameObject()
                       .AddComponent<game::LevelPictureView>();
        views[i]->Show(levels[i]);
        EXPECT_FALSE(views[i]->ShowsPicture());
    }
    auto config = std::make_shared<game::LevelConfig>();
    config->LevelsInformation = levels;
    GameObject* menu = GameObject::Create("Controllers");
    auto* controller = menu->AddComponent<game::ControllerLevels>();
    controller->Init(config);
    menu->AddComponent<game::LevelPictureMaker>()->levelController = Ref<game::ControllerLevels>(controller);

    const int before = pictures::RenderedCount();
    engine->Frame(1.0 / 60);
    EXPECT_EQ(pictures::RenderedCount(), before + 1);
    EXPECT_TRUE(views[0]->ShowsPicture());
    EXPECT_FALSE(views[1]->ShowsPicture());
    EXPECT_EQ(views[0]->GetComponent<Image>()->sprite, pictures::SpriteOf(levels[0]));
    EXPECT_FALSE(views[0]->transform().Find("Placeholder")->gameObject().activeSelf());
    engine->RunFrames(3);
    EXPECT_EQ(pictures::RenderedCount(), before + 2);
    EXPECT_TRUE(views[1]->ShowsPicture());
    // The pictures reach the screen: the drawn frame shows the first one where the view is.
    PixelImage frame = Shot();
    Color road = pictures::ColoursOf(levels[0]).road;
    int roadPixels = 0;
    for (int y = 10; y < 82; ++y)
        for (int x = 10; x < 138; ++x)
            roadPixels += LooksLike(PixelAt(frame, x, y), road) ? 1 : 0;
    EXPECT_GT(roadPixels, 128 * 72 / 12);
}

TEST_F(LevelPicturesTest, AViewOfOneLevelMakesItsMissingPictureAtOnce) {
    namespace pictures = game::LevelPictures;
    GameObject* canvas = AddCanvas();
    auto* one = AddImage(canvas, "imageLevel", 10, 10, 128, 72, Color::white())
                    ->gameObject()
                    .AddComponent<game::LevelPictureView>();
    auto* many = AddImage(canvas, "imageLevel", 160, 10, 128, 72, Color::white())
                     ->gameObject()
                     .AddComponent<game::LevelPictureView>();
    one->renderIfMissing = true;
    const int before = pictures::RenderedCount();
    many->Show(levels[1]);  // a selection's button waits for the maker
    EXPECT_FALSE(many->ShowsPicture());
    one->Show(levels[0]);  // the briefing's picture is made now
    EXPECT_TRUE(one->ShowsPicture());
    EXPECT_EQ(pictures::RenderedCount(), before + 1);
    one->Show(levels[0]);  // and not again
    EXPECT_EQ(pictures::RenderedCount(), before + 1);
}
