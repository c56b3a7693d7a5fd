/*
 * Runs a particle emitter inside a Runtime at a fixed step of 1/60 s and checks when it bursts,
 * where its particles are and when they vanish. The fixture configures the emitter while its
 * object is hidden and then shows it, so the first showing already sees the test's settings. From
 * there a test plays time, hides, moves or destroys the object, or hands the system a collision
 * directly. Results are read from the burst counter, the live particle list and the static list of
 * shown systems.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/Collision.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

constexpr double kFrame = 1.0 / 60;

// Adding 0.5 before the cast rounds to the nearest whole frame, so a quotient that lands just
// under an integer doesn't lose one: 0.1 s gives 6 frames and 0.95 s gives 57.
void Play(Runtime& runtime, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
        runtime.Frame(kFrame);
    }
}

class ParticleSystemTest : public ::testing::Test {
protected:
    // Each call points `object` at a new emitter and leaves the previous one in the runtime, so a
    // test that calls this in a loop has to destroy the old one itself.
    ParticleSystem* MakeSystem(const std::function<void(ParticleSystem&)>& configure = {}) {
        object = runtime.CreateObject("Emitter");
        // Hidden before the component is added: showing the object triggers the enable burst, and
        // the settings have to be in place by then.
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->burstCount = 10;
        // With no spread and no burst height, particles start right at the burst point, which lets
        // tests compare against exact positions.
        system->spread = 0;
        system->burstHeight = 0;
        system->lifetime = 0.5f;
        if (configure) {
            configure(*system);
        }
        object->SetActive(true);
        return system;
    }

    Runtime runtime;
    // Not owned: the runtime creates and destroys it, so the pointer is stale once a test has
    // destroyed the object.
    GameObject* object = nullptr;
};

struct TriggerCase {
    const char* name;
    bool burstOnEnable;
    bool burstOnce;
    // Bursts after 0.1 s, after 1.05 s, and after the object is shown again and played 0.1 s.
    int early, later, reshown;
};

class ParticleTriggers : public ParticleSystemTest,
                         public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(ParticleTriggers, BurstsWhenShownAndOnTheInterval) {
    const TriggerCase& c = GetParam();
    ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
        s.burstInterval = 0.5f;
        s.burstOnEnable = c.burstOnEnable;
        s.burstOnce = c.burstOnce;
    });
    Play(runtime, 0.1);
    EXPECT_EQ(system->bursts, c.early);
    Play(runtime, 0.95);
    EXPECT_EQ(system->bursts, c.later);
    object->SetActive(false);
    // No frame runs between hiding and this check, so hiding itself has to clear the particles.
    EXPECT_TRUE(system->particles().empty()) << "hidden, its sparks are gone";
    object->SetActive(true);
    Play(runtime, 0.1);
    // The counter starts over with each showing: the repeating case is back at 1, not 4.
    EXPECT_EQ(system->bursts, c.reshown);
}

// The generator turns the case name into part of the test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleTriggers,
                         ::testing::Values(TriggerCase{"Repeating", true, false, 1, 3, 1},
                                           TriggerCase{"RepeatingAfterAWait", false, false, 0, 2,
                                                       0},
                                           TriggerCase{"OnceEachShowing", true, true, 1, 1, 1},
                                           TriggerCase{"OnlyOnHits", false, true, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Collisions are passed in by hand and no frame is played, so particles are still exactly where
// they were born when their positions are read.
TEST_F(ParticleSystemTest, AHardEnoughHitBurstsAtTheContactPoint) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.burstOnEnable = false;
        s.burstOnce = true;
        s.burstOnHit = true;
        s.hitSpeed = 7;
        s.startSpeed = 0;
        s.speedJitter = 0;
        s.gravity = 0;
    });
    object->transform().set_position({10, 0, 0});
    Collision hit;
    // The contact lies away from the object at (10, 0, 0), so a burst from the wrong origin would
    // show up as a distance of more than 1.
    hit.contacts.push_back({{11, 0.5f, 0}, {-1, 0, 0}});
    for (float speed : {3.0f, 7.0f}) {
        hit.relativeVelocity = {speed, 0, 0};
        system->OnCollisionEnter(hit);
    }
    EXPECT_EQ(system->bursts, 0) << "at or under hitSpeed nothing happens";
    // Pointing along negative z shows that the length of the velocity counts, not its sign or
    // axis: 7.5 is above the threshold of 7.
    hit.relativeVelocity = {0, 0, -7.5f};
    system->OnCollisionEnter(hit);
    ASSERT_EQ(system->bursts, 1);
    ASSERT_EQ(system->particles().size(), 10u);
    for (const auto& p : system->particles()) {
        EXPECT_NEAR(Vector3::Distance(system->WorldPosition(p), {11, 0.5f, 0}), 0, 1e-4);
    }
    // A hit without contact points starts from the object.
    hit.contacts.clear();
    system->OnCollisionEnter(hit);
    // The last particle belongs to the newest burst; those of the earlier hit are still alive
    // ahead of it.
    EXPECT_NEAR(Vector3::Distance(system->WorldPosition(system->particles().back()), {10, 0, 0}), 0,
                1e-4);
    system->burstOnHit = false;
    system->OnCollisionEnter(hit);
    EXPECT_EQ(system->bursts, 2);
}

// A flame at a car's exhaust goes where the car goes; fireworks stay where they burst.
TEST_F(ParticleSystemTest, FollowingParticlesMoveAndTurnWithTheirEmitter) {
    for (bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "following" : "in the world");
        ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
            s.followEmitter = follow;
            s.burstOnce = true;
            s.startSpeed = 0;
            s.speedJitter = 0;
            s.gravity = 0;
            s.startVelocity = {0, 0, -2}; // backwards, out of the pipe
            s.lifetime = 5;
        });
        // Moved after showing but before the first frame, and both cases still expect the burst to
        // start from here.
        object->transform().set_position({0, 1, 0});
        Play(runtime, 0.5);
        ASSERT_FALSE(system->particles().empty());
        const Vector3 before = system->WorldPosition(system->particles().front());
        // At 2 m/s for 0.5 s a particle gets 1 m behind the emitter. The tolerance of 0.05 covers
        // one frame of travel, about 0.033 m.
        EXPECT_NEAR(Vector3::Distance(before, {0, 1, -1}), 0, 0.05);
        // The emitter drives 20 m on and turns to face +X.
        object->transform().SetPositionAndRotation({20, 1, 0}, Quaternion::Euler(0, 90, 0));
        Play(runtime, 0.5);
        const Vector3 after = system->WorldPosition(system->particles().front());
        // After one second the particle is 2 m out. When following, the quarter turn maps local -Z
        // to world -X, so it sits at x = 18; otherwise it keeps its old heading and reaches z =
        // -2.
        const Vector3 expected = follow ? Vector3{20 - 2, 1, 0} : Vector3{0, 1, -2};
        EXPECT_NEAR(Vector3::Distance(after, expected), 0, 0.05);
        runtime.Destroy(object);
        runtime.Frame(kFrame);
    }
}

// The emitter is upside down and tilted. Gravity applied in its local space would carry particles
// about 4.3 m up and 2.5 m sideways, so both the x and the y check would fail.
TEST_F(ParticleSystemTest, GravityPullsDownInTheWorldWhateverTheEmitterFaces) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.followEmitter = true;
        s.burstOnce = true;
        s.startSpeed = 0;
        s.speedJitter = 0;
        s.gravity = 10;
        s.lifetime = 5;
    });
    object->transform().SetPositionAndRotation({0, 50, 0}, Quaternion::Euler(180, 0, 30));
    Play(runtime, 1);
    const Vector3 at = system->WorldPosition(system->particles().front());
    EXPECT_NEAR(at.x, 0, 0.05);
    EXPECT_NEAR(at.z, 0, 0.05);
    // Half of 10 times one second squared is 5 m, so y ends near 45; the limit of 46 leaves room
    // for how the steps are summed.
    EXPECT_LT(at.y, 46) << "about 5 m fallen in a second";
}

TEST_F(ParticleSystemTest, EachShowingPlaysTheSameShowAndSparksFadeOut) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.spread = 10;
        s.burstHeight = 5;
        s.lifetime = 1;
        s.colors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    });
    Play(runtime, 0.5);
    // Positions are copied out because hiding the object empties the particle list.
    std::vector<Vector3> first;
    for (const auto& p : system->particles()) {
        first.push_back(p.position);
        // The configured colours all have alpha 1, so any lower value comes from fading.
        EXPECT_GT(p.color.a, 0.6f) << "still bright half-way through its life";
        EXPECT_LT(p.color.a, 1.0f);
    }
    object->SetActive(false);
    object->SetActive(true);
    Play(runtime, 0.5);
    ASSERT_EQ(system->particles().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Spread and burst height are non-zero here, so equal positions mean that the scatter
        // repeats on each showing.
        EXPECT_NEAR(Vector3::Distance(system->particles()[i].position, first[i]), 0, 1e-4);
    }
}

// About 20 bursts of 30 would make 600 particles, and none expires within the second. Three bursts
// give 90, so the cap of 100 is reached part-way through the fourth, while later bursts still
// count.
TEST_F(ParticleSystemTest, LiveParticlesStayWithinMaxParticles) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.burstInterval = 0.05f;
        s.burstCount = 30;
        s.lifetime = 10;
        s.maxParticles = 100;
    });
    Play(runtime, 1);
    EXPECT_GT(system->bursts, 10);
    EXPECT_EQ(system->particles().size(), 100u);
}

TEST_F(ParticleSystemTest, ShownSystemsAreTheActiveOnes) {
    ParticleSystem* system = MakeSystem();
    auto shown = [&] {
        const auto& all = ParticleSystem::allShown();
        // Counting, rather than searching, also catches a system listed twice. The pointer is only
        // compared, so this still works after the system is destroyed.
        return std::count(all.begin(), all.end(), system);
    };
    EXPECT_EQ(shown(), 1);
    object->SetActive(false);
    EXPECT_EQ(shown(), 0);
    object->SetActive(true);
    system->set_enabled(false);
    EXPECT_EQ(shown(), 0);
    system->set_enabled(true);
    EXPECT_EQ(shown(), 1);
    runtime.Destroy(object);
    runtime.Frame(kFrame);
    EXPECT_EQ(shown(), 0) << "a destroyed system is never drawn";
}

} // namespace
} // namespace cd::test
