// Vectors, quaternions, matrices, colours and the scalar helpers the game uses.
//
// Conventions follow the engine the game was designed for: a left-handed world
// with +Y up and +Z forward, angles in degrees at the API, Euler angles applied
// Z first, then X, then Y, and interpolation helpers that clamp their parameter.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal float, not the rounding step near 1. It serves as a floor for tolerances
// close to zero.
inline constexpr float Epsilon = 1.17549435e-38f;

// Expects lo <= hi. A NaN passes through unchanged because both comparisons are false.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// Linear interpolation with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    // Gives exactly a at t = 0; at t = 1 rounding can leave the result slightly off b, so do not
    // test for arrival with ==.
    return a + (b - a) * Clamp01(t);
}
// Goes past the ends when t lies outside 0..1: from 10 to 20 with t = 1.5 gives 25.
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Says how far v lies between a and b, also when they run downwards: from 10 to 0, v = 2.5 gives
// 0.75. Equal ends give 0 instead of a division by zero.
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// Sign as the engine defines it: 1 for zero and positive values.
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
inline float Abs(float v) {
    return std::fabs(v);
}
// With a NaN the comparison fails and b is returned, so the result depends on the order of the
// arguments.
inline float Min(float a, float b) {
    return a < b ? a : b;
}
inline float Max(float a, float b) {
    return a > b ? a : b;
}
// Wraps into the range for negative values too, where std::fmod would keep the sign: -30 with
// length 360 gives floor(-0.083) = -1, so -30 + 360 = 330. The clamp catches rounding just outside
// the range, so length itself can come out. The length must be above zero.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// The last step lands exactly on the target, so callers may compare with ==: with maxDelta 3,
// going from 0 to 10 gives 3, and from 8 it gives 10. A negative maxDelta moves away from the
// target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + Sign(target - cur) * maxDelta;
}
// The tolerance grows with the larger value: near 1000 it is about 0.001. Near zero it shrinks
// almost to nothing, so 0 and 1e-6 do not match; test against a tolerance of your own there. The
// floor makes 0 and 0 pass the strict comparison.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// Rounds to the nearest integer; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v);
int RoundToInt(float v);
}  // namespace Mathf

// A plain value type that starts at zero. Equality compares the components exactly, without a
// tolerance, and division does not check for zero.
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool operator==(const Vector2& o) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths; compare it with the squared limit, such
    // as 25 for a radius of 5.
    float sqrMagnitude() const { return x * x + y * y; }
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Clamps t once for both components, so the result stays on the segment: t = 2 gives b.
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
};
inline Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Converts without a cast and puts the point on the z = 0 plane. The way back is explicit
    // because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }

    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const Vector3& o) const = default;
    // Index 0 is x and 1 is y; any other index gives z, with no range check.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    explicit operator Vector2() const { return {x, y}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; zero for vectors shorter than 1e-5.
    Vector3 normalized() const {
        float m = magnitude();
        // Below the threshold the division would magnify rounding noise, or give NaN for a zero
        // vector. Callers that need a real direction have to check for the zero result.
        return m > 1e-5f ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }

    // For unit vectors this is the cosine of the angle between them: 1 for the same direction, 0
    // at right angles, -1 for opposite ones.
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Perpendicular to both inputs, and swapping them flips the sign: right (1, 0, 0) with up (0,
    // 1, 0) gives (0, 0, 1), which is forward. Parallel inputs give zero.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Linear interpolation with t clamped to [0, 1].
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta);
    // Works on each component, so the result may be neither input: (1, 5, 0) and (3, 2, 0) give
    // (1, 2, 0). Unlike Mathf::Min, fmin returns the other number when one is NaN.
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    // Angle between two directions in degrees, 0..180.
    static float Angle(Vector3 from, Vector3 to);
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // What remains of v once its share along the normal is taken out: (3, 4, 0) against the ground
    // normal (0, 1, 0) leaves (3, 0, 0).
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
};
inline Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // By the usual convention w is 1 for a point, which translation then moves, and 0 for a
    // direction, which it leaves alone.
    constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    bool operator==(const Vector4& o) const = default;
    // Drops w without dividing by it, so a projected point has to be divided first.
    explicit operator Vector3() const { return {x, y, z}; }
};

// Rotations are unit quaternions, and the default w of 1 makes a new one the identity instead of
// an invalid all-zero value.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Compares components exactly. q and -q are the same rotation yet compare unequal, so use
    // Angle to ask whether two rotations match.
    bool operator==(const Quaternion& o) const = default;

    // Combines two rotations; the right-hand one is applied first, so the order matters. Rounding
    // builds up over many products, and normalized() brings the length back to 1.
    Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    // Rotates a vector.
    Vector3 operator*(Vector3 v) const;

    // For unit quaternions a value near 1 or -1 means the same rotation; a negative sign means the
    // two lie on opposite sides, and flipping one gives the shorter arc.
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion normalized() const;
    static Quaternion Inverse(const Quaternion& q);
    // Rotation of z degrees about Z, then x about X, then y about Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) == *this.
    Vector3 eulerAngles() const;
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible;
    // identity for a zero forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // Angle between two rotations in degrees.
    static float Angle(const Quaternion& a, const Quaternion& b);
};

// Starts as opaque black, since alpha defaults to 1. Components are not limited to 0..1 here.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    bool operator==(const Color& o) const = default;
    // Tints component by component, alpha included: two alphas of 0.5 give 0.25.
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(Color x, Color y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Parses "#rgb", "#rrggbb", "#rrggbbaa" (with or without '#'); false when malformed.
    static bool FromHex(const std::string& text, Color& out);
    std::string ToHex() const;  // "#rrggbbaa"
};

// Stored as the minimum corner and a size. Nothing normalises a negative size, and such a
// rectangle contains no point.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    bool operator==(const Rect& o) const = default;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border of two neighbours is in just one: (0, 0, 10, 10) holds (0, 5) but not (10, 5).
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Strict comparisons, so rectangles that only share an edge do not overlap: one spanning x
    // 0..10 and one spanning 10..20 are apart.
    bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
};

// Column-major 4x4 matrix; m[col][row].
struct Matrix4x4 {
    // A default matrix is the identity, not zero, which is why identity() can return an empty
    // initialiser. Code that sums into a matrix has to start from Zero().
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 Zero();
    // Takes the row first, as in written mathematics, and swaps the indices for storage: at(0, 3)
    // is m[3][0].
    float& at(int row, int col) { return m[col][row]; }
    float at(int row, int col) const { return m[col][row]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    Vector3 MultiplyPoint(Vector3 p) const;     // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
    // Left-handed perspective into clip space with depth -1..1; fov in degrees (vertical).
    static Matrix4x4 Perspective(float fovDeg, float aspect, float nearZ, float farZ);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    // Because the direction has unit length, d is a distance in world units: from (0, 1, 0) along
    // +Z, d = 5 gives (0, 1, 5). Negative values lie behind the origin.
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

// An axis-aligned box around its centre. Extents are half the size, so (1, 2, 3) makes a box of 2
// by 4 by 6; they have to be non-negative for min() to stay below max().
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half size
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Intersects(const Bounds& o) const;
    bool Contains(Vector3 p) const;
    // Distance along the ray to the first hit, or false.
    bool IntersectRay(const Ray& ray, float& distance) const;
};

}  // namespace engine
