/*
 * Runs pedestrians in a live Runtime, first one walker on a hand-made path, then the population of
 * the TestTrack scene. Positions and headings are checked after set stretches of 1/60 s frames, so
 * the expected values follow from walkSpeed and the time played. The second test ends by driving
 * the player's car through one person, with a TriggerListener on that person recording what the
 * physics reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/pedestrians/Pedestrian.h"
#include "platform/pedestrians/PedestrianPopulation.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "tests/platform/driving/TestTrack.h"

namespace cd::test {

// Hears the trigger volumes of the object it sits on, as the game's pedestrian rules do.
class TriggerListener : public Component {
    CD_COMPONENT(TriggerListener, Component)
public:
    // Kept in the order heard, so a test can check order and number together.
    std::vector<std::string> heard; // "enter TAG", "exit TAG"
    void OnTriggerEnter(Collider* other) override {
        heard.push_back("enter " + other->gameObject()->tag());
    }
    void OnTriggerExit(Collider* other) override {
        heard.push_back("exit " + other->gameObject()->tag());
    }
};
CD_REGISTER(TriggerListener)

namespace {

void Play(Runtime& rt, double seconds) {
    // Adding 0.5 rounds to the nearest frame; a product such as 3.1 * 60 landing just under 186
    // would otherwise lose one.
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) {
        rt.Frame(1.0 / 60);
    }
}

// Degrees about the vertical axis: 90 faces +X and 270 faces -X.
float Heading(const GameObject& o) {
    return o.transform().eulerAngles().y;
}

TEST(Pedestrian, WalksToThePathEndTurnsRoundAndWalksBack) {
    Runtime rt;
    GameObject* person = rt.CreateObject("Walker");
    person->set_layer(Pedestrian::kLayer);
    person->AddComponent<CapsuleCollider>()->isTrigger = true;
    auto* walker = person->AddComponent<Pedestrian>();
    walker->WalkPath({{{0, 0, 0}, {10, 0, 0}}, false}, 0, true);
    walker->walkSpeed = 2;

    Play(rt, 2);
    // 2 m/s for 2 s is 4 m.
    EXPECT_NEAR(person->transform().position().x, 4, 0.1f);
    EXPECT_NEAR(Heading(*person), 90, 0.5f);
    // The 6 m left take 3 s, so this stops just after arrival, while the walker is still at the
    // end point.
    Play(rt, 3.1);
    EXPECT_NEAR(person->transform().position().x, 10, 0.01f) << "it stops at the end";
    Play(rt, 1);
    EXPECT_FALSE(walker->turning);
    EXPECT_NEAR(Heading(*person), 270, 0.5f) << "it has turned round";
    Play(rt, 2);
    // Two seconds would cover 4 m at full pace; asking for more than 2 m leaves slack around the
    // turn.
    EXPECT_LT(person->transform().position().x, 10 - 2);
    EXPECT_FALSE(walker->forward);
}

// The test ground's people stand on its sidewalks, on layer 12, carrying a body volume and a
// wider zone; a car driven through one enters and leaves its volumes once each.
TEST(Pedestrian, PopulationWalksTheSidewalksWithTriggerVolumes) {
    TestTrack track;
    ASSERT_TRUE(track.loaded());
    track.Run(1.0 / 60); // the population comes out before its first frame
    auto* population = FindObjectOfType<PedestrianPopulation>();
    ASSERT_NE(population, nullptr);
    const std::vector<Pedestrian*> people = population->People();
    ASSERT_EQ(static_cast<int>(people.size()), population->count);
    auto onSidewalk = [&](const Vector3& p) {
        for (const SidewalkPath& path : population->sidewalks().paths) {
            // Samples lie 0.25 m apart, so a point on the path is about 0.125 m from one at most,
            // well within the 0.3 m allowed.
            for (float s = 0; s < path.Length(); s += 0.25f) {
                if (Vector3::Distance(path.PointAt(s), p) < 0.3f) {
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<Vector3> start;
    for (Pedestrian* p : people) {
        EXPECT_EQ(p->gameObject()->layer(), Pedestrian::kLayer);
        int triggers = 0;
        for (Collider* c : p->gameObject()->GetComponentsInChildren<Collider>()) {
            // The bool adds 0 or 1. The search takes in child objects, so volumes placed below the
            // person count too.
            triggers += c->isTrigger && c->gameObject()->layer() == Pedestrian::kLayer;
        }
        EXPECT_EQ(triggers, 2);
        // Stored in the order of people, so the same index pairs them after the walk.
        start.push_back(p->transform().position());
    }
    track.Run(10);
    for (size_t i = 0; i < people.size(); ++i) {
        const Vector3 now = people[i]->transform().position();
        EXPECT_TRUE(onSidewalk(now)) << "off the sidewalk at " << ToString(now);
        EXPECT_GT(Vector3::Distance(now, start[i]), 5) << "standing still at " << ToString(now);
    }

    Pedestrian* target = people.front();
    // Standing still keeps the person where the car is about to be aimed.
    target->walkSpeed = 0;
    auto* listener = target->gameObject()->AddComponent<TriggerListener>();
    RaycastCar* car = track.car();
    const Vector3 at = target->transform().position();
    // The car starts 25 m away on the -X side, turned 90 degrees to face +X and so the person.
    car->transform().SetPositionAndRotation(at + Vector3(-25, 0, 0), Quaternion::Euler(0, 90, 0));
    car->HoldSpeed(40);
    // Long enough for the car to pass right through; stopping inside would leave the exit unheard.
    track.Run(4);
    // The whole list is compared, so a repeated enter or a touch by anything else fails as well.
    // The person carries two volumes, yet one enter and one exit are expected here.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"enter Player", "exit Player"}));
}

} // namespace
} // namespace cd::test
