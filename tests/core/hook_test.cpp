#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/hook.h"

using game::Hook;
using game::HookToken;

TEST(Hook, TheNewestInstalledHandlerAnswersAndDroppingItBringsBackTheOneBefore) {
    Hook<int(int)> twice{[](int x) { return 2 * x; }};
    EXPECT_FALSE(twice.Installed());
    EXPECT_EQ(twice(5), 10);
    {
        HookToken outer = twice.Install([](int x) { return 3 * x; });
        EXPECT_TRUE(twice.Installed());
        EXPECT_EQ(twice(5), 15);
        {
            HookToken inner = twice.Install([](int x) { return 4 * x; });
            EXPECT_EQ(twice(5), 20);
        }
        EXPECT_EQ(twice(5), 15);
    }
    EXPECT_FALSE(twice.Installed());
    EXPECT_EQ(twice(5), 10);
}

TEST(Hook, ATokenDroppedOutOfOrderTakesOnlyItsOwnHandler) {
    Hook<std::string()> who{[] { return std::string("default"); }};
    HookToken a = who.Install([] { return std::string("a"); });
    HookToken b = who.Install([] { return std::string("b"); });
    HookToken c = who.Install([] { return std::string("c"); });
    b.Remove();  // from the middle
    EXPECT_EQ(who(), "c");
    c.Remove();
    EXPECT_EQ(who(), "a");  // not "b": it is gone for good
    a.Remove();
    EXPECT_EQ(who(), "default");
    a.Remove();  // twice does nothing
    EXPECT_EQ(who(), "default");
}

TEST(Hook, TokensMoveAndAnEmptyHandlerOrFallbackDoesNothing) {
    Hook<int()> none;  // no fallback: a call gives the default value
    EXPECT_EQ(none(), 0);
    HookToken empty = none.Install({});
    EXPECT_FALSE(empty);
    EXPECT_FALSE(none.Installed());

    HookToken moved;
    {
        HookToken t = none.Install([] { return 7; });
        moved = std::move(t);
        EXPECT_FALSE(t);  // NOLINT: a moved-from token holds nothing
    }
    EXPECT_EQ(none(), 7);  // the moved token keeps it installed
    HookToken other = none.Install([] { return 8; });
    moved = std::move(other);  // assigning over a token takes its own handler out first
    EXPECT_EQ(none(), 8);
    moved = HookToken{};
    EXPECT_EQ(none(), 0);
}

TEST(Hook, AHandlerMayReplaceItselfWhileItRuns) {
    Hook<void(std::vector<std::string>&)> log;
    HookToken self;
    HookToken next;
    self = log.Install([&](std::vector<std::string>& out) {
        out.push_back("first");
        next = log.Install([](std::vector<std::string>& o) { o.push_back("second"); });
        self.Remove();  // the running handler is taken out; it finishes this call
        out.push_back("first done");
    });
    std::vector<std::string> calls;
    log(calls);
    log(calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first done", "second"}));
}

TEST(Hook, ClearingTakesEveryHandlerOutAndLeavesTheirTokensHarmless) {
    Hook<int()> h{[] { return 1; }};
    HookToken a = h.Install([] { return 2; });
    h.Clear();
    EXPECT_EQ(h(), 1);
    HookToken b = h.Install([] { return 3; });
    a.Remove();  // the cleared one is not there to take; b stays
    EXPECT_EQ(h(), 3);
}

TEST(Hook, ATokenOutlivingItsHookIsHarmless) {
    HookToken t;
    {
        Hook<void()> shortLived;
        t = shortLived.Install([] {});
    }
    t.Remove();
    SUCCEED();
}
