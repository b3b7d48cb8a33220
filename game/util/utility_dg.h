// List shuffling.
#pragma once

#include <array>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace game {

class UtilityDG {
public:
    // A uniform random permutation in place: every index i in order swaps with a
    // random j in [i, n).
    template <class T, class Rng>
    static void Shuffle(T* items, size_t n, Rng& rng) {
        for (size_t i = 0; i + 1 < n; ++i) {
            std::uniform_int_distribution<size_t> pick(i, n - 1);
            using std::swap;
            swap(items[i], items[pick(rng)]);
        }
    }
    template <class T, class Rng>
    static void Shuffle(std::vector<T>& list, Rng& rng) {
        Shuffle(list.data(), list.size(), rng);
    }
    template <class T, size_t N, class Rng>
    static void Shuffle(std::array<T, N>& list, Rng& rng) {
        Shuffle(list.data(), N, rng);
    }
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        Shuffle(list, Random());
    }
    template <class T, size_t N>
    static void Shuffle(std::array<T, N>& list) {
        Shuffle(list, Random());
    }

private:
    static std::mt19937& Random();
};

}  // namespace game
