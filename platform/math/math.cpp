/*
 * Rounds numbers and computes vector, quaternion, colour, matrix and box results, with no state
 * shared between calls. Rotations change form along the way: Euler angles, axes and directions
 * become quaternions, which turn vectors directly or are expanded into a matrix by Rotate and TRS.
 * Matrices act on column vectors with the translation in column 3, so in a product the right-hand
 * factor acts first. Positive Z is forward. Degenerate input such as a near-zero axis or a
 * singular matrix yields a fixed fallback, identity or zero, and nothing reports it.
 */
#include "platform/math.h"

#include <cstdio>
#include <utility>

namespace engine {

double Mathf::RoundHalfEven(double v) {
    double r = std::round(v);  // halves away from zero
    // An exact half is rounded again at half scale, where it is no longer a tie, and doubling
    // makes the result even: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return r;
}

int Mathf::RoundToInt(float v) {
    return static_cast<int>(RoundHalfEven(v));
}

Vector3 Vector3::MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float dist = d.magnitude();
    // Returning the target itself prevents overshoot and lands on it exactly. The zero test still
    // matters when maxDelta is negative, because the division below would then be 0 / 0.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return cur + d / dist * maxDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN.
    float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

// Dividing by the squared length of n means n need not be a unit vector: v = (3, 4, 0) on n = (2,
// 0, 0) gives 6 / 4 * n = (3, 0, 0).
Vector3 Vector3::Project(Vector3 v, Vector3 n) {
    float sq = Dot(n, n);
    if (sq < Mathf::Epsilon) return zero();
    return n * (Dot(v, n) / sq);
}

// Holds for unit quaternions; another length would distort the result. A quarter turn about Y
// takes (0, 0, 1) to (1, 0, 0): t is (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross
// product adds (0, 0, -1).
Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    if (m < Mathf::Epsilon) return identity();
    return {x / m, y / m, z / m, w / m};
}

// The conjugate divided by the squared length, so it also inverts a quaternion that is not
// normalized. For a unit one the division changes nothing.
Quaternion Quaternion::Inverse(const Quaternion& q) {
    float n = Dot(q, q);
    if (n < Mathf::Epsilon) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Angles are in degrees. The product turns a vector about Z first, then X, then Y; eulerAngles()
// unpicks exactly this order, so the two must change together.
Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    float hx = ex * Mathf::Deg2Rad * 0.5f, hy = ey * Mathf::Deg2Rad * 0.5f, hz = ez * Mathf::Deg2Rad * 0.5f;
    Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which this brings back to 0 to keep
    // the range half open.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

// Returns degrees from 0 up to but not including 360, so a pitch of -30 comes back as 330. In this
// order m12 is minus the sine of the X angle, and the other two angles come from element pairs
// that share its cosine as a factor.
Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    // Rotation matrix elements used by the Y * X * Z decomposition.
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near 90 degrees of pitch that shared cosine vanishes and Y and Z turn about the same axis,
    // so just their combination can be recovered. It all goes to Y, and Z is set to 0.
    if (std::fabs(sx) > 0.999999f) {
        ex = sx > 0 ? 90.0f : -90.0f;
        ey = std::atan2(-m20, m00) * Mathf::Rad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sx) * Mathf::Rad2Deg;
        ey = std::atan2(m02, m22) * Mathf::Rad2Deg;
        ez = std::atan2(m10, m11) * Mathf::Rad2Deg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

namespace {
// Needs perpendicular unit axes. Each branch solves first for a component known to be large and
// divides by four times it, which keeps s away from zero. For a half turn about Y the trace is -1
// and m11 is the largest, so s = 4 and y = 1; the first formula would have divided by zero.
Quaternion FromBasis(Vector3 xa, Vector3 ya, Vector3 za) {
    // Columns are the rotated axes.
    float m00 = xa.x, m01 = ya.x, m02 = za.x;
    float m10 = xa.y, m11 = ya.y, m12 = za.y;
    float m20 = xa.z, m21 = ya.z, m22 = za.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
}  // namespace

// Treats up as a hint: forward is kept exactly, and the real up axis is rebuilt from forward and
// right. A zero up vector also takes the fallback below.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // forward parallel to up: pick any perpendicular right axis
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f);
    }
    r.Normalize();
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

// The cross product has length sin(angle) and w is 1 + cos(angle), which after normalizing are the
// sine and cosine of half the angle. At 90 degrees both are 1 and become 0.707, without calling a
// trigonometric function.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    // For opposite directions the cross product vanishes and gives no axis, so a perpendicular one
    // is built from X, or from Y when a lies along X.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b0, float t) {
    t = Mathf::Clamp01(t);
    Quaternion b = b0;
    // q and -q are the same rotation, so flipping the sign makes the blend take the shorter way
    // round.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    // A straight blend between two unit quaternions passes inside the unit sphere, so the length
    // has to be restored.
    return r.normalized();
}

