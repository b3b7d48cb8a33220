// The language of a profile holds from one start of the game to the next, as
// processes: a second start on a device in another language shows the menu
// exactly as a second start on a device in the profile's own language does.
#include <gtest/gtest.h>

#include "platform/rendering.h"
#include "support/accepted_policy.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

// Two starts of the game on one data folder, the first and the second on devices in
// the given languages; the picture of the second start's menu.
PixelImage SecondStart(const std::string& name, const char* firstLanguage, const char* secondLanguage) {
    const std::string dir = TempDir("lang_" + name);
    PixelImage img;
    for (const char* lang : {firstLanguage, secondLanguage}) {
        const std::string png = dir + "/" + lang + ".png";
        test_support::AcceptPrivacyPolicy(dir + "/data");
        Outcome run =
            Run("env -u DISPLAY -u WAYLAND_DISPLAY " + GameBinary() + " --offscreen --frames 20 --lang " +
                lang + " --window 640x360 --data-dir " + dir + "/data --screenshot " + png);
        EXPECT_EQ(run.code, 0) << run.out;
        if (run.out.find("offscreen rendering is not available") != std::string::npos) return {};
        EXPECT_TRUE(Png::Read(png, img)) << png;
    }
    return img;
}

int DifferingPixels(const PixelImage& a, const PixelImage& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height;
    int n = 0;
    for (size_t p = 0; p + 2 < a.pixels.size(); p += 3)
        n += (a.pixels[p] != b.pixels[p] || a.pixels[p + 1] != b.pixels[p + 1] ||
              a.pixels[p + 2] != b.pixels[p + 2]);
    return n;
}

}  // namespace

TEST(StoredLanguageProcess, TheSystemLanguageDecidesOnlyOnTheFirstStart) {
    PixelImage russianThenEnglish = SecondStart("ru_en", "ru", "en");
    if (russianThenEnglish.empty()) GTEST_SKIP() << "no offscreen rendering here";
    PixelImage russian = SecondStart("ru_ru", "ru", "ru");
    PixelImage english = SecondStart("en_en", "en", "en");
    PixelImage englishThenRussian = SecondStart("en_ru", "en", "ru");
    EXPECT_EQ(DifferingPixels(russianThenEnglish, russian), 0) << "a Russian profile shows Russian";
    EXPECT_EQ(DifferingPixels(englishThenRussian, english), 0) << "an English profile shows English";
    EXPECT_GT(DifferingPixels(russian, english), 500) << "the two languages look different";
}
