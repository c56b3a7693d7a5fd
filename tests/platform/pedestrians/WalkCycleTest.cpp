#include <gtest/gtest.h>

#include <cmath>

#include "platform/pedestrians/FigurePose.h"
#include "platform/pedestrians/Pedestrian.h"
#include "platform/pedestrians/WalkCycle.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RagdollJoint.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

constexpr double kFrame = 1.0 / 60;

// A man from the city's template walking a straight 40 m path along +X.
struct Walker {
    Runtime runtime;
    GameObject* person = nullptr;
    Pedestrian* pedestrian = nullptr;
    WalkCycle* walk = nullptr;

    explicit Walker(float speed) {
        runtime.CreateObject("Ground")->AddComponent<PlaneCollider>();
        auto prefab = AssetDatabase::Load<Prefab>("PedestrianMan");
        EXPECT_TRUE(prefab);
        if (!prefab) {
            return;
        }
        person = runtime.Instantiate(*prefab, {0, 0, 0}, Quaternion::identity());
        pedestrian = person->GetComponent<Pedestrian>();
        walk = person->GetComponent<WalkCycle>();
        pedestrian->walkSpeed = speed;
        pedestrian->WalkPath({{{0, 0, 0}, {40, 0, 0}}, false}, 0, true);
    }
    bool ok() const { return walk && walk->HasFigure(); }
    void Run(double seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) {
            runtime.Frame(kFrame);
        }
    }
    Transform& Node(const char* path) const { return *person->transform().Find(path); }
    // The bottom of a shin's box: where that foot meets the ground.
    Vector3 Sole(bool left) const {
        return Node(left ? "Model/Hips/UpperLegL/LowerLegL/Mesh"
                         : "Model/Hips/UpperLegR/LowerLegR/Mesh")
            .TransformPoint({0, -0.5f, 0});
    }
    // How far a sole is ahead of the hips, along the way the figure faces.
    float SoleAhead(bool left) const {
        return Vector3::Dot(Sole(left) - Node("Model/Hips").position(),
                            person->transform().forward());
    }
};

// At every pace, the foot on the ground stays where it was put down while the body goes on
// (to the eye: it slides under a tenth of the distance walked), it stays on the ground, and
// the feet take turns as often as the stride for that pace says.
class StrideCases : public testing::TestWithParam<float> {};

TEST_P(StrideCases, PlantedFootStaysPutAndFeetTakeTurns) {
    const float speed = GetParam();
    Walker w(speed);
    ASSERT_TRUE(w.ok());
    w.Run(0.5); // into full stride
    const Vector3 from = w.person->transform().position();
    bool plantedLeft = w.Sole(true).y < w.Sole(false).y;
    Vector3 planted = w.Sole(plantedLeft);
    float slide = 0;
    float lowest = 1e9f, highest = -1e9f;
    int changes = 0;
    float mostSwing = 0;
    for (int i = 0; i < 180; ++i) {
        w.runtime.Frame(kFrame);
        const bool left = w.Sole(true).y < w.Sole(false).y;
        const Vector3 sole = w.Sole(left);
        if (left == plantedLeft) {
            Vector3 d = sole - planted;
            d.y = 0;
            slide += d.Magnitude();
        } else {
            ++changes;
        }
        plantedLeft = left;
        planted = sole;
        lowest = std::min(lowest, sole.y);
        highest = std::max(highest, sole.y);
        mostSwing = std::max(mostSwing, std::abs(w.walk->ThighSwing(true)));
    }
    const float walked = Vector3::Distance(w.person->transform().position(), from);
    ASSERT_GT(walked, speed * 2.5f);
    EXPECT_LT(slide, 0.1f * walked) << "the planted foot slides";
    EXPECT_LT(highest - lowest, 0.03f) << "the planted foot leaves the ground";
    const float steps = 2 * walked / w.walk->StrideLength();
    EXPECT_NEAR(changes, steps, 1.5f);
    EXPECT_GT(mostSwing, 10) << "the legs hardly swing";
}

INSTANTIATE_TEST_SUITE_P(WalkCycle, StrideCases, testing::Values(0.7f, 1.3f, 2.2f, 4.0f));

float AngleFromRest(const Transform& node, const Quaternion& rest) {
    return Quaternion::Angle(node.localRotation(), rest);
}

