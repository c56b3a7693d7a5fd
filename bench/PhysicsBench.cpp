/*
 * Measures single physics steps of 0.02 s in two settings, a field of trigger zones with moving
 * cars and a pile of falling boxes, each run once through the component layer and once in a Bullet
 * world put together by hand. Both runs of a setting use the same start positions and speeds. The
 * timed loops count their steps and, after a fixed number, pause the timer to put the bodies back,
 * so the load stays alike however many iterations the benchmark library picks.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletScene.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

constexpr float kStep = 0.02f;

// Counts what a trigger rule would see.
class TriggerCounter : public Component {
    CD_COMPONENT(TriggerCounter, Component)
public:
    // Static, so all the zones add to one pair of totals. They outlive a run and have to be reset
    // before each measurement.
    static inline int64_t enters = 0;
    static inline int64_t leaves = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerExit(Collider*) override { ++leaves; }
};

} // namespace
CD_REGISTER(TriggerCounter)
namespace {

// 1,000 trigger volumes in a 40 × 25 grid, 4 m apart, and 50 bodies crossing it in all
// directions at 8 to 14 m/s: the pickups, checkpoints and zones of a city with its traffic.
// The bodies pass through one another, so the traffic keeps its speed however long it runs.
void BM_TriggerScan(benchmark::State& state) {
    Runtime runtime;
    constexpr int kTrafficLayer = 8;
    // Making the layer ignore itself keeps cars from hitting each other while they can still meet
    // the zones, which stay on another layer.
    Physics::IgnoreLayerCollision(kTrafficLayer, kTrafficLayer);
    for (int i = 0; i < 1000; ++i) {
        // Built as a scene file builds it: fields first, then switched on. The zones are
        // static world objects, as the game's pickups and checkpoints are.
        GameObject* zone = runtime.CreateObject("Zone");
        zone->SetActive(false);
        zone->set_isStatic(true);
        // The remainder picks the column and the quotient the row: zone 85 is in column 5 of row
        // 2, at x 20 and z 8.
        zone->transform().set_position({float(i % 40) * 4, 0, float(i / 40) * 4});
        auto* box = zone->AddComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        zone->AddComponent<TriggerCounter>();
        zone->SetActive(true);
    }
    std::vector<Rigidbody*> cars;
    for (int i = 0; i < 50; ++i) {
        GameObject* car = runtime.CreateObject("Car");
        car->set_layer(kTrafficLayer);
        // The two multipliers scatter the cars over the grid without random numbers, so each run
        // starts alike: car 20 is at x 60 and z 40.
        car->transform().set_position({float(i * 3 % 160), 0, float(i * 7 % 100)});
        car->AddComponent<SphereCollider>()->radius = 0.8f;
        auto* body = car->AddComponent<Rigidbody>();
        body->useGravity = false;
        // Each heading is 2.4 radians on from the last and the speeds repeat every seven cars, so
        // car 10 moves at 8 + 3 = 11 m/s.
        const float angle = float(i) * 2.4f;
        const float speed = 8 + float(i % 7);
        body->set_velocity({std::cos(angle) * speed, 0, std::sin(angle) * speed});
        cars.push_back(body);
    }
    PhysicsWorld& world = PhysicsWorld::Current();
    // The benchmark function can be called several times while the library settles on an iteration
    // count, so totals from an earlier call must not carry over.
    TriggerCounter::enters = TriggerCounter::leaves = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        world.Step(kStep);
        // Fifty steps are one second, in which the fastest car covers 14 m, so a car can be well
        // past the edge before it is wrapped.
        if (++steps % 50 == 0) {
            state.PauseTiming();
            // Keep the traffic inside the grid: cars leaving one side come back on the other.
            for (Rigidbody* car : cars) {
                Vector3 p = car->transform().position();
                // The shift of 165 is the width from -5 to 160, so a car keeps its overshoot: x
                // 162 becomes -3, and -6 becomes 159. The z axis does the same with 105.
                p.x = p.x < -5 ? p.x + 165 : (p.x > 160 ? p.x - 165 : p.x);
                p.z = p.z < -5 ? p.z + 105 : (p.z > 100 ? p.z - 105 : p.z);
                car->transform().set_position(p);
            }
            // Done inside the pause, so the work of handling fifty moved cars is not charged to
            // the next timed step.
            world.scene().Sync();
            state.ResumeTiming();
        }
    }
    state.counters["enters_per_step"] = double(TriggerCounter::enters) / double(steps);
    state.counters["leaves_per_step"] = double(TriggerCounter::leaves) / double(steps);
}
BENCHMARK(BM_TriggerScan)->Unit(benchmark::kMicrosecond);

// The same volumes and traffic in a Bullet world of their own, stepped directly: the cost of
// the step before any trigger is reported (Bullet builds contact manifolds for the overlaps).
void BM_BulletBare_TriggerScan(benchmark::State& state) {
    // The world keeps pointers to the configuration, dispatcher, broadphase and solver, so they
    // are declared first and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    broadphase.setVelocityPrediction(1);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    // Bullet then refreshes bounding boxes for active objects only, which spares the sleeping
    // zones a pass in each step.
    world.setForceUpdateAllAabbs(false);
    world.getSimulationIslandManager()->setSplitIslands(false);
    // Bullet takes half extents, so 1 here is the 2 m box of the component version.
    btBoxShape zoneShape(btVector3(1, 1, 1));
    btSphereShape carShape(0.8f);
    // The world stores raw pointers. Holding each object by unique_ptr keeps its address fixed
    // when the vector grows.
    std::vector<std::unique_ptr<btCollisionObject>> zones;
    for (int i = 0; i < 1000; ++i) {
        auto zone = std::make_unique<btCollisionObject>();
        zone->setCollisionShape(&zoneShape);
        zone->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                            btVector3(float(i % 40) * 4, 0, float(i / 40) * 4)));
        zone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        zone->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(zone.get(), 1, ~2); // cars (group 2) meet zones, not each other
        zones.push_back(std::move(zone));
    }
    btVector3 inertia;
    carShape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> cars;
    for (int i = 0; i < 50; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &carShape, inertia);
        auto car = std::make_unique<btRigidBody>(info);
        car->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                           btVector3(float(i * 3 % 160), 0, float(i * 7 % 100))));
        const float angle = float(i) * 2.4f, speed = 8 + float(i % 7);
        world.addRigidBody(car.get(), 2, 1);
        // Has to follow addRigidBody, which gives the body the world's gravity and would overwrite
        // an earlier zero.
        car->setGravity(btVector3(0, 0, 0));
        car->setLinearVelocity(btVector3(std::cos(angle) * speed, 0, std::sin(angle) * speed));
        cars.push_back(std::move(car));
    }
    int64_t steps = 0;
    for (auto _ : state) {
        // With zero substeps allowed, Bullet advances once by exactly the time given, with no
        // accumulator, so one iteration is one step.
        world.stepSimulation(kStep, 0, kStep);
        if (++steps % 50 == 0) {
            state.PauseTiming();
            for (auto& car : cars) {
                btTransform t = car->getWorldTransform();
                btVector3 p = t.getOrigin();
                p.setX(p.x() < -5 ? p.x() + 165 : (p.x() > 160 ? p.x() - 165 : p.x()));
                p.setZ(p.z() < -5 ? p.z() + 105 : (p.z() > 100 ? p.z() - 105 : p.z()));
                t.setOrigin(p);
                car->setWorldTransform(t);
                // The interpolation transform is moved as well, so that it does not stay behind at
                // the old side of the grid.
                car->setInterpolationWorldTransform(t);
                // Refreshes the broadphase entry at once, outside the timing, so the next step
                // starts from the new place.
                world.updateSingleAabb(car.get());
            }
            state.ResumeTiming();
        }
    }
    // The cars and zones are destroyed before the world, being declared after it, so they must
    // leave it first or it would hold dangling pointers.
    for (auto& car : cars) {
        world.removeRigidBody(car.get());
    }
    for (auto& zone : zones) {
        world.removeCollisionObject(zone.get());
    }
}
BENCHMARK(BM_BulletBare_TriggerScan)->Unit(benchmark::kMicrosecond);

// Two layers of boxes, 10 × 10 each, dropped onto a ground and restarted every 1.2 s (before
// Bullet would let them sleep), so each step has falls, impacts, resting contacts and
// box-on-box stacks.
constexpr int kCycleSteps = 60;

// Box 123 is cell 23 of layer 1, so it starts at x 3.15, y 1.7, z 2.1. For boxes 1 m wide the
// spacing leaves 5 cm between neighbours and 10 cm between layers, and the lowest layer hangs 10
// cm above the ground, so nothing overlaps at the start.
Vector3 BoxStart(int i) {
    const int layer = i / 100, cell = i % 100;
    return {float(cell % 10) * 1.05f, 0.6f + float(layer) * 1.1f, float(cell / 10) * 1.05f};
}

// Owns a complete Bullet world with its shapes and bodies. The world is initialised from the
// members above it, so their order matters. The shapes and boxes are declared after it and die
// before it, which is why the destructor empties the world first.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(30, 0.5f, 30)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btRigidBody>> boxes;

    // Configured as our layer configures its world, so only the layer's own work differs.
    explicit BareWorld(int count) {
        broadphase.setVelocityPrediction(1);
        config.setPlaneConvexMultipointIterations();
        // Set before the boxes are added, since each body takes over the world's gravity on being
        // added.
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 10;
        world.getSimulationIslandManager()->setSplitIslands(false);
        ground.setCollisionShape(&groundShape);
        // With a half height of 0.5, this centre puts the top of the ground at y 0.
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setFriction(0.6f);
        ground.setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&ground);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < count; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            // Bullet multiplies the two frictions by default, so a contact here works with 0.6 ×
            // 0.6 = 0.36.
            info.m_friction = 0.6f;
            auto body = std::make_unique<btRigidBody>(info);
            body->setSleepingThresholds(0.1f, 0.1f);
            world.addRigidBody(body.get());
            boxes.push_back(std::move(body));
        }
        // The bodies are built at the origin; this gives them their first places.
        Restart();
    }
    ~BareWorld() {
        for (auto& body : boxes) {
            world.removeRigidBody(body.get());
        }
        world.removeCollisionObject(&ground);
    }
    // Puts every box back as if newly dropped. Both velocities are cleared so that no motion
    // carries over, and the forced activation wakes the body and resets its sleep timer. The
    // bounding box is updated so that the broadphase does not keep the old place.
    void Restart() {
        for (size_t i = 0; i < boxes.size(); ++i) {
            btTransform start(btQuaternion::getIdentity(), ToBt(BoxStart(int(i))));
            boxes[i]->setWorldTransform(start);
            boxes[i]->setInterpolationWorldTransform(start);
            boxes[i]->setLinearVelocity(btVector3(0, 0, 0));
            boxes[i]->setAngularVelocity(btVector3(0, 0, 0));
            boxes[i]->activate(true);
            world.updateSingleAabb(boxes[i].get());
        }
    }
};

void BM_BulletBare_Boxes(benchmark::State& state) {
    BareWorld bare(int(state.range(0)));
    int64_t steps = 0;
    for (auto _ : state) {
        bare.world.stepSimulation(kStep, 0, kStep);
        if (++steps % kCycleSteps == 0) {
            state.PauseTiming();
            bare.Restart();
            state.ResumeTiming();
        }
    }
}
// 200 boxes fill exactly two layers of 100.
BENCHMARK(BM_BulletBare_Boxes)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same drop as the bare version, built from components and stepped through PhysicsWorld, so
// the difference between the two times shows what the layer adds.
void BM_PhysicsWorld_Boxes(benchmark::State& state) {
    Runtime runtime;
    GameObject* ground = runtime.CreateObject("Ground");
    ground->transform().set_position({0, -0.5f, 0});
    // The collider takes full sizes, so this matches the bare ground's half extents of 30, 0.5 and
    // 30.
    ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
    std::vector<Rigidbody*> boxes;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* box = runtime.CreateObject("Box");
        box->transform().set_position(BoxStart(i));
        box->AddComponent<BoxCollider>();
        boxes.push_back(box->AddComponent<Rigidbody>());
    }
    PhysicsWorld& world = PhysicsWorld::Current();
    int64_t steps = 0;
    for (auto _ : state) {
        world.Step(kStep);
        if (++steps % kCycleSteps == 0) {
            state.PauseTiming();
            for (size_t i = 0; i < boxes.size(); ++i) {
                // The restart goes through the transforms and the body setters, as game code
                // would, and not through Bullet's own objects.
                boxes[i]->transform().SetPositionAndRotation(BoxStart(int(i)),
                                                             Quaternion::identity());
                boxes[i]->set_velocity(Vector3::zero());
                boxes[i]->set_angularVelocity(Vector3::zero());
            }
            // Kept inside the pause, so that the cost of the restart stays out of the step times.
            world.scene().Sync();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsWorld_Boxes)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cd
