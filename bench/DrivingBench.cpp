/*
 * Measures what a fixed step of the busy driving scene costs, once through the game's runtime and
 * once in plain Bullet. LoadedScene loads the test track and fills it up; BareScene builds a
 * matching Bullet world, with its cars at poses taken from a LoadedScene that is gone before
 * timing starts. Both set their crates out by CrateStart and put them back every kCycleSteps steps
 * with the timer paused, so the two results can be set side by side.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/pedestrians/PedestrianPopulation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletCommon.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficSpawner.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace cd {
namespace {

// The test ground at its busiest: 200 crates, 30 traffic cars, 40 pedestrians and the player's
// car. The crates are put back in the air every 1.2 s (timing paused), before Bullet lets
// them sleep, so every step has falls, impacts and stacks.
constexpr int kBoxes = 200;
constexpr int kTraffic = 30;
constexpr int kPeople = 40;
// 60 steps of 0.02 s make the 1.2 s, which is under the 2 s of near rest that Bullet by default
// waits for before a body may sleep.
constexpr int kCycleSteps = 60;
constexpr float kStep = 0.02f;

// Layers of 100 in a 10 by 10 grid. Crate 123 is in layer 1, cell 23, so column 3 and row 2: x =
// -70 + 3.15, y = 0.6 + 1.1 and z = -40 + 2.1. One-metre crates thus start 5 cm apart, with 10 cm
// to fall.
Vector3 CrateStart(int i) {
    const int layer = i / 100, cell = i % 100;
    return {-70 + float(cell % 10) * 1.05f, 0.6f + float(layer) * 1.1f,
            -40 + float(cell / 10) * 1.05f};
}

// The same bodies, shapes and world settings as the scene, in a Bullet world of its own,
// stepped directly: what the step costs before our layer does anything.
struct BareScene {
    // The world keeps pointers to the four members before it, so they must be declared first to be
    // destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btDefaultVehicleRaycaster raycaster{&world};

    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape crateShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape chassisBox{btVector3(0.9f, 0.43f, 2.1f)};
    btCompoundShape chassisShape;
    btCapsuleShape personShape{0.35f, 1.1f};
    btSphereShape awarenessShape{6};

    btCollisionObject ground;
    std::vector<std::unique_ptr<btRigidBody>> crates;
    std::vector<std::unique_ptr<btRigidBody>> chassis;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    std::vector<std::unique_ptr<btCollisionObject>> people; // body and zone, in pairs
    std::vector<btVector3> peopleStart;
    int steps = 0;

    // Bullet calls this for each pair whose bounds overlap. The default callback computes
    // contacts; a pair with a no-response object, such as a person's body or zone, stops here and
    // costs only the broadphase.
    static void SkipTriggerPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (a->hasContactResponse() && b->hasContactResponse()) {
            btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        }
    }

    BareScene(const std::vector<btTransform>& cars) {
        config.setPlaneConvexMultipointIterations();
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bounds are then recomputed for active objects only, so WalkPeople and Restart refresh
        // those of whatever they move by hand.
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 10;
        world.getSimulationIslandManager()->setSplitIslands(false);
        broadphase.setVelocityPrediction(1);
        dispatcher.setNearCallback(&SkipTriggerPairs);
        ground.setCollisionShape(&groundShape);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setFriction(0.6f);
        world.addCollisionObject(&ground);
        AddCrates();
        // The body's origin is its centre of mass, so raising the box 0.33 m keeps the weight low.
        // This must come before AddCar, which takes the inertia from the compound shape.
        chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.33f, 0)),
                                   &chassisBox);
        for (const btTransform& pose : cars) {
            AddCar(pose);
        }
        AddPeople();
        // AddCrates leaves the crates together at the origin; this gives them their first places.
        Restart();
    }

    // The bodies are declared after the world and so are freed before it. Without these removals
    // the world would still point to them when its own destructor runs.
    ~BareScene() {
        for (auto& v : vehicles) {
            world.removeAction(v.get());
        }
        for (auto& b : crates) {
            world.removeRigidBody(b.get());
        }
        for (auto& b : chassis) {
            world.removeRigidBody(b.get());
        }
        for (auto& p : people) {
            world.removeCollisionObject(p.get());
        }
        world.removeCollisionObject(&ground);
    }

    void AddCrates() {
        btVector3 inertia;
        crateShape.calculateLocalInertia(40, inertia);
        for (int i = 0; i < kBoxes; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(40, nullptr, &crateShape, inertia);
            info.m_friction = 0.6f;
            auto body = std::make_unique<btRigidBody>(info);
            body->setSleepingThresholds(0.1f, 0.1f);
            world.addRigidBody(body.get());
            crates.push_back(std::move(body));
        }
    }

    void AddCar(const btTransform& pose) {
        btVector3 inertia;
        chassisShape.calculateLocalInertia(1200, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1200, nullptr, &chassisShape, inertia);
        info.m_friction = 0.6f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(pose);
        // A car standing still would otherwise fall asleep and drop out of the cost of a step.
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        btRaycastVehicle::btVehicleTuning tuning;
        auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        const float wheels[4][2] = {
            {-0.82f, 1.3f}, {0.82f, 1.3f}, {-0.82f, -1.35f}, {0.82f, -1.35f}};
        for (const auto& w : wheels) {
            btWheelInfo& info =
                vehicle->addWheel(btVector3(w[0], 0.14f, w[1]), btVector3(0, -1, 0),
                                  btVector3(-1, 0, 0), 0.25f, 0.34f, tuning, w[1] > 0);
            info.m_suspensionStiffness = 35;
            info.m_frictionSlip = 2.2f;
            // Four times the car's weight, about 47,000 N, for each wheel, well above the quarter
            // of the weight it carries at rest.
            info.m_maxSuspensionForce = 1200 * 9.81f * 4;
        }
        world.addAction(vehicle.get());
        chassis.push_back(std::move(body));
        vehicles.push_back(std::move(vehicle));
    }

    void AddPeople() {
        for (int i = 0; i < kPeople; ++i) {
            // The capsule is 1.1 + 2 * 0.35 = 1.8 m tall, so a centre at 0.9 puts its foot on the
            // ground.
            const btVector3 at(-105.5f + float(i) * 5, 0.9f, -65.5f);
            for (btCollisionShape* shape : {static_cast<btCollisionShape*>(&personShape),
                                            static_cast<btCollisionShape*>(&awarenessShape)}) {
                auto object = std::make_unique<btCollisionObject>();
                object->setCollisionShape(shape);
                object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
                object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
                world.addCollisionObject(object.get());
                people.push_back(std::move(object));
            }
            peopleStart.push_back(at);
        }
    }

    void Restart() {
        for (size_t i = 0; i < crates.size(); ++i) {
            btTransform start(btQuaternion::getIdentity(), ToBt(CrateStart(int(i))));
            crates[i]->setWorldTransform(start);
            crates[i]->setInterpolationWorldTransform(start);
            crates[i]->setLinearVelocity(btVector3(0, 0, 0));
            crates[i]->setAngularVelocity(btVector3(0, 0, 0));
            // Also clears the time the crate has spent near rest, so the count towards sleep
            // starts again.
            crates[i]->activate(true);
            world.updateSingleAabb(crates[i].get());
        }
    }

    // People walk as they do in the scene: their volumes are moved every step.
    void WalkPeople() {
        // A walk at 1.3 m/s, wrapped every 4 m: step 153 is 3.978 m along, step 154 is back at
        // 0.004 m. Restart leaves steps alone, so the walk runs on across crate cycles.
        const float along = float(steps) * kStep * 1.3f;
        for (size_t i = 0; i < people.size(); ++i) {
            btTransform t(btQuaternion::getIdentity(),
                          peopleStart[i / 2] + btVector3(std::fmod(along, 4.0f), 0, 0));
            people[i]->setWorldTransform(t);
            world.updateSingleAabb(people[i].get());
        }
    }

    void Step() {
        WalkPeople();
        // Zero substeps makes Bullet take exactly one step of the given length. With its own time
        // accumulator, rounding could give a call no step or two.
        world.stepSimulation(kStep, 0, kStep);
        ++steps;
    }
};

// The test ground loaded as the game loads it, with its population raised to the figures
// above before its first frame.
struct LoadedScene {
    Runtime runtime;
    std::vector<Rigidbody*> crates;

    LoadedScene() {
        runtime.LoadSceneNow("TestTrack");
        // The scene must hold a spawner, a population and an "Obstacles" object, as none of these
        // lookups is checked.
        FindObjectOfType<TrafficSpawner>()->carCount = kTraffic;
        FindObjectOfType<PedestrianPopulation>()->count = kPeople;
        for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) {
            if (body->gameObject()->name().starts_with("Crate")) {
                crates.push_back(body);
            }
        }
        GameObject* obstacles = runtime.Find("Obstacles");
        // The scene's own crates are used first, and new ones only make up the number.
        while (static_cast<int>(crates.size()) < kBoxes) {
            GameObject* crate = runtime.CreateObject("Crate", &obstacles->transform());
            crate->AddComponent<BoxCollider>();
            auto* body = crate->AddComponent<Rigidbody>();
            body->mass = 40;
            crates.push_back(body);
        }
        runtime.Frame(kStep); // the first frame: traffic and people come out
        // That frame has already moved the crates, and the added ones had no place yet.
        RestartCrates();
    }

    void RestartCrates() {
        for (size_t i = 0; i < crates.size(); ++i) {
            crates[i]->transform().SetPositionAndRotation(CrateStart(int(i)),
                                                          Quaternion::identity());
            crates[i]->set_velocity(Vector3::zero());
            crates[i]->set_angularVelocity(Vector3::zero());
        }
    }

    std::vector<btTransform> CarPoses() const {
        std::vector<btTransform> poses;
        for (RaycastCar* car : FindObjectsOfType<RaycastCar>()) {
            // The bare car's wheels hang from 0.14 m, with 0.25 m of suspension and a 0.34 m
            // radius, so they reach 0.45 m below its origin. Raising the origin by that much puts
            // their lowest point at the transform's height.
            poses.push_back(ToBt(car->transform().position() + Vector3(0, 0.45f, 0),
                                 car->transform().rotation()));
        }
        return poses;
    }
};

// One frame of the game per iteration, exactly one fixed step in it: the cars' drivers, the
// people walking, the physics world's step with its trigger and hit reports, the frame.
void BM_PhysicsScene(benchmark::State& state) {
    LoadedScene scene;
    PhysicsWorld& world = PhysicsWorld::Current();
    // Read after loading, so the steps of the setup frame are not counted.
    const uint64_t firstStep = world.stepCount();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.runtime.Frame(kStep);
        if (++frames % kCycleSteps == 0) {
            state.PauseTiming();
            scene.RestartCrates();
            state.ResumeTiming();
        }
    }
    // Should come out as 1; any other value means an iteration's time is not that of one step.
    state.counters["steps_per_iteration"] =
        double(world.stepCount() - firstStep) / double(std::max<int64_t>(frames, 1));
    state.counters["cars"] = double(FindObjectsOfType<RaycastCar>().size());
}
BENCHMARK(BM_PhysicsScene)->Unit(benchmark::kMicrosecond);

void BM_BulletBare(benchmark::State& state) {
    std::vector<btTransform> cars;
    {
        // The inner block destroys this scene before the bare world is built and timed.
        LoadedScene scene; // only to take the cars' places
        cars = scene.CarPoses();
    }
    BareScene bare(cars);
    for (auto _ : state) {
        bare.Step();
        if (bare.steps % kCycleSteps == 0) {
            state.PauseTiming();
            bare.Restart();
            state.ResumeTiming();
        }
    }
    state.counters["cars"] = double(bare.vehicles.size());
}
BENCHMARK(BM_BulletBare)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cd
