// The software rasteriser's thread count: one more than the cores the game may
// run on, unless the player has chosen one; and its threads held one to a core
// when there are no more of them than cores.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/sdl/context.h"

namespace {

TEST(RasterThreads, OneMoreThanTheCoresUnlessThePlayerChoseACount) {
    struct Row {
        int cores, threads;
    };
    for (const Row& row : {Row{1, 2}, Row{2, 3}, Row{4, 5}, Row{15, 16}, Row{0, 2}, Row{-1, 2}})
        EXPECT_EQ(engine::sdl::SoftwareRasterThreads(row.cores), row.threads) << row.cores;

    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string saved = before ? before : "";
    setenv("LP_NUM_THREADS", "7", 1);
    engine::sdl::ChooseSoftwareRasterThreads();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");

    unsetenv("LP_NUM_THREADS");
    engine::sdl::ChooseSoftwareRasterThreads();
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), std::to_string(CPU_COUNT(&set) + 1));

    if (before)
        setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}

TEST(RasterThreads, EachIsHeldToACoreOfItsOwnWhenThereAreNoMoreThanCores) {
    struct Row {
        int threads;
        std::vector<int> cores, held;
    };
    const Row rows[] = {{2, {0, 1}, {0, 1}}, {2, {3, 7, 9}, {3, 7}}, {1, {4, 5}, {4}},
                        {3, {0, 1}, {}},     {1, {0}, {}},           {0, {0, 1}, {}}};
    for (const Row& row : rows)
        EXPECT_EQ(engine::sdl::RasterThreadCores(row.threads, row.cores), row.held) << row.threads;
}

// Threads named as Mesa names its raster threads, waiting until told to end.
class NamedThreads {
public:
    ~NamedThreads() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    pid_t Start(const std::string& name) {
        std::atomic<pid_t> tid{0};
        threads_.emplace_back([&, name] {
            pthread_setname_np(pthread_self(), name.c_str());
            tid = gettid();
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (tid == 0)
            std::this_thread::yield();
        return tid;
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

std::vector<int> CoresOf(pid_t tid) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(tid, sizeof set, &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

TEST(RasterThreads, TheRasterisersThreadsGoOneToACoreByTheirNumbers) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    const std::vector<int> mine = CoresOf(0);
    if (mine.size() < 2) GTEST_SKIP() << "needs two cores";
    // The process on two cores; threads started after this inherit them.
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(mine[0], &two);
    CPU_SET(mine[1], &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    {
        NamedThreads threads;
        const pid_t second = threads.Start("llvmpipe-1");
        const pid_t first = threads.Start("llvmpipe-0");
        const pid_t other = threads.Start("llvmpipe-x");  // not a raster thread
        EXPECT_EQ(engine::sdl::SpreadSoftwareRasterThreads(), 2);
        EXPECT_EQ(CoresOf(first), std::vector<int>{mine[0]});
        EXPECT_EQ(CoresOf(second), std::vector<int>{mine[1]});
        EXPECT_EQ(CoresOf(other), (std::vector<int>{mine[0], mine[1]}));

        // A third raster thread on two cores: left to the scheduler.
        const pid_t third = threads.Start("llvmpipe-2");
        EXPECT_EQ(engine::sdl::SpreadSoftwareRasterThreads(), 0);
        EXPECT_EQ(CoresOf(third), (std::vector<int>{mine[0], mine[1]}));
    }
    sched_setaffinity(0, sizeof saved, &saved);
}

}  // namespace
