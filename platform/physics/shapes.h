// Shape maths of the physics world: bounds, exact overlap tests and ray casts
// between world shapes. Internal to platform/physics; promises nothing else.
#pragma once

#include "platform/physics.h"

namespace engine::physics {

using detail::WorldShape;

struct Aabb {
    Vector3 lo, hi;
};

Aabb BoundsOf(const WorldShape& s);

// Whether the shapes overlap; touching does not count.
bool Overlap(const WorldShape& a, const WorldShape& b);

// Ray (unit direction) against a shape the ray starts outside of: distance and
// surface normal of the first hit within maxDistance. A ray that starts inside
// the shape misses it.
bool RaycastShape(const WorldShape& s, Vector3 origin, Vector3 dir, float maxDistance, float& distance,
                  Vector3& normal);

// Squared distances the tests are built on (exposed for tests).
float PointSegmentDistSq(Vector3 p, Vector3 a, Vector3 b);
float SegmentSegmentDistSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
// Segment a-b against the box [-half, half] in the box's own frame.
float SegmentBoxDistSq(Vector3 a, Vector3 b, Vector3 half);
bool BoxBoxOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace engine::physics
