// Marks a singleton type with the resource template it is created from when no
// instance exists. Specialise for a type to give it one (QualityManager has
// one).
#pragma once

namespace game {

template <class T>
struct PrefabAttribute {
    static constexpr bool marked = false;
    // The template's name; empty means the type's own name.
    static constexpr const char* Name = "";
};

}  // namespace game
