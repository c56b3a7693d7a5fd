#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Runtime.h"
#include "world/HideVehicle.h"
#include "world/TrafficHandler.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

namespace cd {
namespace {

constexpr double kFrame = 1.0 / 60.0;

int LiveObjects(const Runtime& runtime) {
    int count = 0;
    runtime.ForEachObject([&](GameObject* o) { count += o->IsDestroying() ? 0 : 1; });
    return count;
}

// The endless run played headless until the runner has gone the distance (metres, the
// argument): the mean whole frame over the last kilometre, and the most objects alive at once.
void BM_EndlessRoad(benchmark::State& state) {
    const float distance = float(state.range(0));
    double lastKmMicros = 0;
    int mostObjects = 0;
    for (auto _ : state) {
        Runtime runtime;
        runtime.LoadSceneNow("Game");
        GameObject* runner = runtime.Find("Runner");
        const float start = runner->transform().position().x;
        const float lastKm = start + distance - 1000;
        int frames = 0;
        double micros = 0;
        while (runner->transform().position().x < start + distance) {
            bool timed = runner->transform().position().x >= lastKm;
            auto t0 = std::chrono::steady_clock::now();
            runtime.Frame(kFrame);
            auto t1 = std::chrono::steady_clock::now();
            if (timed) {
                micros += std::chrono::duration<double, std::micro>(t1 - t0).count();
                ++frames;
            }
            if (frames % 64 == 0) {
                mostObjects = std::max(mostObjects, LiveObjects(runtime));
            }
        }
        lastKmMicros = micros / std::max(1, frames);
    }
    state.counters["last_km_frame_us"] = lastKmMicros;
    state.counters["max_objects"] = mostObjects;
}
BENCHMARK(BM_EndlessRoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The re-show scan of 40 traffic cars around the handler, a third of them in the camera's view,
// all hidden before each scan so every visible one is shown again.
void BM_TrafficHandlerScan(benchmark::State& state) {
    Runtime runtime;
    GameObject* eye = runtime.CreateObject("Main Camera");
    eye->set_tag("MainCamera");
    eye->AddComponent<Camera>();
    auto* handler = runtime.CreateObject("TrafficHandler")->AddComponent<TrafficHandler>();
    handler->VehiclesLayer = 1 << 8;
    std::vector<HideVehicle*> cars;
    for (int i = 0; i < 40; ++i) {
        float angle = float(i) * 0.157f; // round the handler, 0..360 degrees
        float radius = 30.0f + float(i % 7) * 35;
        GameObject* car = runtime.CreateObject("TrafficCar");
        car->set_layer(8);
        car->transform().set_position({radius * std::sin(angle), 0.7f, radius * std::cos(angle)});
        car->AddComponent<BoxCollider>()->size = {1.8f, 1.4f, 4.2f};
        GameObject* model = runtime.CreateObject("Model", &car->transform());
        auto* hide = car->AddComponent<HideVehicle>();
        hide->myRoot = model;
        cars.push_back(hide);
    }
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    for (auto _ : state) {
        state.PauseTiming();
        for (HideVehicle* car : cars) {
            car->isHidden = true;
        }
        state.ResumeTiming();
        handler->Scan();
    }
    state.counters["shown"] = handler->shownLastScan;
}
BENCHMARK(BM_TrafficHandlerScan)->Unit(benchmark::kMicrosecond);

struct RagdollGround {
    Runtime runtime;
    std::shared_ptr<Prefab> figure = AssetDatabase::Load<Prefab>("PedestrianManRagdoll");

    RagdollGround() { runtime.CreateObject("Ground")->AddComponent<PlaneCollider>(); }
    GameObject* Throw(int i) {
        GameObject* made = runtime.Instantiate(*figure, {float(i % 4) * 4, 0, float(i / 4) * 4},
                                               Quaternion::identity());
        auto* ragdoll = made->GetComponent<Ragdoll>();
        ragdoll->lifeTime = 1e9f; // a benchmark's frames add up to hours
        ragdoll->Push({6, 2.5f, 0});
        return made;
    }
};

// Turning a pedestrian into a ragdoll: the copy of the figure, its push, and the first frame
// that joins its bodies and steps them, in a world where eleven others already lie.
void BM_RagdollConvert(benchmark::State& state) {
    RagdollGround ground;
    for (int i = 0; i < 11; ++i) {
        ground.Throw(i);
    }
    for (int i = 0; i < 300; ++i) {
        ground.runtime.Frame(kFrame);
    }
    int i = 0;
    for (auto _ : state) {
        ground.Throw(i++ % 12);
        ground.runtime.Frame(kFrame);
    }
    state.counters["ragdolls"] = Ragdoll::LiveCount();
}
BENCHMARK(BM_RagdollConvert)->Unit(benchmark::kMicrosecond);

// Twelve ragdolls come to rest, then a whole frame of the game with them...
void BM_RagdollsSettled(benchmark::State& state) {
    RagdollGround ground;
    for (int i = 0; i < 12; ++i) {
        ground.Throw(i);
    }
    for (int i = 0; i < 600; ++i) {
        ground.runtime.Frame(kFrame);
    }
    for (auto _ : state) {
        ground.runtime.Frame(kFrame);
    }
    int resting = 0;
    for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) {
        resting += body->IsSleeping() ? 1 : 0;
    }
    state.counters["bodies"] = double(FindObjectsOfType<Rigidbody>().size());
    state.counters["resting"] = resting;
}
BENCHMARK(BM_RagdollsSettled)->Unit(benchmark::kMicrosecond);

// ...against the same settled bodies and joints stepped by Bullet alone for the same steps.
void BM_RagdollsSettledBulletOnly(benchmark::State& state) {
    RagdollGround ground;
    for (int i = 0; i < 12; ++i) {
        ground.Throw(i);
    }
    for (int i = 0; i < 600; ++i) {
        ground.runtime.Frame(kFrame);
    }
    btDiscreteDynamicsWorld& world = PhysicsWorld::Current().scene().world();
    double owed = 0;
    for (auto _ : state) {
        owed += kFrame;
        while (owed >= 0.02) {
            world.stepSimulation(0.02f, 0, 0.02f);
            owed -= 0.02;
        }
    }
    state.counters["constraints"] = world.getNumConstraints();
}
BENCHMARK(BM_RagdollsSettledBulletOnly)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cd
