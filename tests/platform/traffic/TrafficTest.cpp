#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/traffic/RoadGraph.h"
#include "platform/traffic/RoadNetwork.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficSpawner.h"
#include "tests/platform/driving/TestTrack.h"

namespace cd::test {
namespace {

TrafficSpawner* Spawner() {
    return FindObjectOfType<TrafficSpawner>();
}

// A minute of game time on the test ground with a busy loop: every traffic car stays on the
// path it plans along its lanes, none touches anything, and the traffic keeps moving.
TEST(Traffic, CarsKeepTheirLanesForAMinuteWithoutCollisions) {
    TestTrack track;
    ASSERT_TRUE(track.loaded());
    Spawner()->carCount = 20;
    float worstOffset = 0, speeds = 0;
    int samples = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        track.Run(1.0 / 60);
        for (TrafficCar* car : Spawner()->Cars()) {
            worstOffset = std::max(worstOffset, car->laneOffset);
            ASSERT_EQ(car->hits, 0)
                << "a traffic car hit something at " << ToString(car->transform().position());
            ASSERT_EQ(car->gameObject()->layer(), TrafficCar::kLayer);
            speeds += car->SpeedKmh();
            ++samples;
        }
    }
    EXPECT_EQ(Spawner()->Cars().size(), 20u);
    // Lanes are 3.5 m wide; through a turn a car may cut the curve a little.
    EXPECT_LT(worstOffset, 1.75f);
    EXPECT_GT(speeds / static_cast<float>(samples), 12.0f) << "the traffic is jammed";
}

// A car on an empty loop meets what stands in its lane: it stops short and waits, and drives
// on once the way is clear. A slower car ahead is followed at a distance instead.
TEST(Traffic, CarsStopForObstaclesAndFollowSlowerCars) {
    struct Case {
        const char* name;
        bool slowCarAhead;
    } cases[] = {{"a crate in the lane", false}, {"a slow car ahead", true}};
    for (const Case& c : cases) {
        TestTrack track;
        ASSERT_TRUE(track.loaded());
        Spawner()->carCount = 0;
        Runtime& rt = track.runtime();
        const RoadGraph& graph = RoadNetwork::Current()->graph();
        float distance = 0, along = 0;
        const int lane = graph.NearestLane({50, 0, -58}, {-1, 0, 0}, distance, along);
        auto prefab = AssetDatabase::Load<Prefab>("TrafficCarBlue");
        auto place = [&](float along) {
            GameObject* copy =
                rt.Instantiate(*prefab, graph.PointOnLane(lane, along),
                               Quaternion::LookRotation(graph.lanes()[lane].direction()));
            auto* car = copy->GetComponent<TrafficCar>();
            car->StartOnLane(lane, along);
            return car;
        };
        TrafficCar* follower = place(10);
        TrafficCar* leader = nullptr;
        GameObject* crate = nullptr;
        if (c.slowCarAhead) {
            leader = place(50);
            leader->cruiseSpeed = 15;
        } else {
            crate = rt.CreateObject("Crate");
            crate->transform().set_position(graph.PointOnLane(lane, 70) + Vector3(0, 0.75f, 0));
            crate->AddComponent<BoxCollider>()->size = {1.5f, 1.5f, 1.5f};
        }
        track.Run(c.slowCarAhead ? 10 : 20);
        EXPECT_EQ(follower->hits, 0) << c.name;
        const Vector3 ahead =
            leader ? leader->transform().position() : crate->transform().position();
        const float gap = Vector3::Distance(ahead, follower->transform().position());
        if (leader) {
            EXPECT_NEAR(follower->SpeedKmh(), 15, 3) << c.name;
            EXPECT_GT(gap, 4.2f + follower->stopGap) << c.name; // a car length and the gap
        } else {
            EXPECT_LT(follower->SpeedKmh(), 1) << c.name;
            EXPECT_TRUE(follower->waiting) << c.name;
            EXPECT_GT(gap, 2.1f + 0.75f + follower->stopGap - 1) << c.name;
            EXPECT_LT(gap, 2.1f + 0.75f + follower->stopGap + 3) << c.name;
            const Vector3 stoppedAt = follower->transform().position();
            Destroy(crate);
            track.Run(5);
            EXPECT_GT(Vector3::Distance(follower->transform().position(), stoppedAt), 20)
                << c.name << ": it stays put once the way is clear";
        }
    }
}

// The spawner keeps its cars near the player, under the container the game looks for, and
// replaces those the player leaves behind.
TEST(Traffic, SpawnerKeepsItsCarsAroundThePlayer) {
    TestTrack track;
    ASSERT_TRUE(track.loaded());
    track.Run(1);
    TrafficSpawner& spawner = *Spawner();
    GameObject* container = track.runtime().Find(TrafficSpawner::kContainerName);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->transform().childCount(), static_cast<size_t>(spawner.carCount));
    const Vector3 player = track.car()->transform().position();
    for (TrafficCar* car : spawner.Cars()) {
        EXPECT_EQ(car->transform().parent(), &container->transform());
        EXPECT_LT(Vector3::Distance(car->transform().position(), player), spawner.spawnRadius);
    }
    // Far from every road the traffic goes; back at the track it returns.
    track.car()->transform().set_position({900, 0, -100});
    track.Run(2);
    EXPECT_TRUE(spawner.Cars().empty());
    track.car()->transform().set_position(player);
    track.Run(2);
    EXPECT_EQ(spawner.Cars().size(), static_cast<size_t>(spawner.carCount));
    for (TrafficCar* car : spawner.Cars()) {
        EXPECT_GT(Vector3::Distance(car->transform().position(), player),
                  spawner.minSpawnDistance - 1);
    }
}

