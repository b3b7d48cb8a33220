// The layout check of --check-content on small screen files with one fault each,
// and on the shipped screens, which must pass it.
#include <gtest/gtest.h>

#include "game/screens/layout_check.h"
#include "platform/content.h"
#include "platform/ui.h"

using namespace engine;

namespace {

// The content path belongs to the whole process, so each test swaps in its own folder of screen
// files and puts the saved one back. The cache is cleared on both sides of the swap: without that,
// a screen loaded from one folder could be handed out under the same name after the path points to
// the other.
struct LayoutCheckTest : ::testing::Test {
    std::string saved;
    void SetUp() override {
        saved = Application::contentPath();
        Application::SetContentPath(std::string(QUEN_TEST_DATA_DIR) + "/screens/layout");
        Content::ClearCache();
    }
    void TearDown() override {
        Content::ClearCache();
        Application::SetContentPath(saved);
    }
};

std::string Joined(const std::vector<ContentProblem>& ps) {
    std::string s;
    for (const ContentProblem& p : ps)
        s += p.ToString() + "\n";
    return s;
}

}  // namespace

TEST_F(LayoutCheckTest, EachFaultIsReportedWithScreenWidgetShapeAndLanguage) {
    // The counts follow from three window shapes and two languages. A fault present everywhere
    // gives 3 x 2 = 6, one tied to the 9:16 shape gives 2 (once per language), and one tied to a
    // single language gives 3 (once per shape).
    struct Case {
        const char* file;
        const char* widget;  // in the problem's object path
        const char* says;
        int count;           // problems expected from the file (shapes x languages it fails in)
        const char* onlyIn;  // a shape or language every problem names, or ""
    } cases[] = {
        {"screens/ok.json", "", "", 0, ""},
        {"screens/overflow.json", "Overflow/Caption", "does not fit its rectangle", 6, ""},
        {"screens/overlap.json", "Overlap/A", "overlaps the text of Overlap/B", 6, ""},
        {"screens/small_button.json", "SmallButton/Tiny", "less than 48", 2, "9:16"},
        {"screens/edge.json", "Edge/WideButton", "cut by the window's edge", 6, ""},
        {"screens/russian.json", "Russian/Go", "does not fit", 3, "Russian"},
        {"screens/samples.json", "Samples/Title", "of t_name_long does not fit", 3, "English"},
        {"screens/samples_away.json", "", "", 0, ""},
        {"screens/under_button.json", "UnderButton/Title", "runs under the button UnderButton/Close", 6, ""},
    };
    // A file that expects 0 problems is judged by the size alone, as the inner loop then has
    // nothing to go over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<ContentProblem> problems = game::CheckScreenLayout(c.file);
        EXPECT_EQ(static_cast<int>(problems.size()), c.count) << Joined(problems);
        for (const ContentProblem& p : problems) {
            EXPECT_EQ(p.file, c.file);
            EXPECT_NE(p.objectPath.find(c.widget), std::string::npos) << p.ToString();
            EXPECT_NE(p.message.find(c.says), std::string::npos) << p.ToString();
            EXPECT_NE(p.message.find(c.onlyIn), std::string::npos) << p.ToString();
            EXPECT_TRUE(p.message.find("English") != std::string::npos ||
                        p.message.find("Russian") != std::string::npos)
                << p.ToString();
        }
    }
}

TEST_F(LayoutCheckTest, TheCheckLeavesTheWindowSizeAndTheDataFolderAsTheyWere) {
    // An odd size on purpose: a check that ended by setting 1920 x 1080, instead of restoring what
    // it found, would fail here.
    UiScreen::SetSize(1234, 567);
    std::string data = Application::persistentDataPath();
    game::CheckScreenLayouts();
    EXPECT_EQ(UiScreen::width(), 1234);
    EXPECT_EQ(UiScreen::height(), 567);
    EXPECT_EQ(Application::persistentDataPath(), data);
    UiScreen::SetSize(1920, 1080);
}

TEST_F(LayoutCheckTest, ItRunsAsPartOfTheContentCheck) {
    Engine engine;
    std::vector<ContentProblem> all = Content::CheckAll();
    int layout = 0;
    // The full check may report other kinds of problem too, so layout ones are picked out by the
    // window size written in their message.
    for (const ContentProblem& p : all)
        if (p.message.find("1080), ") != std::string::npos) ++layout;
    // One term for each faulty file in the table of the first test, in its order, 32 in all. A
    // faulty file added to that folder changes both places.
    EXPECT_EQ(layout, 6 + 6 + 2 + 6 + 3 + 3 + 6) << Joined(all);
}

// Runs without the fixture, so it swaps the content path itself. The check is an EXPECT because a
// failed ASSERT would return before the path is restored.
TEST(ShippedScreens, PassTheLayoutCheck) {
    std::string saved = Application::contentPath();
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    Content::ClearCache();
    std::vector<ContentProblem> problems = game::CheckScreenLayouts();
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    Content::ClearCache();
    Application::SetContentPath(saved);
}
