// Bounds, overlap tests and ray casts of boxes (oriented), spheres and capsules.
#include "platform/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {

namespace {

using V = Vector3;

float Dot(V a, V b) {
    return V::Dot(a, b);
}

// The point in box-local coordinates.
V ToLocal(const WorldShape& box, V p) {
    // The dot products undo the box's rotation only while its axes are unit length and mutually
    // perpendicular; lengths then carry over, so distances measured here equal world distances.
    V d = p - box.center;
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}

// A direction has no position, so the centre is not subtracted. A unit direction stays unit, which
// keeps ray distances the same in both frames.
V DirToLocal(const WorldShape& box, V d) {
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}

// Sums the squared excess beyond the faces, axis by axis, so a point inside or on the box gives 0.
// For local (3, 0, -2) and half (1, 1, 1) it is 4 + 0 + 1 = 5.
float PointBoxDistSq(V local, V half) {
    float d = 0;
    for (int i = 0; i < 3; ++i) {
        float v = local[i], h = half[i];
        if (v > h)
            d += (v - h) * (v - h);
        else if (v < -h)
            d += (v + h) * (v + h);
    }
    return d;
}

// Comparing squares saves the root, and the strict test leaves out touching: radii 1 and 2 at
// distance 3 give 9 < 9, false.
bool SphereSphere(const WorldShape& a, const WorldShape& b) {
    float r = a.radius + b.radius;
    return (a.center - b.center).sqrMagnitude() < r * r;
}

bool SphereBox(const WorldShape& s, const WorldShape& box) {
    return PointBoxDistSq(ToLocal(box, s.center), box.half) < s.radius * s.radius;
}

// A capsule is the segment p0-p1 thickened by its radius, so the sphere can shrink to a point once
// the radii are added.
bool SphereCapsule(const WorldShape& s, const WorldShape& c) {
    float r = s.radius + c.radius;
    return PointSegmentDistSq(s.center, c.p0, c.p1) < r * r;
}

bool CapsuleCapsule(const WorldShape& a, const WorldShape& b) {
    float r = a.radius + b.radius;
    return SegmentSegmentDistSq(a.p0, a.p1, b.p0, b.p1) < r * r;
}

// Moving both ends into the box's frame makes the box axis-aligned. A segment that passes through
// the box has distance 0 and overlaps for any non-zero radius.
bool CapsuleBox(const WorldShape& c, const WorldShape& box) {
    return SegmentBoxDistSq(ToLocal(box, c.p0), ToLocal(box, c.p1), box.half) < c.radius * c.radius;
}

// Outside-start sphere hit: distance of the first crossing of the surface.
bool RaySphere(V o, V d, V c, float r, float& t) {
    // Solves |m + d*t| = r, which for a unit d is t*t + 2*b*t + cc = 0. From 5 away, aimed at a
    // sphere of radius 1: b = -5, cc = 24, disc = 1, t = 4.
    V m = o - c;
    float b = Dot(m, d);
    float cc = Dot(m, m) - r * r;
    // A start exactly on the surface is rejected here as well.
    if (cc <= 0) return false;  // starts inside
    if (b > 0) return false;    // starts outside, pointing away
    float disc = b * b - cc;
    if (disc < 0) return false;
    // The smaller root is the near crossing; rounding may push it just below zero for a start
    // close to the surface, hence the clamp.
    t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    return true;
}

}  // namespace

// ============================================================================
// BOUNDS
// ============================================================================

Aabb BoundsOf(const WorldShape& s) {
    switch (s.type) {
        case ColliderShape::Sphere: {
            V r{s.radius, s.radius, s.radius};
            return {s.center - r, s.center + r};
        }
        case ColliderShape::Capsule: {
            V r{s.radius, s.radius, s.radius};
            // The boxes around the two end spheres also enclose everything between them.
            return {V::Min(s.p0, s.p1) - r, V::Max(s.p0, s.p1) + r};
        }
        case ColliderShape::Box:
        default: {
            // Each box axis adds its absolute share to every world axis, which gives the tightest
            // bounds. Half (2, 1, 1) turned 45 degrees about z gives e.x = 0.707 * 2 + 0.707 * 1,
            // about 2.12, and e.z = 1.
            V e;
            for (int k = 0; k < 3; ++k)
                e[k] = std::fabs(s.axis[0][k]) * s.half.x + std::fabs(s.axis[1][k]) * s.half.y +
                       std::fabs(s.axis[2][k]) * s.half.z;
            return {s.center - e, s.center + e};
        }
    }
}

// ============================================================================
// DISTANCES
// ============================================================================

