// A game killed at any moment while it saves never leaves a profile that fails
// to load: each round forks a child that starts the profile and saves in a loop,
// kills it at a random moment and loads what is on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>

#include "game/profile/data_manager.h"
#include "game/profile/profile_file.h"
#include "platform/scene.h"
#include "storage/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

// Starts the profile, then saves for ever, writing one byte to `done` after each
// save so that the parent can pick its moment.
[[noreturn]] void SaveForever(int round, int done) {
    Engine engine;
    DataManager* dm = DataManager::Instance();
    dm->Init("MainProfile", false, nullptr, "EN");
    engine.Frame(0.02);
    for (int i = 0;; ++i) {
        dm->LevelCompleted((round * 7 + i) % 400);  // the file grows and shrinks between rounds
        dm->AddEnergy(i % 3 - 1);
        dm->SetMusicValue(static_cast<float>(i % 2));  // writes at once
        if (::write(done, "s", 1) < 0) {
        }
    }
}

void ReadBytes(int fd, int n) {
    char c;
    for (int i = 0; i < n; ++i)
        if (::read(fd, &c, 1) != 1) return;
}

}  // namespace

TEST(ProfileCrash, AKilledSaverNeverLeavesAProfileThatFailsToLoad) {
    testsupport::TempDataFolder data;
    const std::string path = data.File("MainProfile.json");
    std::mt19937 rng(20240101);
    std::set<std::string> versions;
    const int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            SaveForever(round, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // A quarter of the rounds kill during start-up; the rest after 1-3 saves,
        // at a random moment of the next one.
        const int saves = round % 4 == 0 ? 0 : 1 + static_cast<int>(rng() % 3);
        ReadBytes(pipeFds[0], saves);
        usleep(std::uniform_int_distribution<int>(0, saves == 0 ? 6000 : 1500)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the saver stopped by itself";

        GameData loaded;
        std::string aside;
        ProfileLoad result = LoadProfileFile(path, loaded, &aside);
        ASSERT_NE(result, ProfileLoad::Unreadable) << "round " << round << ": kept as " << aside;
        if (result == ProfileLoad::Loaded) {
            std::ifstream in(path, std::ios::binary);
            versions.insert(std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    // The children really were saving when they were killed.
    EXPECT_GT(versions.size(), 100u);
}
