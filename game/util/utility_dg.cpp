/*
 * Holds the shared, randomly seeded generator behind shuffles given no rng.
 */
#include "game/util/utility_dg.h"

namespace game {

std::mt19937& UtilityDG::Random() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

}  // namespace game