TEST(RoadGraph, ReadsLanesToTheRightAndRefusesBadFiles) {
    RoadGraph graph;
    std::string error;
    ASSERT_TRUE(graph.Parse(R"({"laneWidth": 4, "nodes": {"A": [0, 0, 0], "B": [100, 0, 0],
        "C": [100, 0, 100], "D": [200, 0, 0]},
        "roads": [{"from": "A", "to": "B"}, {"from": "B", "to": "C", "backLanes": 0},
                  {"from": "B", "to": "D", "speedLimit": 60}]})",
                            error))
        << error;
    ASSERT_EQ(graph.lanes().size(), 5u);
    // Heading +X the right-hand side is -Z; heading back, +Z.
    EXPECT_EQ(graph.lanes()[0].start, Vector3(0, 0, -2));
    EXPECT_EQ(graph.lanes()[1].start, Vector3(100, 0, 2));
    EXPECT_TRUE(graph.nodes()[1].IsJunction());
    EXPECT_FALSE(graph.nodes()[0].IsJunction());
    EXPECT_EQ(graph.lanes()[3].speedLimit, 60);
    // From A→B a car goes on to C or D, never straight back to A.
    EXPECT_EQ(graph.NextLanes(0), (std::vector<int>{2, 3}));
    // At a dead end it turns round.
    EXPECT_EQ(graph.NextLanes(3), (std::vector<int>{4}));

    struct Bad {
        const char* json;
        const char* says;
    } bad[] = {
        {"[]", "not a JSON object"},
        {R"({"nodes": {"A": [0, 0, 0]}, "roads": [{"from": "A", "to": "Z"}]})", "road 0"},
        {R"({"nodes": {"A": [0, 0, 0], "B": [0, 0, 0.5]}, "roads": [{"from": "A", "to": "B"}]})",
         "same place"},
        {R"({"nodes": {"A": [0, 0]}, "roads": []})", "node \"A\""},
        {R"({"laneWidth": -1, "nodes": {}, "roads": []})", "laneWidth"},
        {R"({"nodes": {"A": [0, 0, 0], "B": [9, 0, 0]},
             "roads": [{"from": "A", "to": "B", "lanes": 0, "backLanes": 0}]})",
         "no lanes"},
    };
    for (const Bad& b : bad) {
        RoadGraph g;
        EXPECT_FALSE(g.Parse(b.json, error)) << b.json;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

} // namespace
} // namespace cd::test
