#include <gtest/gtest.h>

#include "garage/BrushPaint.h"
#include "garage/DragMouseOrbitAutomated.h"
#include "garage/Upgrades.h"
#include "garage/VehicleSelection.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"

namespace cd {
namespace {

TEST(DragMouseOrbitAutomated, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    } cases[] = {
        {10, 1, 20, 10},      {0, 1, 20, 1},    {25, 1, 20, 20},       {-370, -360, 360, -10},
        {370, -360, 360, 10}, {-365, 1, 20, 1}, {725, -360, 360, 360},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(DragMouseOrbitAutomated::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in " << c.min << ".." << c.max;
    }
}

// The hue strip's six bands with the default rectangles (20 to 120 high): the first is empty,
// and each colour runs from its lower bound to its upper one.
TEST(BrushPaint, HueStripBands) {
    BrushPaint brush;
    struct Case {
        float v;
        Color expected;
    } cases[] = {
        {20, {1, 1, 0, 1}},    {30, {0.5f, 1, 0, 1}}, {40, {0, 1, 0, 1}},     {50, {0, 1, 0.5f, 1}},
        {70, {0, 0.5f, 1, 1}}, {90, {0.5f, 0, 1, 1}}, {110, {1, 0, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        Color got = brush.HueAt(c.v);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5) << "v " << c.v;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5) << "v " << c.v;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5) << "v " << c.v;
    }
}

// A shop of one car: the right arrow only clicks and hides itself, the left one stays hidden.
TEST(VehicleSelection, OneCarArrowsOnlyHideThemselves) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    {
        Runtime rt;
        GameObject* spot = rt.CreateObject("SpawnPoint");
        GameObject* left = rt.CreateObject("LeftBtn");
        GameObject* right = rt.CreateObject("RightBtn");
        auto* shop = rt.CreateObject("Shop")->AddComponent<VehicleSelection>();
        shop->SpawnPoint = spot;
        shop->LeftBtn = left;
        shop->RightBtn = right;
        shop->Cars = {AssetDatabase::Load<Prefab>("Garage0Hatchback")};
        shop->Price = {0};
        shop->Name = {"Hatchback"};
        ASSERT_TRUE(shop->Cars[0]);
        rt.Frame(1.0 / 60);
        GameObject* shown = shop->TempCar.get();
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(left->activeSelf());
        shop->RightBtnFun();
        EXPECT_EQ(shop->carindex, 0);
        EXPECT_FALSE(right->activeSelf());
        EXPECT_TRUE(left->activeSelf());
        EXPECT_EQ(shop->TempCar.get(), shown) << "the one car is not made again";
        EXPECT_EQ(Prefs::GetInt("Car0"), 1);
    }
    Prefs::Install(nullptr);
}

// A price list shorter than three levels: said once, naming the car and the list, and the
// missing levels are never bought (no debit, no level), while the priced ones still are.
TEST(Upgrades, AShortPriceListSellsOnlyThePricedLevels) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    LogRecorder log;
    {
        Runtime rt;
        GameObject* car = rt.CreateObject("Car");
        car->SetActive(false);
        auto* upgrades = car->AddComponent<Upgrades>();
        upgrades->carName = "Van";
        upgrades->EnginePrice = {100};
        for (auto* list : {&upgrades->TurboPrice, &upgrades->BreakPrice, &upgrades->SuspensionPrice,
                           &upgrades->WheelsPrice, &upgrades->NitroPrice}) {
            *list = {1, 2, 3};
        }
        Prefs::SetInt("TotalCash", 1000);
        car->SetActive(true);
        EXPECT_TRUE(log.Contains("Van's EnginePrice has 1 prices, not 3"));
        upgrades->ApplyUpgrades(0);
        EXPECT_EQ(Prefs::GetInt("VanEngineLevel"), 1);
        EXPECT_EQ(Prefs::GetInt("TotalCash"), 900);
        upgrades->ApplyUpgrades(0);
        EXPECT_EQ(Prefs::GetInt("VanEngineLevel"), 1);
        EXPECT_EQ(Prefs::GetInt("TotalCash"), 900);
    }
    Prefs::Install(nullptr);
}

} // namespace
} // namespace cd
