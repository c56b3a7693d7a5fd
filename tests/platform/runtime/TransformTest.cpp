#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// World poses are remembered between questions; every way a pose or the hierarchy above it can
// change must show in the next answer, however deep the object sits.
class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = runtime.CreateObject("Root");
        middle = runtime.CreateObject("Middle", &root->transform());
        leaf = runtime.CreateObject("Leaf", &middle->transform());
        root->transform().set_localPosition({10, 0, 0});
        middle->transform().set_localPosition({0, 0, 5});
        leaf->transform().set_localPosition({1, 0, 0});
        Ask(); // the poses are now remembered
    }
    void Ask() {
        for (GameObject* object : {root, middle, leaf}) {
            (void)object->transform().position();
            (void)object->transform().rotation();
            (void)object->transform().lossyScale();
        }
    }
    Transform& Leaf() { return leaf->transform(); }

    Runtime runtime;
    GameObject* root = nullptr;
    GameObject* middle = nullptr;
    GameObject* leaf = nullptr;
};

TEST_F(TransformTest, ChangesAboveReachTheRememberedPoseBelow) {
    ExpectNear(Leaf().position(), {11, 0, 5});
    root->transform().set_localRotation(Quaternion::Euler(0, 90, 0));
    ExpectNear(Leaf().position(), {15, 0, -1});
    ExpectNear(Leaf().forward(), {1, 0, 0});
    Ask();
    root->transform().set_localScale({2, 2, 2});
    ExpectNear(Leaf().position(), {20, 0, -2});
    ExpectNear(Leaf().lossyScale(), {2, 2, 2});
    Ask();
    middle->transform().Translate({0, 3, 0}, Space::World);
    ExpectNear(Leaf().position(), {20, 3, -2});
    Ask();
    root->transform().set_position({0, 0, 0});
    ExpectNear(Leaf().position(), {10, 3, -2});
}

// A child turned under a parent stretched along one axis is stretched along that axis of the
// world, not of its own.
TEST_F(TransformTest, PointsUnderAStretchedParentAreStretchedInItsAxes) {
    root->transform().set_localPosition(Vector3::zero());
    root->transform().set_localScale({2, 1, 1});
    middle->transform().set_localPosition(Vector3::zero());
    middle->transform().set_localRotation(Quaternion::Euler(0, 45, 0));
    const float half = std::sqrt(0.5f);
    ExpectNear(Leaf().position(), {2 * half, 0, -half});
    ExpectNear(middle->transform().TransformPoint({0, 0, 1}), {2 * half, 0, half});
}

// Physics follows moved objects by this stamp: it must change with every move above, also
// when the object was asked for nothing in between, and stay while nothing moves.
TEST_F(TransformTest, WorldStampChangesWithEveryMoveAboveAndOnlyThen) {
    const uint64_t first = Leaf().worldStamp();
    EXPECT_EQ(Leaf().worldStamp(), first);
    (void)root->transform().position();
    EXPECT_EQ(Leaf().worldStamp(), first);

    root->transform().set_localPosition({1, 2, 3});
    const uint64_t second = Leaf().worldStamp();
    EXPECT_NE(second, first);
    middle->transform().set_localPosition({0, 0, 6});
    root->transform().set_localPosition({1, 2, 4}); // the leaf is still marked from the first
    const uint64_t third = Leaf().worldStamp();
    EXPECT_NE(third, second);
    root->transform().set_localPosition({1, 2, 5});
    EXPECT_NE(Leaf().worldStamp(), third);

    GameObject* other = runtime.CreateObject("Other");
    const uint64_t before = Leaf().worldStamp();
    Leaf().SetParent(&other->transform(), false);
    EXPECT_NE(Leaf().worldStamp(), before);
}

TEST_F(TransformTest, ReparentingMovesOrKeepsThePoseAsAsked) {
    GameObject* other = runtime.CreateObject("Other");
    other->transform().set_localPosition({0, 100, 0});
    (void)other->transform().position();

    Leaf().SetParent(&other->transform(), true);
    ExpectNear(Leaf().position(), {11, 0, 5});
    other->transform().set_localPosition({0, 50, 0});
    ExpectNear(Leaf().position(), {11, -50, 5});

    Leaf().SetParent(&middle->transform(), false);
    ExpectNear(Leaf().position(), Vector3(10, 0, 5) + Leaf().localPosition());
    Leaf().SetParent(nullptr, false);
    ExpectNear(Leaf().position(), Leaf().localPosition());
}

TEST_F(TransformTest, CopiesAndTheirChildrenStartWhereTheyArePut) {
    GameObject* copy =
        runtime.Instantiate(middle, {0, 7, 0}, Quaternion::identity(), &root->transform());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform().childCount(), 1u);
    ExpectNear(copy->transform().position(), {0, 7, 0});
    ExpectNear(copy->transform().GetChild(0)->position(), {1, 7, 0});
    root->transform().set_localPosition({0, 0, 0});
    ExpectNear(copy->transform().GetChild(0)->position(), {-9, 7, 0});
    ExpectNear(Leaf().position(), {1, 0, 5});
}

} // namespace
} // namespace cd::test
