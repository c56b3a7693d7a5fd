/*
 * Runs the mission rules inside the real Gameplay scene, stepping frames by hand on an in-memory
 * store. Tests build a collision or pick a collider, pass it straight to a trigger's or pole's
 * handler, and then read the result from the scene objects and the shared manager instances. Those
 * instances exist for a test only once the scene is loaded, so the fixture loads it and plays
 * three seconds first. A course is started and given 1.2 seconds before its gates are touched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/CheckpointTrigger.h"
#include "missions/DestructiblePole.h"
#include "missions/MissionStartTrigger.h"
#include "missions/MissionsParent.h"
#include "missions/ParKour_ResetTrigger.h"
#include "missions/ParkourCheckpoint_Trigger.h"
#include "missions/ParkourFinishPoint.h"
#include "missions/ParkourMissionScript.h"
#include "platform/pedestrians/Pedestrian.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/store/Store.h"
#include "platform/traffic/TrafficCar.h"

namespace cd {
namespace {

// The city in traffic mode, a few seconds in; the rules are called as physics would call them.
class MissionRules : public ::testing::Test {
protected:
    // Declared before the runtime so that it is destroyed after it.
    std::unique_ptr<Store> store = Store::OpenInMemory();
    std::unique_ptr<Runtime> runtime;

    void SetUp() override {
        Prefs::Install(store.get());
        // The traffic setting is written and committed before the scene loads, so the city starts
        // with traffic already switched on.
        PlayerRecord::SetInt(PlayerRecord::ShowTraffic, 1);
        Prefs::CommitPending();
        runtime = std::make_unique<Runtime>();
        // A fatal failure here makes the test framework skip the test body, which would otherwise
        // use managers that were never created.
        ASSERT_TRUE(runtime->LoadSceneNow("Gameplay"));
        Play(3);
    }
    // The runtime goes first, while the preferences still have a store behind them; only then is
    // the store taken away.
    void TearDown() override {
        runtime.reset();
        Prefs::Install(nullptr);
    }

    // Steps fixed frames of 1/60 second, so 1.2 seconds is 72 frames. Adding 0.5 rounds to the
    // nearest frame; plain truncation would lose one whenever the product fell just below a whole
    // number.
    void Play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            runtime->Frame(1.0 / 60);
        }
    }
    static GameObject* Car() { return GameplayHandler::instance->playerCar.get(); }
    static Rigidbody* CarBody() { return Car()->GetComponent<Rigidbody>(); }
    static Collider* CarCollider() { return Car()->GetComponentInChildren<Collider>(); }
    static GameObject* Object(const std::string& path) { return Runtime::Current().Find(path); }
    // Gives null both when the path names no object and when the object lacks the component. Calls
    // that use the result at once depend on the path being in the scene.
    template <class T> static T* On(const std::string& path) {
        GameObject* object = Object(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // The index must be set first, because the start call takes no argument. In these tests 0 is
    // CourseCentralPark and 1 is CourseWestPark.
    static void StartCourse(int index) {
        GameplayHandler::instance->currentMissionIndex = index;
        GameplayUIManager::instance->StartDestructionMission();
    }
};

TEST_F(MissionRules, APoleIsPushedOnlyByAPlayerHitHarderThan10MetresASecond) {
    struct Case {
        float speed;
        bool pushed;
    };
    // Exactly 10 must not push, so the limit is a strict "greater than".
    const Case cases[] = {{9.0f, false}, {10.0f, false}, {10.5f, true}, {11.0f, true}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Each case takes a new pole, so a push in one cannot carry over into the next.
        auto* pole = On<DestructiblePole>("/Poles/Pole" + std::to_string(index++));
        ASSERT_NE(pole, nullptr);
        Collision hit;
        hit.gameObject = Car();
        hit.collider = CarCollider();
        hit.relativeVelocity = Vector3(0, 0, c.speed);
        const Vector3 before = pole->rb->velocity();
        pole->OnCollisionEnter(hit);
        const Vector3 gained = pole->rb->velocity() - before;
        // An impulse changes velocity by impulse divided by mass, so the expected gain follows the
        // pole's own mass.
        const float expected = c.pushed ? DestructiblePole::kPush / pole->rb->mass : 0.0f;
        EXPECT_NEAR(gained.Magnitude(), expected, 1e-3f);
        if (c.pushed) {
            const Vector3 heading = Car()->transform().forward().Normalized();
            // A dot product above 0.999 allows about 2.5 degrees between the push and the car's
            // heading. It is checked only after a push, since a zero gain has no direction.
            EXPECT_GT(Vector3::Dot(gained.Normalized(), heading), 0.999f);
        }
    }
}

TEST_F(MissionRules, TrafficAndPeopleTripNoMissionRule) {
    std::vector<GameObject*> others;
    for (auto* car : FindObjectsOfType<TrafficCar>()) {
        others.push_back(car->gameObject());
    }
    // Without any traffic the loop below would prove nothing, so an empty list fails the test. A
    // pedestrian is added only if one is found.
    ASSERT_FALSE(others.empty());
    if (auto* person = FindObjectOfType<Pedestrian>()) {
        others.push_back(person->gameObject());
    }
    auto* startPoint = On<MissionStartTrigger>("/MissionTriggers/MissionStart0");
    ASSERT_NE(startPoint, nullptr);
    StartCourse(0);
    Play(1.2);
    auto* course = ParkourMissionScript::instance.get();
    ASSERT_NE(course, nullptr);
    const Vector3 carAt = Car()->transform().position();
    auto* pole = On<DestructiblePole>("/Poles/Pole20");
    ASSERT_NE(pole, nullptr);
    for (GameObject* other : others) {
        SCOPED_TRACE(other->Path());
        Collider* collider = other->GetComponentInChildren<Collider>(true);
        ASSERT_NE(collider, nullptr);
        On<ParkourCheckpoint_Trigger>("/Missions/CourseCentralPark/Checkpoint0")
            ->OnTriggerEnter(collider);
        On<ParKour_ResetTrigger>("/Missions/CourseCentralPark/ResetZone")->OnTriggerEnter(collider);
        On<ParkourFinishPoint>("/Missions/CourseCentralPark/Finish")->OnTriggerEnter(collider);
        startPoint->OnTriggerEnter(collider);
        Collision hit;
        hit.gameObject = other;
        hit.collider = collider;
        // Twice the speed that moves a pole, so only who is hitting it can keep the rule from
        // firing.
        hit.relativeVelocity = Vector3(0, 0, 20);
        pole->OnCollisionEnter(hit);
    }
    // -1 means no gate has been passed yet.
    EXPECT_EQ(course->currentCheckpoint, -1);
    EXPECT_TRUE(Object("/Missions/CourseCentralPark/Checkpoint0")->activeSelf());
    EXPECT_FALSE(GameplayUIManager::instance->ParkourCompleteFireWorks->activeSelf());
    EXPECT_FALSE(GameplayUIManager::instance->MissionStartPanel->activeSelf());
    EXPECT_LT(Vector3::Distance(Car()->transform().position(), carAt), 0.5f);
    // Another 420 frames, so that an effect that comes some time after the handler call would show
    // up as well.
    Play(7);
    EXPECT_TRUE(pole->gameObject()->activeSelf());
    EXPECT_FALSE(GameplayUIManager::instance->missionCompletePanel->activeSelf());
}

TEST_F(MissionRules, ACourseShortOfRespawnPointsIsNamedAndResetsToItsLastOne) {
    auto* course = MissionsParent::instance->Destruction[1]->GetComponent<ParkourMissionScript>();
    ASSERT_NE(course, nullptr);
    // Cut down before the course starts, and the log recorder is set up before then too, because
    // the mismatch is reported during the start.
    course->Checkpoints.resize(1); // three gates, one respawn point
    LogRecorder log;
    StartCourse(1);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "ParkourMissionScript /Missions/CourseWestPark has 3 checkpoints but 1 respawn points"));
    Play(1.2);
    for (int k = 0; k < 3; ++k) {
        On<ParkourCheckpoint_Trigger>("/Missions/CourseWestPark/Checkpoint" + std::to_string(k))
            ->OnTriggerEnter(CarCollider());
    }
    // Gates count from 0, so after three of them the index is 2, while the only respawn point left
    // is number 0. The reset has to fall back to that one.
    EXPECT_EQ(course->currentCheckpoint, 2);
    GameplayUIManager::instance->ResetPlayerPosition();
    Play(0.5);
    EXPECT_FALSE(CarBody()->isKinematic);
    EXPECT_LT(
        Vector3::Distance(Car()->transform().position(),
                          Object("/Missions/CourseWestPark/Respawn0")->transform().position()),
        0.6f);
}

TEST_F(MissionRules, ContinueAfterACourseWhoseIndexIsPastTheCheckpointListLeavesNothingStuck) {
    // Leaves index 1 valid in the Destruction list but past the end of Missions. The one remaining
    // entry is switched on so that a change to the wrong mission can be seen.
    MissionsParent::instance->Missions.resize(1);
    GameObject* firstMission = MissionsParent::instance->Missions[0].get();
    firstMission->SetActive(true);
    LogRecorder log;
    StartCourse(1);
    Play(1.2);
    On<ParkourFinishPoint>("/Missions/CourseWestPark/Finish")->OnTriggerEnter(CarCollider());
    Play(0.5);
    ASSERT_TRUE(GameplayUIManager::instance->missionCompletePanel->activeSelf());
    GameplayUIManager::instance->MissionCompleteContinue();
    Play(1.2);
    // Finishing and continuing must leave time running at normal speed and the car's body under
    // physics again, or the player could not drive on.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(CarBody()->isKinematic);
    EXPECT_FALSE(MissionsParent::instance->Destruction[1]->activeSelf());
    EXPECT_TRUE(firstMission->activeSelf()) << "index 1 is no entry of the one-entry list";
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    EXPECT_EQ(PlayerRecord::GetInt(PlayerRecord::TotalCash), 1000);
}

} // namespace
} // namespace cd