float PointSegmentDistSq(V p, V a, V b) {
    V ab = b - a;
    float len = Dot(ab, ab);
    // The clamp keeps the closest point on the segment, and a zero-length segment falls back to a
    // instead of dividing by zero. With a = (0, 0, 0), b = (4, 0, 0), p = (6, 1, 0), 24 / 16
    // clamps to 1 and the result is 5.
    float t = len > 0 ? Mathf::Clamp01(Dot(p - a, ab) / len) : 0.0f;
    return (a + ab * t - p).sqrMagnitude();
}

// Closest points of two segments (after Ericson, Real-Time Collision Detection 5.1.9).
float SegmentSegmentDistSq(V p1, V q1, V p2, V q2) {
    const float eps = 1e-12f;
    V d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s, t;
    // Both segments are points here, and r is the offset between them.
    if (a <= eps && e <= eps) return Dot(r, r);
    if (a <= eps) {
        s = 0;
        t = Mathf::Clamp01(f / e);
    } else {
        float c = Dot(d1, r);
        if (e <= eps) {
            t = 0;
            s = Mathf::Clamp01(-c / a);
        } else {
            float b = Dot(d1, d2);
            float denom = a * e - b * b;
            // The denominator shrinks to zero as the segments become parallel. Comparing it with a
            // * e makes the cutoff independent of their lengths; below it any s on the line will
            // do as a start, and t is derived from it.
            s = denom > eps * a * e ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is pulled back to an end, the old s need no longer be closest, so s is solved
            // again for that end point. Segments (0,0,0)-(4,0,0) and (1,2,0)-(1,1,0) give t = 2,
            // clamped to 1, then s = 4 / 16 = 0.25 and a squared distance of 1.
            if (t < 0) {
                t = 0;
                s = Mathf::Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Mathf::Clamp01((b - c) / a);
            }
        }
    }
    V c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return (c1 - c2).sqrMagnitude();
}

