// The two forms of the services with worker threads (the analytics writer, the ad
// network): on a thread of their own, and on the main thread in the frame (a browser
// page, the checking tools, which fork). Their tests run over both.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/scene.h"

namespace storetest {

class ServiceFormTest : public ::testing::TestWithParam<bool> {
protected:
    static bool Threads() { return GetParam(); }
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.serviceThreads = Threads();
        return config;
    }
};

inline std::string ServiceFormName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithItsThread" : "OnTheMainThread";
}

}  // namespace storetest

// Runs every test of `fixture` (a ServiceFormTest) in both forms.
#define QUEN_BOTH_SERVICE_FORMS(fixture) \
    INSTANTIATE_TEST_SUITE_P(Forms, fixture, ::testing::Values(true, false), storetest::ServiceFormName)
