/*
 * Runs ragdoll physics frame by frame, first on two blocks linked by one joint, then on the
 * PedestrianManRagdoll prefab. A test makes its own Runtime, builds its objects through Block or
 * Figure, and then moves time on with RunFor or single frames. Nothing about a joint or a figure
 * can be judged before some frames have run, because joining, falling and removal all happen while
 * the runtime advances. Ragdoll::LiveCount is asked of the class rather than of a runtime, so it
 * is state that the tests share.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RagdollJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

constexpr double kFrame = 1.0 / 60;

// Rounds the time to whole frames: 0.04 s is int(2.4 + 0.5) = 2 frames, 0.9 s is 54 and 0.2 s is
// 12.
void RunFor(Runtime& runtime, double seconds) {
    for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) {
        runtime.Frame(kFrame);
    }
}

// The block is 1 m tall, so its ends lie 0.5 m from its centre. Blocks placed at y = 5 and y = 4
// therefore meet at y = 4.5, which is where the joint's anchor goes. A fixed block is kinematic,
// so it stays put while the other hangs from it.
GameObject* Block(Runtime& runtime, const char* name, const Vector3& position, bool fixed) {
    GameObject* object = runtime.CreateObject(name);
    object->transform().set_position(position);
    object->AddComponent<BoxCollider>()->size = {0.2f, 1, 0.2f};
    auto* body = object->AddComponent<Rigidbody>();
    body->isKinematic = fixed;
    body->mass = 2;
    return object;
}

// The angle in degrees between the hanging block's long axis and straight down.
float SwingFromDown(const GameObject* block) {
    Vector3 axis = block->transform().up();
    // An unswung block has up = (0, 1, 0), giving acos(1) = 0; a 30-degree tilt has y = 0.866.
    // Without the clamp, rounding just above 1 would make acos return NaN.
    return std::acos(std::clamp(axis.y, -1.0f, 1.0f)) * 180 / 3.14159265f;
}

// A block hung from a fixed one by its top end (the joint 0.5 m above its centre), kicked
// sideways: the joint keeps it at the anchor and, after a little overshoot, within the joint's
// 30-degree limit.
struct JointCase {
    const char* name;
    bool hinge;
    Vector3 kick; // m/s on the hanging block's centre
    // The highest swing allowed, in degrees: 38 leaves 8 for overshoot past the 30-degree limit.
    float mostSwing;
};

class JointCases : public testing::TestWithParam<JointCase> {};

TEST_P(JointCases, HangingBlockStaysJoinedAndWithinItsLimit) {
    const JointCase& c = GetParam();
    Runtime runtime;
    GameObject* top = Block(runtime, "Top", {0, 5, 0}, true);
    GameObject* hanging = Block(runtime, "Hanging", {0, 4, 0}, false);
    auto* joint = hanging->AddComponent<RagdollJoint>();
    joint->connectedBody = top->GetComponent<Rigidbody>();
    joint->anchor = {0, 0.5f, 0};
    joint->hinge = c.hinge;
    // A hinge turns about X, so a kick along Z swings it. The other joint's axis points down the
    // length of the hanging block.
    joint->axis = c.hinge ? Vector3{1, 0, 0} : Vector3{0, -1, 0};
    joint->swingLimit = 30;
    joint->lowLimit = -30;
    joint->highLimit = 30;
    RunFor(runtime, 0.04); // the joint is made at the first physics step
    ASSERT_TRUE(joint->IsJoined());
    // The kick waits until the joint exists, so the whole swing happens under its limits.
    hanging->GetComponent<Rigidbody>()->set_velocity(c.kick);
    float most = 0;
    for (int i = 0; i < 120; ++i) {
        runtime.Frame(kFrame);
        most = std::max(most, SwingFromDown(hanging));
        // The top block never moves, so the distance of this point from (0, 4.5, 0) is how far the
        // joint has been pulled apart.
        Vector3 topEnd = hanging->transform().TransformPoint({0, 0.5f, 0});
        ASSERT_LT(Vector3::Distance(topEnd, {0, 4.5f, 0}), 0.08f) << "frame " << i;
    }
    EXPECT_LT(most, c.mostSwing);
    // Without a lower bound, a block that never moved would pass.
    EXPECT_GT(most, 5.0f) << "the kick should swing it";
}

INSTANTIATE_TEST_SUITE_P(Ragdoll, JointCases,
                         testing::Values(JointCase{"ConeKickedSideways", false, {4, 0, 0}, 38},
                                         JointCase{"ConeKickedForwards", false, {0, 0, 4}, 38},
                                         // Kicked across its axis it turns; kicked along it, the
                                         // hinge holds it straight.
                                         JointCase{"HingeKickedAcross", true, {0, 0, 4}, 38}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ragdoll, BodyGoingFirstTakesItsJointWithIt) {
    Runtime runtime;
    GameObject* top = Block(runtime, "Top", {0, 5, 0}, true);
    GameObject* hanging = Block(runtime, "Hanging", {0, 4, 0}, false);
    auto* joint = hanging->AddComponent<RagdollJoint>();
    joint->connectedBody = top->GetComponent<Rigidbody>();
    joint->anchor = {0, 0.5f, 0};
    RunFor(runtime, 0.04); // the joint is made at the first physics step
    ASSERT_TRUE(joint->IsJoined());
    // Only the connected body goes; the joint component sits on the hanging block and can still be
    // asked. In half a second of free fall under ordinary gravity the block drops about 1.2 m,
    // from 4 to well under 3.5.
    Destroy(top);
    RunFor(runtime, 0.5);
    EXPECT_FALSE(joint->IsJoined());
    EXPECT_LT(hanging->transform().position().y, 3.5f) << "it falls free";
}

GameObject* Figure(Runtime& runtime, const Vector3& at) {
    auto prefab = AssetDatabase::Load<Prefab>("PedestrianManRagdoll");
    // A function that returns a value cannot use ASSERT, so a missing prefab is recorded here and
    // handed on as null.
    EXPECT_TRUE(prefab);
    return prefab ? runtime.Instantiate(*prefab, at, Quaternion::identity()) : nullptr;
}

TEST(Ragdoll, FigureFallsAndComesToRestOnTheGround) {
    Runtime runtime;
    runtime.CreateObject("Ground")->AddComponent<PlaneCollider>();
    GameObject* figure = Figure(runtime, {0, 0, 0});
    ASSERT_TRUE(figure);
    auto* ragdoll = figure->GetComponent<Ragdoll>();
    ASSERT_TRUE(ragdoll && ragdoll->IsArticulated());
    ragdoll->Push({8, 2.5f, 0});
    RunFor(runtime, 5);
    EXPECT_TRUE(ragdoll->IsSettled());
    // With the ground at y = 0, a body part above 0.6 m would mean that the figure is still partly
    // upright.
    for (Rigidbody* body : figure->GetComponentsInChildren<Rigidbody>()) {
        EXPECT_LT(body->transform().position().y, 0.6f) << body->gameObject()->name();
    }
    // Still in one piece: the head near the hips.
    Vector3 hips = figure->transform().Find("Hips")->position();
    Vector3 head = figure->transform().Find("Head")->position();
    EXPECT_LT(Vector3::Distance(hips, head), 0.8f);
}

TEST(Ragdoll, AtMostTwelveLieAboutTheOldestGoingFirst) {
    Runtime runtime;
    std::vector<Ref<GameObject>> figures;
    // Thirteen figures, one over the limit, stand 3 m apart so that they do not pile up on each
    // other. The Ref to the removed one turns false, which shows which figure went.
    for (int i = 0; i < 13; ++i) {
        figures.emplace_back(Figure(runtime, {float(i) * 3, 0, 0}));
    }
    runtime.Frame(kFrame);
    EXPECT_EQ(Ragdoll::LiveCount(), 12);
    EXPECT_FALSE(figures[0]);
    for (int i = 1; i < 13; ++i) {
        EXPECT_TRUE(figures[size_t(i)]) << i;
    }
}

TEST(Ragdoll, FigureGoesAfterItsLifeTime) {
    Runtime runtime;
    GameObject* figure = Figure(runtime, {0, 0, 0});
    figure->GetComponent<Ragdoll>()->lifeTime = 1;
    RunFor(runtime, 0.9);
    // The first stretch ends after 54 frames, short of the one-second life; 12 more bring it to 66
    // frames, or 1.1 s. A count of exactly 1 also needs the figures of earlier tests to have gone
    // with their runtimes.
    EXPECT_EQ(Ragdoll::LiveCount(), 1);
    RunFor(runtime, 0.2);
    EXPECT_EQ(Ragdoll::LiveCount(), 0);
}

} // namespace
} // namespace cd::test
