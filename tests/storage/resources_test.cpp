/*
 * Checks that Resources reads files below the content folder and refuses names that lead, or could
 * lead, out of it. The fixture puts secret.txt beside the content folder, so an escaping name
 * would find a real file. Two barriers are tested apart: the spelling of the name, and the place a
 * link really points to.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/storage.h"
#include "storage/temp_dir.h"

using namespace engine;
using testsupport::TempDir;

namespace {

// Creates the parent folders first, unlike testsupport::Put, because the content folder and its
// subfolders do not exist yet.
void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A content folder with a few files, and a secret beside it.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = Application::contentPath();
        content_ = dir_.File("content");
        Put(content_ + "/texts/Localization.xml", "<root/>");
        Put(content_ + "/levels/level_01.json", "{}");
        // The explicit length keeps all four bytes; without it the string would end at the zero
        // byte after 'a'.
        Put(content_ + "/bytes.bin", std::string("a\0b\xff", 4));
        Put(dir_.File("secret.txt"), "secret");
        Application::SetContentPath(content_);
    }
    void TearDown() override { Application::SetContentPath(previous_); }
    TempDir dir_;
    std::string content_;
    std::string previous_;
};

}  // namespace

TEST_F(ResourcesTest, ReadsTextAndBytesByName) {
    auto text = Resources::LoadText("texts/Localization.xml");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "<root/>");
    auto bytes = Resources::LoadBytes("bytes.bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{'a', 0, 'b', 0xff}));
    // Without an extension the usual ones are tried.
    auto byBareName = Resources::LoadText("texts/Localization");
    ASSERT_TRUE(byBareName);
    EXPECT_EQ(*byBareName, "<root/>");
    EXPECT_FALSE(Resources::LoadText("texts/Missing"));
    EXPECT_FALSE(Resources::LoadText("texts"));  // a folder is not a resource
}

TEST_F(ResourcesTest, NamesThatLeaveTheContentFolderAreRefused) {
    // Refusal goes by form, not by destination: "texts/.." stays inside and
    // "./texts/Localization.xml" names a real file, yet both are turned down.
    const char* refused[] = {"",
                             "/etc/passwd",
                             "../secret.txt",
                             "..",
                             "texts/../../secret.txt",
                             "texts/..",
                             "./texts/Localization.xml",
                             "texts//Localization.xml",
                             "texts/",
                             "texts\\Localization.xml",
                             "texts/Localization.xml\n",
                             "..\\secret.txt"};
    for (const char* name : refused) {
        LogCapture log;
        EXPECT_FALSE(Resources::IsSafeName(name)) << name;
        EXPECT_EQ(Resources::Resolve(name), "") << name;
        EXPECT_FALSE(Resources::LoadText(name)) << name;
        EXPECT_GE(log.Count(LogLevel::Error, "refused"), 1) << name;
    }
    // Kept out of the table because a C string would end at the zero byte.
    EXPECT_FALSE(Resources::IsSafeName(std::string("a\0b", 3)));
    // Plain letters throughout, so only the length can be the reason.
    EXPECT_FALSE(Resources::IsSafeName(std::string(2000, 'a')));
}

TEST_F(ResourcesTest, ALinkOutOfTheContentFolderIsRefused) {
    // Both link names are well formed, so the refusal has to come from the link's real target.
    // "up" tests a link in the middle of a path.
    ASSERT_EQ(symlink(dir_.File("secret.txt").c_str(), (content_ + "/innocent.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir_.path().c_str(), (content_ + "/up").c_str()), 0);
    LogCapture log;
    EXPECT_FALSE(Resources::LoadText("innocent.txt"));
    EXPECT_FALSE(Resources::LoadText("up/secret.txt"));
    EXPECT_EQ(log.Count(LogLevel::Error, "outside the content folder"), 2);
    // A link that stays inside is fine.
    ASSERT_EQ(symlink((content_ + "/texts/Localization.xml").c_str(), (content_ + "/alias.xml").c_str()), 0);
    EXPECT_TRUE(Resources::LoadText("alias.xml"));
}
