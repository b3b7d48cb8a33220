// Test entry point: logging stays on (tests capture it) but is kept off stderr
// unless QUEN_TEST_LOG is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Logger::SetPrintToStderr(std::getenv("QUEN_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