// Weights the ends by sines so that the turn runs at constant speed, which Lerp does not. Halfway
// along, both weights are equal.
Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b0, float t) {
    t = Mathf::Clamp01(t);
    Quaternion b = b0;
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close together, sin(theta) nears zero and the weights lose precision, while a straight blend
    // is almost identical. b is already flipped here, so Lerp does not flip it again.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    // Close to 1, acos magnifies rounding noise, so differences below roughly 0.16 degrees are
    // reported as 0.
    return d > 1.0f - 0.000001f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

// Accepts 3, 6 or 8 digits with an optional leading #; alpha is 1 unless 8 are given. On failure
// out is left untouched.
bool Color::FromHex(const std::string& text, Color& out) {
    std::string s = (!text.empty() && text[0] == '#') ? text.substr(1) : text;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (char c : s)
        if (hex(c) < 0) return false;
    auto byte = [&](size_t i) { return (hex(s[i]) * 16 + hex(s[i + 1])) / 255.0f; };
    // Multiplying by 17 repeats the digit, so 8 becomes 0x88, or 136, and f becomes 255.
    if (s.size() == 3) {
        out = {hex(s[0]) * 17 / 255.0f, hex(s[1]) * 17 / 255.0f, hex(s[2]) * 17 / 255.0f, 1.0f};
        return true;
    }
    if (s.size() == 6 || s.size() == 8) {
        out = {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
        return true;
    }
    return false;
}

std::string Color::ToHex() const {
    // Clamping first keeps the value within two hex digits, and rounding lets a byte read by
    // FromHex come back unchanged.
    auto to8 = [](float v) { return static_cast<unsigned>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", to8(r), to8(g), to8(b), to8(a));
    return buf;
}

}  // namespace engine

namespace engine {

Matrix4x4 Matrix4x4::Zero() {
    Matrix4x4 r;
    for (auto& c : r.m)
        for (float& v : c)
            v = 0;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r = Zero();
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

// Divides by w to undo a projection. When w is 0 there is no finite point, and x, y and z are
// returned undivided.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = (*this) * Vector4(p, 1.0f);
    float w = r.w != 0.0f ? 1.0f / r.w : 1.0f;
    return {r.x * w, r.y * w, r.z * w};
}

// Skips the bottom row and the divide, so it matches MultiplyPoint just for matrices whose bottom
// row is 0, 0, 0, 1.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.at(i, j) = at(j, i);
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Gauss-Jordan on a copy; returns zero for a singular matrix.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(r, c);
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int piv = col;
        // The largest remaining entry becomes the pivot, which limits rounding error and copes
        // with a zero on the diagonal of an invertible matrix.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
        if (std::fabs(a[piv][col]) < 1e-12) return Zero();
        if (piv != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[piv][c], a[col][c]);
        // Kept in a copy, since the loop overwrites a[col][col] with 1 partway and later cells
        // would be divided by that. f below is copied for the same reason.
        double d = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                double f = a[r][col];
                if (f != 0.0)
                    for (int c = 0; c < 8; ++c)
                        a[r][c] -= f * a[col][c];
            }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.at(r, c) = static_cast<float>(a[r][c + 4]);
    return out;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    // Relies on a default matrix being identity, as Rotate, Scale and Ortho do too.
    Matrix4x4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

// Expects a unit quaternion and does not normalize it.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    Matrix4x4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.at(0, 0) = 1 - 2 * (yy + zz);
    r.at(0, 1) = 2 * (xy - wz);
    r.at(0, 2) = 2 * (xz + wy);
    r.at(1, 0) = 2 * (xy + wz);
    r.at(1, 1) = 1 - 2 * (xx + zz);
    r.at(1, 2) = 2 * (yz - wx);
    r.at(2, 0) = 2 * (xz - wy);
    r.at(2, 1) = 2 * (yz + wx);
    r.at(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

// Equals Translate * Rotate * Scale without the full products: scaling on the right multiplies the
// columns. With scale 2, a quarter turn about Y and translation (5, 0, 0), the point (1, 0, 0)
// goes to (5, 0, -2).
Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
    Matrix4x4 r = Rotate(q);
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

// fovDeg is the vertical angle, as aspect divides only the x scale. After the divide by w, depth
// runs from -1 at n to 1 at f: with n = 1 and f = 3 the depth row is 2z - 3, giving -1 / 1 and 3 /
// 3. n and f must differ.
Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float n, float f) {
    // Camera looks along +Z (left-handed); clip w = z.
    float cot = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r = Zero();
    r.at(0, 0) = cot / aspect;
    r.at(1, 1) = cot;
    r.at(2, 2) = (f + n) / (f - n);
    r.at(2, 3) = -2.0f * f * n / (f - n);
    r.at(3, 2) = 1.0f;
    return r;
}

// Maps each range onto -1 to 1: for l = 0 and rgt = 800, x is scaled by 1/400 and shifted by -1.
// The ends of a range must differ.
Matrix4x4 Matrix4x4::Ortho(float l, float rgt, float b, float t, float n, float f) {
    Matrix4x4 r;
    r.at(0, 0) = 2.0f / (rgt - l);
    r.at(1, 1) = 2.0f / (t - b);
    r.at(2, 2) = 2.0f / (f - n);
    r.at(0, 3) = -(rgt + l) / (rgt - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

// Boxes overlap when their ranges overlap on all three axes; touching faces count.
bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 a0 = min(), a1 = max();
    return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y && p.z >= a0.z && p.z <= a1.z;
}

// Narrows the span of the ray that lies between both faces on each axis, and misses once the span
// is empty. For a box from -1 to 1 and a ray from (0, 0, -5) along +Z, the span is 4 to 6 and
// distance is 4. The distance counts in lengths of direction, and is written only on a hit.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    float tmin = -INFINITY, tmax = INFINITY;
    Vector3 lo = min(), hi = max();
    for (int i = 0; i < 3; ++i) {
        float o = ray.origin[i], d = ray.direction[i];
        // A ray parallel to these faces has no crossing to divide for; it either stays between
        // them or misses.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[i] || o > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o) / d, t2 = (hi[i] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::fmax(tmin, t1);
        tmax = std::fmin(tmax, t2);
        if (tmin > tmax) return false;
    }
    // A span that ends before 0 lies behind the origin. One that starts before 0 means the origin
    // is inside, reported as distance 0.
    if (tmax < 0) return false;
    distance = tmin >= 0 ? tmin : 0.0f;
    return true;
}

}  // namespace engine