// The legs swing with the phase while the figure walks, left against right; held still it
// closes its legs and lets its arms hang, and the phase waits until it walks on.
TEST(WalkCycle, LimbsFollowThePhaseAndComeToRestStanding) {
    Walker w(1.3f);
    ASSERT_TRUE(w.ok());
    Transform& thigh = w.Node("Model/Hips/UpperLegL");
    Transform& arm = w.Node("Model/Hips/Torso/UpperArmL");
    const Quaternion thighRest = thigh.localRotation();
    const Quaternion armRest = arm.localRotation();
    w.Run(0.5);
    int against = 0, samples = 0;
    for (int i = 0; i < 60; ++i) {
        w.runtime.Frame(kFrame);
        // The left foot is furthest ahead of the hips as it comes down (phase 0) and furthest
        // behind as it lifts (0.5); the right one half a cycle later.
        const float expected = std::cos(2 * Mathf::PI * w.walk->phase);
        const float left = w.SoleAhead(true);
        if (std::abs(expected) > 0.5f) {
            EXPECT_GT(left * expected, 0) << "phase " << w.walk->phase;
        }
        if (std::abs(left) > 0.05f) {
            ++samples;
            against += left * w.SoleAhead(false) < 0;
        }
    }
    EXPECT_GT(AngleFromRest(thigh, thighRest), 0.5f);
    EXPECT_GT(samples, 30);
    EXPECT_EQ(against, samples) << "the legs swing together";

    w.pedestrian->walkSpeed = 0;
    w.Run(0.6);
    const float stoodAt = w.walk->phase;
    EXPECT_LT(w.walk->groundSpeed, 0.01f);
    EXPECT_LT(AngleFromRest(thigh, thighRest), 0.5f);
    EXPECT_LT(AngleFromRest(arm, armRest), 6.0f) << "the arms hang";
    w.Run(1);
    EXPECT_FLOAT_EQ(w.walk->phase, stoodAt);

    w.pedestrian->walkSpeed = 1.3f;
    w.Run(0.6);
    EXPECT_NE(w.walk->phase, stoodAt);
    EXPECT_GT(AngleFromRest(thigh, thighRest) +
                  AngleFromRest(w.Node("Model/Hips/UpperLegR"), thighRest),
              5.0f);
}

// A fright brings the hands up before the face for a moment, walking or not.
TEST(WalkCycle, StartledFigureGuardsItsFaceForAMoment) {
    Walker w(1.3f);
    ASSERT_TRUE(w.ok());
    w.Run(0.5);
    auto hand = [&](const char* side) {
        return w
            .Node((std::string("Model/Hips/Torso/UpperArm") + side + "/LowerArm" + side + "/Mesh")
                      .c_str())
            .TransformPoint({0, -0.5f, 0});
    };
    const Transform& shoulder = w.Node("Model/Hips/Torso/UpperArmL");
    auto ahead = [&](const Vector3& p) {
        return Vector3::Dot(p - w.Node("Model/Hips/Torso").position(),
                            w.person->transform().forward());
    };
    EXPECT_LT(hand("L").y, shoulder.position().y);
    w.walk->Startle(1);
    w.Run(0.3);
    for (const char* side : {"L", "R"}) {
        SCOPED_TRACE(side);
        EXPECT_GT(hand(side).y, shoulder.position().y);
        EXPECT_GT(ahead(hand(side)), 0.15f);
    }
    w.Run(1.5);
    EXPECT_LT(hand("L").y, w.Node("Model/Hips").position().y);
}

// A figure caught mid-stride, or in its fright, becomes a ragdoll in that pose, facing its
// way, and the joints take it as it is: nothing jumps at the first steps.
class PoseCases : public testing::TestWithParam<bool> {};

TEST_P(PoseCases, RagdollStartsFromThePoseItWasIn) {
    const bool startled = GetParam();
    Walker w(1.3f);
    ASSERT_TRUE(w.ok());
    w.pedestrian->WalkPath({{{0, 0, 0}, {0, 0, -40}}, false}, 0, true); // facing -Z
    w.Run(0.5);
    if (startled) {
        w.walk->Startle(1);
        w.Run(0.3);
    }
    for (int i = 0; i < 60 && std::abs(w.walk->ThighSwing(true)) < 15; ++i) {
        w.runtime.Frame(kFrame);
    }
    ASSERT_GT(std::abs(w.walk->ThighSwing(true)), 15) << "caught mid-stride";
    auto prefab = AssetDatabase::Load<Prefab>("PedestrianManRagdoll");
    ASSERT_TRUE(prefab);
    GameObject* ragdoll =
        w.runtime.Instantiate(*prefab, w.person->transform().position(), Quaternion::identity());
    const int parts = int(ragdoll->transform().childCount());
    EXPECT_EQ(CopyFigurePose(w.person->transform(), ragdoll->transform()), parts);
    std::vector<Vector3> posed;
    for (Transform* part : ragdoll->transform().children()) {
        const Transform* node = nullptr;
        for (const char* path : {"Model/Hips", "Model/Hips/UpperLegL/LowerLegL",
                                 "Model/Hips/Torso/UpperArmR", "Model/Hips/Torso/Head"}) {
            if (std::string(path).ends_with(part->gameObject()->name())) {
                node = &w.Node(path);
            }
        }
        if (node) {
            EXPECT_LT(Quaternion::Angle(part->rotation(), node->rotation()), 0.1f)
                << part->gameObject()->name();
            EXPECT_LT(Vector3::Distance(part->position(), node->position()), 1e-3f);
        }
        posed.push_back(part->position());
    }
    Destroy(w.person);
    for (int i = 0; i < 3; ++i) {
        w.runtime.Frame(kFrame);
    }
    for (RagdollJoint* joint : ragdoll->GetComponentsInChildren<RagdollJoint>()) {
        EXPECT_TRUE(joint->IsJoined()) << joint->gameObject()->name();
    }
    for (size_t i = 0; i < posed.size(); ++i) {
        Transform* part = ragdoll->transform().GetChild(i);
        EXPECT_LT(Vector3::Distance(part->position(), posed[i]), 0.03f)
            << part->gameObject()->name() << " jumped";
    }
}

INSTANTIATE_TEST_SUITE_P(WalkCycle, PoseCases, testing::Values(false, true));

} // namespace
} // namespace cd::test
