// A replaceable call between parts of the game that are built apart: a
// default answer, and the handlers installed over it, of which the newest
// answers. Installing returns a token; dropping the token takes that handler
// out again, whichever handlers were installed after it, so the one before
// comes back by itself and nothing is restored by hand.
//
//   Hook<int(int)> twice{[](int x) { return 2 * x; }};
//   {
//       HookToken t = twice.Install([](int x) { return 3 * x; });
//       twice(2);  // 6
//   }
//   twice(2);  // 4
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

// Keeps one installed handler in place for as long as it lives. Move-only; an
// empty token (default made, moved from or released) holds nothing.
class HookToken {
public:
    HookToken() = default;
    HookToken(std::function<void()> remove) : remove_(std::move(remove)) {}
    HookToken(HookToken&& o) noexcept : remove_(std::exchange(o.remove_, {})) {}
    HookToken& operator=(HookToken&& o) noexcept {
        if (this != &o) {
            Remove();
            remove_ = std::exchange(o.remove_, {});
        }
        return *this;
    }
    HookToken(const HookToken&) = delete;
    HookToken& operator=(const HookToken&) = delete;
    ~HookToken() { Remove(); }

    // Takes the handler out now.
    void Remove() {
        if (auto r = std::exchange(remove_, {})) r();
    }
    explicit operator bool() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

template <class Signature>
class Hook;

template <class R, class... A>
class Hook<R(A...)> {
public:
    using Function = std::function<R(A...)>;

    // `fallback` answers while nothing is installed; empty, a call does nothing
    // (and returns R's default).
    explicit Hook(Function fallback = {}) : state_(std::make_shared<State>()) {
        state_->fallback = std::move(fallback);
    }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    // Puts `fn` over whatever answers now, until the token is dropped. An empty `fn`
    // installs nothing.
    [[nodiscard]] HookToken Install(Function fn) {
        if (!fn) return {};
        const std::uint64_t id = ++state_->next;
        state_->installed.push_back({id, std::make_shared<const Function>(std::move(fn))});
        std::weak_ptr<State> weak = state_;
        return HookToken([weak, id] {
            if (auto s = weak.lock())
                std::erase_if(s->installed, [id](const Entry& e) { return e.id == id; });
        });
    }

    // Calls the newest installed handler, else the fallback. A handler may install or
    // remove handlers while it runs; the change counts from the next call.
    R operator()(A... args) const {
        std::shared_ptr<const Function> fn =
            state_->installed.empty() ? nullptr : state_->installed.back().fn;
        if (fn) return (*fn)(std::forward<A>(args)...);
        if (state_->fallback) return state_->fallback(std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

    bool Installed() const { return !state_->installed.empty(); }
    // Takes every installed handler out (their tokens then hold nothing to remove).
    void Clear() { state_->installed.clear(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<const Function> fn;
    };
    struct State {
        Function fallback;
        std::vector<Entry> installed;
        std::uint64_t next = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace game
