#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "gameplay/GameplayHandler.h"
#include "missions/ItemsScript.h"
#include "missions/SpeedCameraTrigger.h"
#include "platform/driving/Dashboard.h"
#include "platform/pedestrians/Pedestrian.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/ui/Text.h"

namespace cd {
namespace {

// The city in traffic mode, a few seconds in, with the dashboard reading far above every
// camera's asked speed: only the player car's body may pay or collect.
class NonPlayerBodies : public ::testing::Test {
protected:
    std::unique_ptr<Store> store = Store::OpenInMemory();
    std::unique_ptr<Runtime> runtime;

    void SetUp() override {
        Prefs::Install(store.get());
        PlayerRecord::SetInt(PlayerRecord::ShowTraffic, 1);
        Prefs::CommitPending();
        runtime = std::make_unique<Runtime>();
        ASSERT_TRUE(runtime->LoadSceneNow("Gameplay"));
        for (int i = 0; i < 180; ++i) {
            runtime->Frame(1.0 / 60);
        }
    }
    void TearDown() override {
        runtime.reset();
        Prefs::Install(nullptr);
    }

    static void ShowSpeed(int kmh) { Dashboard::Current()->speedLabel->text = std::to_string(kmh); }

    // Every collider of the first component of type T found in the scene.
    template <class T> static std::vector<Collider*> CollidersOf() {
        T* owner = FindObjectOfType<T>();
        return owner ? owner->gameObject()->template GetComponentsInChildren<Collider>(true)
                     : std::vector<Collider*>{};
    }
};

TEST_F(NonPlayerBodies, TrafficCarsAndPeopleNeitherTripCamerasNorTakePickups) {
    std::vector<Collider*> others = CollidersOf<TrafficCar>();
    std::vector<Collider*> people = CollidersOf<Pedestrian>();
    others.insert(others.end(), people.begin(), people.end());
    ASSERT_GE(others.size(), 3u) << "a traffic car's body and a person's body and zone";

    auto* camera = FindObjectOfType<SpeedCameraTrigger>();
    auto* item = FindObjectOfType<ItemsScript>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(item, nullptr);
    ShowSpeed(200);
    for (Collider* other : others) {
        SCOPED_TRACE(other->gameObject()->Path());
        camera->OnTriggerEnter(other);
        item->OnTriggerEnter(other);
        Prefs::CommitPending();
        EXPECT_EQ(PlayerRecord::GetInt(PlayerRecord::TotalCash), 0);
        EXPECT_TRUE(camera->Parent->activeSelf());
        EXPECT_TRUE(item->gameObject()->activeSelf());
        EXPECT_NE(PlayerRecord::GetInt(item->name()), 1);
    }

    // The same calls with the player's car do pay and collect: the calls above reached the rules.
    auto* player = GameplayHandler::instance->playerCar->GetComponent<Collider>();
    ASSERT_NE(player, nullptr);
    camera->OnTriggerEnter(player);
    item->OnTriggerEnter(player);
    EXPECT_GT(PlayerRecord::GetInt(PlayerRecord::TotalCash), 0);
    EXPECT_FALSE(camera->Parent->activeSelf());
    EXPECT_EQ(PlayerRecord::GetInt(item->name()), 1);
}

} // namespace
} // namespace cd
