#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Math.h"

namespace cd::test {
namespace {

// A look rotation turns +Z onto the direction and keeps its up as near the asked up as it can;
// looks along the ground take a shorter road than the rest, and must land on the same turn.
TEST(MathTest, LookRotationTurnsForwardOntoTheDirection) {
    const Vector3 directions[] = {
        {0, 0, 1},   {0, 0, -1},     {1, 0, 0},       {-1, 0, 0},         {3, 0, 4},
        {-2, 0, -5}, {1e-3f, 0, -1}, {-1e-4f, 0, -1}, {0.3f, 0.9f, 0.1f}, {0, -1, 0.001f},
    };
    for (const Vector3& direction : directions) {
        SCOPED_TRACE(testing::Message()
                     << direction.x << ", " << direction.y << ", " << direction.z);
        const Quaternion q = Quaternion::LookRotation(direction);
        const Vector3 wanted = direction.Normalized();
        const Vector3 forward = q * Vector3::forward();
        EXPECT_NEAR(forward.x, wanted.x, 1e-4f);
        EXPECT_NEAR(forward.y, wanted.y, 1e-4f);
        EXPECT_NEAR(forward.z, wanted.z, 1e-4f);
        EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1.0f, 1e-5f);
        if (direction.y == 0) {
            // Along the ground: a turn about the vertical alone, up stays up.
            const Vector3 up = q * Vector3::up();
            EXPECT_NEAR(up.y, 1.0f, 1e-5f);
            const float yaw = std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
            // (Angle itself reads a few hundredths of a degree for equal turns, in floats.)
            EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(0, yaw, 0)), 0.2f);
        }
    }
}

} // namespace
} // namespace cd::test