// The squared distance from a point of the segment to the box is convex and
// piecewise quadratic in the segment parameter; its pieces change where the
// segment crosses a face plane. Each piece is minimised exactly.
float SegmentBoxDistSq(V a, V b, V half) {
    V d = b - a;
    // Room for the two ends plus two face crossings on each of three axes.
    float ts[8];
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to these faces has no crossing to record, and dividing by d[i] would
        // blow up.
        if (std::fabs(d[i]) < 1e-20f) continue;
        for (float s : {half[i], -half[i]}) {
            float t = (s - a[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight values
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j)
            std::swap(ts[j], ts[j - 1]);
    auto distAt = [&](float t) { return PointBoxDistSq(a + d * t, half); };
    float best = std::min(distAt(0), distAt(1));
    for (int k = 0; k + 1 < n; ++k) {
        float t0 = ts[k], t1 = ts[k + 1];
        // Crossings coincide where the segment passes through an edge or corner line; such empty
        // pieces add nothing.
        if (t1 - t0 <= 0) continue;
        // Within a piece no coordinate changes sides of a face, so the midpoint tells which faces
        // count for the whole piece.
        float tm = 0.5f * (t0 + t1);
        V pm = a + d * tm;
        float qa = 0, qb = 0;
        for (int i = 0; i < 3; ++i) {
            float s;
            if (pm[i] > half[i])
                s = half[i];
            else if (pm[i] < -half[i])
                s = -half[i];
            else
                continue;
            // An axis contributes (off + d*t) squared. Only the t*t and t coefficients are
            // gathered, since the constant does not move the minimum.
            float off = a[i] - s;
            qa += d[i] * d[i];
            qb += 2 * d[i] * off;
        }
        // The parabola's vertex is held inside the piece; with qa = 0 the distance is constant
        // there and either end serves. For (0,4,0)-(4,0,0) and half (1,1,1), the piece 0.25 to
        // 0.75 has qa = 32, qb = -32, so t = 0.5 and the squared distance is 2.
        float t = qa > 0 ? Mathf::Clamp(-qb / (2 * qa), t0, t1) : t0;
        best = std::min(best, distAt(t));
        if (best <= 0) return 0;
    }
    return best;
}

// Separating-axis test of two oriented boxes: three face axes of each and the
// nine edge cross products (after Ericson 4.4.1). A small epsilon on the
// rotation terms keeps near-parallel edges from producing a false separating
// axis out of rounding noise.
bool BoxBoxOverlap(const WorldShape& a, const WorldShape& b) {
    const float eps = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds b's axes expressed in a's frame, and t below is the centre offset in that
            // same frame, so every later test works on these numbers alone.
            R[i][j] = Dot(a.axis[i], b.axis[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + eps;
        }
    V tw = b.center - a.center;
    float t[3] = {Dot(tw, a.axis[0]), Dot(tw, a.axis[1]), Dot(tw, a.axis[2])};
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};
    float ra, rb;
    // On a face axis of a, its own reach is just its half extent, while b's reach is the sum of
    // its projected half extents. The first axis with a gap ends the test.
    for (int i = 0; i < 3; ++i) {
        ra = ea[i];
        rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) >= ra + rb) return false;
    }
    // For b's face axes, column i of R is that axis in a's frame, so the dot product with t
    // projects the centre offset onto it.
    for (int i = 0; i < 3; ++i) {
        ra = ea[0] * AbsR[0][i] + ea[1] * AbsR[1][i] + ea[2] * AbsR[2][i];
        rb = eb[i];
        if (std::fabs(t[0] * R[0][i] + t[1] * R[1][i] + t[2] * R[2][i]) >= ra + rb) return false;
    }
    // A0 x B0..2
    ra = ea[1] * AbsR[2][0] + ea[2] * AbsR[1][0];
    // An edge cross product is perpendicular to both edges, so ea[0] and eb[0] drop out here, and
    // likewise in the tests below. The axes are not normalised; both sides of each comparison
    // carry the same scale.
    rb = eb[1] * AbsR[0][2] + eb[2] * AbsR[0][1];
    if (std::fabs(t[2] * R[1][0] - t[1] * R[2][0]) >= ra + rb) return false;
    ra = ea[1] * AbsR[2][1] + ea[2] * AbsR[1][1];
    rb = eb[0] * AbsR[0][2] + eb[2] * AbsR[0][0];
    if (std::fabs(t[2] * R[1][1] - t[1] * R[2][1]) >= ra + rb) return false;
    ra = ea[1] * AbsR[2][2] + ea[2] * AbsR[1][2];
    rb = eb[0] * AbsR[0][1] + eb[1] * AbsR[0][0];
    if (std::fabs(t[2] * R[1][2] - t[1] * R[2][2]) >= ra + rb) return false;
    // A1 x B0..2
    ra = ea[0] * AbsR[2][0] + ea[2] * AbsR[0][0];
    rb = eb[1] * AbsR[1][2] + eb[2] * AbsR[1][1];
    if (std::fabs(t[0] * R[2][0] - t[2] * R[0][0]) >= ra + rb) return false;
    ra = ea[0] * AbsR[2][1] + ea[2] * AbsR[0][1];
    rb = eb[0] * AbsR[1][2] + eb[2] * AbsR[1][0];
    if (std::fabs(t[0] * R[2][1] - t[2] * R[0][1]) >= ra + rb) return false;
    ra = ea[0] * AbsR[2][2] + ea[2] * AbsR[0][2];
    rb = eb[0] * AbsR[1][1] + eb[1] * AbsR[1][0];
    if (std::fabs(t[0] * R[2][2] - t[2] * R[0][2]) >= ra + rb) return false;
    // A2 x B0..2
    ra = ea[0] * AbsR[1][0] + ea[1] * AbsR[0][0];
    rb = eb[1] * AbsR[2][2] + eb[2] * AbsR[2][1];
    if (std::fabs(t[1] * R[0][0] - t[0] * R[1][0]) >= ra + rb) return false;
    ra = ea[0] * AbsR[1][1] + ea[1] * AbsR[0][1];
    rb = eb[0] * AbsR[2][2] + eb[2] * AbsR[2][0];
    if (std::fabs(t[1] * R[0][1] - t[0] * R[1][1]) >= ra + rb) return false;
    ra = ea[0] * AbsR[1][2] + ea[1] * AbsR[0][2];
    rb = eb[0] * AbsR[2][1] + eb[1] * AbsR[2][0];
    if (std::fabs(t[1] * R[0][2] - t[0] * R[1][2]) >= ra + rb) return false;
    return true;
}

// ============================================================================
// OVERLAP
// ============================================================================

bool Overlap(const WorldShape& a, const WorldShape& b) {
    // An invalid shape overlaps nothing, whatever its other fields hold.
    if (!a.valid || !b.valid) return false;
    using S = ColliderShape;
    // Each mixed pair has a single test with a fixed argument order, so the mirrored cases swap a
    // and b. Types outside the three fall through to false.
    switch (a.type) {
        case S::Sphere:
            switch (b.type) {
                case S::Sphere:
                    return SphereSphere(a, b);
                case S::Box:
                    return SphereBox(a, b);
                case S::Capsule:
                    return SphereCapsule(a, b);
            }
            break;
        case S::Box:
            switch (b.type) {
                case S::Sphere:
                    return SphereBox(b, a);
                case S::Box:
                    return BoxBoxOverlap(a, b);
                case S::Capsule:
                    return CapsuleBox(b, a);
            }
            break;
        case S::Capsule:
            switch (b.type) {
                case S::Sphere:
                    return SphereCapsule(b, a);
                case S::Box:
                    return CapsuleBox(a, b);
                case S::Capsule:
                    return CapsuleCapsule(a, b);
            }
            break;
    }
    return false;
}

