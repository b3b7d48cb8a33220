// The software rasteriser's thread count: one more than the cores the game may
// run on, unless the player has chosen one.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>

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

}  // namespace
