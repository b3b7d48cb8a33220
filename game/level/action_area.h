// The part of a level that must stay in view whatever the window's shape: the
// roads and crossings where things happen and where the objects the player can
// switch stand. The camera framing (camera_framing.h) fits the main camera to it
// when the level is placed and whenever the window changes shape.
//
// Content: a box in the level's own space, a component on the level's root
// object beside Level:
//   {"type": "ActionArea", "center": [0, 1, 0], "size": [30, 2, 14]}
// `center` and `size` are in the level's units; make the box hold the stretch of
// road where cars meet pedestrians, the crossings, and the pavement the
// pedestrians cross. The framing keeps every switchable object in view as well,
// even one outside the box. Every level has one: --check-content names a level
// without it. Such a level (or one from older content) is framed on its
// switchable objects and its pedestrians' paths, grown by two units.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class Level;

class ActionArea : public engine::Component {
    ENGINE_COMPONENT(ActionArea, engine::Component)
public:
    engine::Vector3 center;
    engine::Vector3 size{20, 2, 12};

    // The box in the world: the level's placement applied to it.
    engine::Bounds WorldBounds() const;

    // What the camera must show of `level`, in the world: its area (or, without
    // one, the box around its switchable objects and pedestrians' paths) and the
    // box of every switchable object. Empty when the level has nothing to show.
    static std::vector<engine::Bounds> ViewTargets(const Level& level);
    // The area of `level` alone (its own or the fallback); false when it has neither.
    static bool AreaOf(const Level& level, engine::Bounds& out);
};

}  // namespace game