// ============================================================================
// RAY CASTS
// ============================================================================

bool RaycastShape(const WorldShape& s, V o, V d, float maxDistance, float& distance, V& normal) {
    // On every false return, distance and normal are left as the caller had them.
    if (!s.valid) return false;
    float t = 0;
    switch (s.type) {
        case ColliderShape::Sphere: {
            if (!RaySphere(o, d, s.center, s.radius, t) || t > maxDistance) return false;
            normal = (o + d * t - s.center).normalized();
            break;
        }
        case ColliderShape::Box: {
            V lo = ToLocal(s, o), ld = DirToLocal(s, d);
            if (PointBoxDistSq(lo, s.half) <= 0) return false;  // starts inside
            // Each axis gives an interval of t between its two faces. The ray is inside the box
            // where all three overlap: from the latest entry, tmin, to the earliest exit, tmax.
            float tmin = -std::numeric_limits<float>::infinity();
            float tmax = std::numeric_limits<float>::infinity();
            int enterAxis = -1;
            float enterSign = 0;
            for (int i = 0; i < 3; ++i) {
                float h = s.half[i];
                // Parallel to this pair of faces, the ray is either between them all along or
                // misses the box.
                if (std::fabs(ld[i]) < 1e-12f) {
                    if (lo[i] < -h || lo[i] > h) return false;
                    continue;
                }
                float inv = 1.0f / ld[i];
                float t1 = (-h - lo[i]) * inv, t2 = (h - lo[i]) * inv;
                float sign = -1;  // entering through the -h face
                // Moving towards negative coordinates, the ray meets the +h face first. The swap
                // keeps t1 as the entry, and the sign keeps the normal facing outwards.
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sign = 1;
                }
                // The strict comparison lets the lowest axis win when a ray enters exactly through
                // an edge or corner.
                if (t1 > tmin) {
                    tmin = t1;
                    enterAxis = i;
                    enterSign = sign;
                }
                tmax = std::min(tmax, t2);
            }
            // No entry axis means the direction was zero on all three; tmin > tmax means the
            // intervals never meet, and a negative tmin lies behind the origin.
            if (enterAxis < 0 || tmin > tmax || tmin < 0 || tmin > maxDistance) return false;
            t = tmin;
            normal = s.axis[enterAxis] * enterSign;
            break;
        }
        case ColliderShape::Capsule: {
            float r = s.radius;
            if (PointSegmentDistSq(o, s.p0, s.p1) <= r * r) return false;  // starts inside
            float best = std::numeric_limits<float>::infinity();
            V ba = s.p1 - s.p0, oa = o - s.p0;
            float baba = Dot(ba, ba), bard = Dot(ba, d), baoa = Dot(ba, oa), rdoa = Dot(d, oa),
                  oaoa = Dot(oa, oa);
            // For a unit d this falls to zero as the ray becomes parallel to the capsule's axis;
            // then, as for a zero-length segment, only the end spheres can be hit.
            float qa = baba - bard * bard;
            if (baba > 1e-12f && qa > 1e-12f) {
                float qb = baba * rdoa - baoa * bard;
                float qc = baba * oaoa - baoa * baoa - r * r * baba;
                float h = qb * qb - qa * qc;
                if (h >= 0) {
                    float tc = (-qb - std::sqrt(h)) / qa;
                    // y is the hit's position along the axis, scaled so that 0 is p0 and baba is
                    // p1; beyond these the side does not exist. For p0 = (0,0,0), p1 = (0,2,0), r
                    // = 1 and a ray from (-5,1,0) along +x: qa = 4, qb = -20, h = 16, tc = 4, and
                    // y = 2 lies within 0 to 4.
                    float y = baoa + tc * bard;
                    if (tc >= 0 && y > 0 && y < baba) best = tc;
                }
            }
            float ts;
            // Whole spheres can be tested because the ray starts outside the capsule: it must
            // cross the outer surface before any part of a sphere buried inside, so the minimum is
            // the true entry.
            if (RaySphere(o, d, s.p0, r, ts)) best = std::min(best, ts);
            if (RaySphere(o, d, s.p1, r, ts)) best = std::min(best, ts);
            // best is still infinite when neither the side nor an end sphere was hit.
            if (!std::isfinite(best) || best > maxDistance) return false;
            t = best;
            V q = o + d * t;
            V ab = s.p1 - s.p0;
            float len = Dot(ab, ab);
            // The normal points from the nearest point of the segment to the hit, which covers
            // side and ends with one formula.
            float u = len > 0 ? Mathf::Clamp01(Dot(q - s.p0, ab) / len) : 0.0f;
            normal = (q - (s.p0 + ab * u)).normalized();
            break;
        }
    }
    distance = t;
    return true;
}

}  // namespace engine::physics
