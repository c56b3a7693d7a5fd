/*
 * Plays two missions through the live HUD and handler objects and records how long each game frame
 * takes, so that a hitch shows up as a high longest-to-median ratio. Each iteration builds a new
 * visit while the benchmark timer is paused, since loading the city and its first ten seconds are
 * not of interest. The samples gather in one list that the two statistics read, so the script has
 * to run before either is asked for.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/PlayerRecord.h"
#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/CheckpointTrigger.h"
#include "missions/MissionsParent.h"
#include "missions/ParkourFinishPoint.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"

namespace cd {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Times every frame of a scripted mission visit in the city (traffic mode): a checkpoint run
// started, counted down, driven through its gates, completed and continued; then a course
// started, finished and continued. The counters give the longest of those frames beside the
// median frame of the same visit, the city's ordinary frame.
class MissionVisit {
public:
    // The store goes in first because the traffic setting is written to it, and the setting is
    // committed before the load so that the scene starts with it in place.
    MissionVisit() {
        Prefs::Install(store_.get());
        PlayerRecord::SetInt(PlayerRecord::ShowTraffic, 1);
        Prefs::CommitPending();
        runtime_.LoadSceneNow("Gameplay");
        Play(10, false);
    }
    ~MissionVisit() { Prefs::Install(nullptr); }

    void Run() {
        GameplayHandler& handler = *GameplayHandler::instance;
        GameplayUIManager& hud = *GameplayUIManager::instance;
        Collider* car = handler.playerCar->GetComponentInChildren<Collider>();
        handler.currentMissionIndex = 0;
        Timed([&] { hud.StartMission(); });
        Play(7, true);
        CheckPointMissionScript* mission = CheckPointMissionScript::instance.get();
        // The loop walks its own copy of the gate list, so it stays valid even if a trigger
        // changes the mission's list.
        for (const Ref<GameObject>& gate : std::vector<Ref<GameObject>>(mission->Checkpoints)) {
            Timed([&] { gate->GetComponent<CheckpointTrigger>()->OnTriggerEnter(car); });
            Play(0.5, true);
        }
        Play(1, true);
        Timed([&] { hud.MissionCompleteContinue(); });
        Play(2, true);
        handler.currentMissionIndex = 0;
        Timed([&] { hud.StartDestructionMission(); });
        Play(2, true);
        GameObject* course = MissionsParent::instance->Destruction[0].get();
        auto* finish = course->GetComponentInChildren<ParkourFinishPoint>();
        Timed([&] { finish->OnTriggerEnter(car); });
        Play(1, true);
        Timed([&] { hud.MissionCompleteContinue(); });
        Play(2, true);
    }

    // Needs at least one recorded frame, as the end iterator of an empty list must not be read.
    double Longest() const { return *std::max_element(frames_.begin(), frames_.end()); }
    double Median() {
        // Works on a copy because nth_element reorders its input. With an even count it gives the
        // upper middle: of 4 frames, the third smallest.
        std::vector<double> sorted = frames_;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    // Declared before the runtime, so it is destroyed after it.
    std::unique_ptr<Store> store_ = Store::OpenInMemory();
    Runtime runtime_;
    std::vector<double> frames_;

    // The operation and the frame that follows it count as one frame of game work.
    template <class F> void Timed(F&& operation) {
        const auto start = std::chrono::steady_clock::now();
        operation();
        runtime_.Frame(kFrame);
        // The clock is read before the sample is stored, so growth of the list is not counted in
        // the frame.
        frames_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    void Play(double seconds, bool timed) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under 30 for half a
        // second still gives 30 frames.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            if (timed) {
                Timed([] {});
            } else {
                runtime_.Frame(kFrame);
            }
        }
    }
};

void BM_MissionStartAndFinish(benchmark::State& state) {
    double longest = 0;
    double median = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MissionVisit visit;
        state.ResumeTiming();
        visit.Run();
        // The longest frame is kept over all iterations, while the median is that of the last
        // visit.
        longest = std::max(longest, visit.Longest());
        median = visit.Median();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["median_frame_ms"] = median;
    state.counters["longest_over_median"] = longest / median;
}
BENCHMARK(BM_MissionStartAndFinish)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace cd
