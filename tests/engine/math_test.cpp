/*
 * Pins down the conventions of the maths types with worked values: rounding, clamping, the
 * direction and order of rotations, matrices and colour text. Rotations are compared by the angle
 * between them, because a quaternion and its negative turn a vector the same way. Vectors are
 * compared one component at a time within a tolerance.
 */
#include <gtest/gtest.h>

#include "platform/math.h"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// The angle is in degrees, so this allows a twentieth of a degree.
bool SameRotation(const Quaternion& a, const Quaternion& b) {
    return Quaternion::Angle(a, b) < 0.05f;
}
}  // namespace

TEST(Maths, RoundHalfEven) {
    // An exact half goes to the even neighbour, so 1.5 and 2.5 both give 2 while 3.5 gives 4.
    // Other values go to the nearest whole number: 2.49 gives 2.
    struct Case {
        double in, out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {0.6, 1}, {2.49, 2}, {-0.6, -1}, {7, 7}};
    for (auto c : cases)
        EXPECT_EQ(Mathf::RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
}

TEST(Maths, ClampedLerp) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 0.25f), 2.5f);
    // The factor is held within 0 to 1, so 2 gives the end value and -1 the start.
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1.0f), 0.0f);
    ExpectNear(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f), {1, 2, 3});
    ExpectNear(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 1.5f), {2, 4, 6});
    // A zero vector has no direction; dividing by its length would give NaN, so zero comes back
    // instead.
    EXPECT_EQ(Vector3(0, 0, 0).normalized(), Vector3::zero());
}

TEST(Maths, EulerKnownValues) {
    // 90 degrees about Y turns forward (+Z) into right (+X) in a left-handed world.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
    // 90 about X turns forward into down.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
    // 90 about Z turns right into up.
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
    // Z is applied first, then X, then Y.
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // The rightmost factor acts first, which is why the turn about Z is written last.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) *
                        Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(SameRotation(q, manual));
}

TEST(Maths, EulerRoundTrips) {
    const Vector3 cases[] = {{0, 0, 0},     {10, 20, 30}, {350, 10, 5}, {45, 270, 180}, {89, 0, 0},
                             {271, 45, 90}, {0, 359, 0},  {30, 90, 60}, {5, 180, 5},    {60, 300, 330}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // May differ from the angles put in, as several triples describe one rotation; hence the
        // comparison of rotations, not of numbers.
        Vector3 back = q.eulerAngles();
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q)) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), {10, 20, 30}, 0.01f);
    // Angles come back from 0 up to but not including 360, so -90 returns as 270.
    ExpectNear(Quaternion::Euler(0, -90, 0).eulerAngles(), {0, 270, 0}, 0.01f);
}

TEST(Maths, LookRotationAndAngles) {
    ExpectNear(Quaternion::LookRotation({1, 0, 0}) * Vector3::forward(), {1, 0, 0});
    ExpectNear(Quaternion::LookRotation({1, 0, 0}).eulerAngles(), {0, 90, 0}, 0.01f);
    ExpectNear(Quaternion::LookRotation({0, 0, -1}) * Vector3::up(), {0, 1, 0});
    // A zero direction gives nothing to look along and yields no rotation.
    EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 0.01f);
    Quaternion half = Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(half.eulerAngles().y, 45.0f, 0.05f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-3f);
}

TEST(Maths, MatricesInvertAndProject) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    Matrix4x4 id = m * m.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(id.at(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
    // Rotation and scale leave the origin where it is, so only the translation shows.
    ExpectNear(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3});
    Matrix4x4 p = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
    // The point is 10 ahead, between the near plane at 0.3 and the far one at 1000, so its depth
    // must fall inside -1 to 1.
    Vector3 ndc = p.MultiplyPoint({0, 0, 10});
    EXPECT_NEAR(ndc.x, 0, 1e-5f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
}

TEST(Maths, ColoursFromHex) {
    Color c;
    ASSERT_TRUE(Color::FromHex("#0099ff", c));
    EXPECT_NEAR(c.g, 0x99 / 255.0f, 1e-6f);
    EXPECT_EQ(c.a, 1.0f);
    // The "#" may be left out, and a fourth pair of digits gives alpha: 80 in hex is 128 of 255.
    // With six digits alpha is 1.
    ASSERT_TRUE(Color::FromHex("ff000080", c));
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(Color::FromHex("#12", c));
    EXPECT_FALSE(Color::FromHex("#zzzzzz", c));
    EXPECT_EQ(Color(1, 0, 0, 1).ToHex(), "#ff0000ff");
}
