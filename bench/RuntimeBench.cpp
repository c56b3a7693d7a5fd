// The runtime's per-step dispatch, sequences and scene loading, each beside a bare baseline
// measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "bench/AllocationCounter.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneBuilder.h"

namespace cd::bench {

// Both sides turn by the same precomputed step, so the figures compare the dispatch.
const Quaternion kSpinStep = Quaternion::Euler(0, 1.5f, 0);

// Turns its object by a fixed angle each physics step, as a spinning pickup does.
class Spinner : public Component {
    CD_COMPONENT(Spinner, Component)
public:
    void FixedUpdate() override { transform().Rotate(kSpinStep); }
};
class SpinnerB : public Spinner {
    CD_COMPONENT(SpinnerB, Spinner)
};
class SpinnerC : public Spinner {
    CD_COMPONENT(SpinnerC, Spinner)
};
class SpinnerD : public Spinner {
    CD_COMPONENT(SpinnerD, Spinner)
};
// A component with no per-step callback: it must cost nothing per step.
class Idle : public Component {
    CD_COMPONENT(Idle, Component)
public:
    int value = 0;
    static void Reflect(Reflector<Idle>& r) { r.Field("value", &Idle::value); }
};
CD_REGISTER(Spinner)
CD_REGISTER(SpinnerB)
CD_REGISTER(SpinnerC)
CD_REGISTER(SpinnerD)
CD_REGISTER(Idle)

namespace {

constexpr double kStep = 0.02;

void BM_Dispatch(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < state.range(0); ++i) {
        rt.CreateObject("Pickup")->AddComponent<Spinner>();
    }
    rt.Frame(kStep);
    for (auto _ : state) {
        rt.Frame(kStep); // exactly one fixed step a frame
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Dispatch)->Arg(10000);

void BM_DispatchMixed(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* o = rt.CreateObject("Pickup");
        switch (i % 4) {
        case 0:
            o->AddComponent<Spinner>();
            break;
        case 1:
            o->AddComponent<SpinnerB>();
            break;
        case 2:
            o->AddComponent<SpinnerC>();
            break;
        default:
            o->AddComponent<SpinnerD>();
            break;
        }
        rt.CreateObject("Prop")->AddComponent<Idle>();
    }
    rt.Frame(kStep);
    for (auto _ : state) {
        rt.Frame(kStep);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DispatchMixed)->Arg(10000);

// The baseline: the same rotation over plain objects through one virtual call each.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Step() = 0;
};
struct PlainSpinner final : PlainBase {
    Quaternion rotation;
    uint32_t version = 0;
    void Step() override {
        rotation = (rotation * kSpinStep).Normalized();
        ++version;
    }
};

void BM_DispatchRawLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < state.range(0); ++i) {
        objects.push_back(std::make_unique<PlainSpinner>());
    }
    for (auto _ : state) {
        for (auto& o : objects) {
            o->Step();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DispatchRawLoop)->Arg(10000);

class Waiter : public Component {
    CD_COMPONENT(Waiter, Component)
public:
    static Task<> WaitLoop() {
        for (;;) {
            co_await WaitForSeconds{1};
        }
    }
};
CD_REGISTER(Waiter)

void BM_Sequences(benchmark::State& state) {
    Runtime rt;
    auto* owner = rt.CreateObject("Owner")->AddComponent<Waiter>();
    for (int i = 0; i < state.range(0); ++i) {
        owner->StartCoroutine(Waiter::WaitLoop());
    }
    rt.Frame(1.0 / 60);
    // Frames that resume nothing: every sequence is waiting out its second. One frame in 60
    // resumes them all, as a real one-second loop would.
    size_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - allocationsBefore) /
        static_cast<double>(state.iterations());
    state.counters["ns_per_sequence"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sequences)->Arg(10000);

std::string GeneratedScene(int objects) {
    nlohmann::json scene;
    auto& list = scene["objects"];
    for (int i = 0; i < objects; ++i) {
        nlohmann::json o;
        o["name"] = "Prop" + std::to_string(i);
        o["position"] = {i * 0.5, 0, i * 0.25};
        o["rotation"] = {0, i % 360, 0};
        o["components"] = {{{"type", "Idle"}, {"value", i}},
                           {{"type", "Idle"}, {"value", i + 1}},
                           {{"type", "Spinner"}}};
        list.push_back(o);
    }
    return scene.dump();
}

class SceneFile {
public:
    explicit SceneFile(int objects) {
        root_ = std::filesystem::temp_directory_path() / "cd-bench-scenes";
        std::filesystem::create_directories(root_ / "scenes");
        text_ = GeneratedScene(objects);
        std::ofstream(root_ / "scenes" / "Generated.json") << text_;
        previous_ = AssetDatabase::Root();
        AssetDatabase::SetRoot(root_);
    }
    ~SceneFile() {
        AssetDatabase::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }
    const std::string& Text() const { return text_; }

private:
    std::filesystem::path root_, previous_;
    std::string text_;
};

void BM_SceneLoad(benchmark::State& state) {
    SceneFile file(5000);
    Runtime rt;
    for (auto _ : state) {
        state.PauseTiming();
        rt.Clear(); // the previous copy goes outside the measurement
        state.ResumeTiming();
        // Reading, parsing, building and making live: the whole load.
        bool ok = rt.LoadSceneNow("Generated");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_SceneParseOnly(benchmark::State& state) {
    SceneFile file(5000);
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(file.Text());
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_SceneParseOnly)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cd::bench
