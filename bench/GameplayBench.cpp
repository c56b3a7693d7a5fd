#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "platform/pedestrians/WalkCycle.h"
#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "platform/traffic/TrafficCar.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

namespace cd {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kCity = "Gameplay";

// The city in traffic mode as a drive reaches it: stored settings in memory, the scene loaded,
// then 10 s of frames so the traffic, the people and the HUD have settled into their routine.
struct City {
    std::unique_ptr<Store> store = Store::OpenInMemory();
    Runtime runtime;

    City() {
        Prefs::Install(store.get());
        PlayerRecord::SetInt(PlayerRecord::ShowTraffic, 1);
        Prefs::CommitPending();
        runtime.LoadSceneNow(kCity);
        for (int i = 0; i < 600; ++i) {
            runtime.Frame(kFrame);
        }
    }
    ~City() { Prefs::Install(nullptr); }
};

// One whole headless frame of the city: every component, sequence, trigger, traffic car,
// pedestrian and the physics step.
void BM_GameplayFrame(benchmark::State& state) {
    City city;
    for (auto _ : state) {
        city.runtime.Frame(kFrame);
    }
    state.counters["traffic_cars"] = double(FindObjectsOfType<TrafficCar>().size());
    state.counters["bodies"] = double(FindObjectsOfType<Rigidbody>().size());
}
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the people's limbs held still (they still walk their paths): what the
// walk cycle of the whole crowd adds to a frame.
void BM_GameplayFrameStillFigures(benchmark::State& state) {
    City city;
    auto walkers = FindObjectsOfType<WalkCycle>();
    for (WalkCycle* walk : walkers) {
        walk->set_enabled(false);
    }
    for (auto _ : state) {
        city.runtime.Frame(kFrame);
    }
    state.counters["figures"] = double(walkers.size());
}
BENCHMARK(BM_GameplayFrameStillFigures)->Unit(benchmark::kMicrosecond);

// The same bodies, colliders and triggers, in the same Bullet world, stepped by Bullet alone
// for the fixed steps a frame holds: what the frame costs before our layer does anything.
void BM_GameplayBulletOnly(benchmark::State& state) {
    City city;
    btDiscreteDynamicsWorld& world = PhysicsWorld::Current().scene().world();
    const float step = 0.02f;
    double owed = 0;
    for (auto _ : state) {
        owed += kFrame;
        while (owed >= step) {
            world.stepSimulation(step, 0, step);
            owed -= step;
        }
    }
    state.counters["collision_objects"] = double(world.getNumCollisionObjects());
}
BENCHMARK(BM_GameplayBulletOnly)->Unit(benchmark::kMicrosecond);

// Loading the city into a live game, as a drive starts: over the small scene before it (the
// splash here), which is put back outside the timing.
void BM_GameplayLoad(benchmark::State& state) {
    City city;
    for (auto _ : state) {
        state.PauseTiming();
        city.runtime.LoadSceneNow("Splash");
        city.runtime.Frame(kFrame);
        state.ResumeTiming();
        city.runtime.LoadSceneNow(kCity);
    }
}
BENCHMARK(BM_GameplayLoad)->Unit(benchmark::kMillisecond);

// Reading and parsing the same files the load reads: the scene, its road graph and sidewalk
// paths, and every template it names.
void BM_GameplayParseOnly(benchmark::State& state) {
    std::vector<std::filesystem::path> files = {
        AssetDatabase::PathOf("scenes", std::string(kCity) + ".json"),
        AssetDatabase::PathOf("resources", "CityRoads.json"),
        AssetDatabase::PathOf("resources", "CitySidewalks.json"),
    };
    for (const auto& entry :
         std::filesystem::directory_iterator(AssetDatabase::Root() / "templates")) {
        files.push_back(entry.path());
    }
    size_t nodes = 0;
    for (auto _ : state) {
        for (const auto& file : files) {
            std::optional<std::string> text = AssetDatabase::ReadText(file);
            Json parsed = Json::parse(*text);
            nodes += parsed.size();
        }
    }
    benchmark::DoNotOptimize(nodes);
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_GameplayParseOnly)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cd
