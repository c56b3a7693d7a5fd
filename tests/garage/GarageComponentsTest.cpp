#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "garage/BrushPaint.h"
#include "garage/DragMouseOrbitAutomated.h"
#include "garage/Upgrades.h"
#include "garage/VehicleSelection.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "platform/ui/Text.h"
#include "tests/TempDir.h"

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

// The garage scene with one car's template missing and another's model (an asset folder of its
// own: the real assets, a copy of the scene naming a template that does not exist, and a
// template naming a model that does not exist).
struct GarageWithAMissingCar {
    static constexpr int kMissing = 3;
    static constexpr int kNoModel = 5;
    test::TempDir folder{"cd-garage"};
    std::filesystem::path previousRoot = AssetDatabase::Root();

    GarageWithAMissingCar() {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(previousRoot)) {
            auto name = entry.path().filename();
            if (name != "scenes" && name != "templates") {
                fs::create_directory_symlink(fs::absolute(entry.path()), folder.path() / name);
            }
        }
        // The real templates, and one whose model file does not exist.
        fs::create_directories(folder.path() / "templates");
        for (const auto& entry : fs::directory_iterator(previousRoot / "templates")) {
            fs::create_symlink(fs::absolute(entry.path()),
                               folder.path() / "templates" / entry.path().filename());
        }
        auto car = AssetDatabase::ReadText(previousRoot / "templates" / "Garage5Coupe.json");
        Json noModel = Json::parse(*car);
        noModel["model"] = "cars/NoSuchModel";
        std::ofstream(folder.path() / "templates" / "GarageNoModel.json") << noModel.dump();
        fs::create_directories(folder.path() / "scenes");
        auto text = AssetDatabase::ReadText(previousRoot / "scenes" / "Garage_SingleCar.json");
        Json scene = Json::parse(*text);
        ReplaceCar(scene);
        std::ofstream(folder.path() / "scenes" / "Garage_SingleCar.json") << scene.dump();
        AssetDatabase::Clear();
        AssetDatabase::SetRoot(folder.path());
    }
    ~GarageWithAMissingCar() {
        AssetDatabase::Clear();
        AssetDatabase::SetRoot(previousRoot);
    }
    static void ReplaceCar(Json& node) {
        if (node.is_object()) {
            if (node.contains("Cars") && node["Cars"].is_array()) {
                node["Cars"][kMissing] = "GarageNoSuchCar";
                node["Cars"][kNoModel] = "GarageNoModel";
            }
            for (auto& [key, value] : node.items()) {
                ReplaceCar(value);
            }
        } else if (node.is_array()) {
            for (auto& value : node) {
                ReplaceCar(value);
            }
        }
    }
};

// A car template missing from the shop's list: the scene still loads, the error names the
// template, the entry shows as unavailable (nothing to buy or select, nothing stored or
// debited), and the cars around it are shown, bought and selected as before.
TEST(VehicleSelection, AMissingCarTemplateLeavesTheRestOfTheShopWorking) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    LogRecorder log;
    {
        GarageWithAMissingCar assets;
        Runtime rt;
        ASSERT_TRUE(rt.LoadSceneNow("Garage_SingleCar"));
        rt.Frame(1.0 / 60);
        rt.Frame(1.0 / 60);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GarageNoSuchCar\""));
        VehicleSelection* shop = VehicleSelection::instance;
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(shop->CarCount(), 10) << "the entry is kept: indices are shared with the city";
        Prefs::SetInt("TotalCash", 1000000);
        Prefs::SetInt("SelectedVehicle", 7);
        while (shop->carindex < GarageWithAMissingCar::kMissing) {
            ASSERT_NE(shop->TempCar.get(), nullptr) << "car " << shop->carindex;
            shop->RightBtnFun();
            rt.Frame(1.0 / 60);
        }
        EXPECT_EQ(shop->TempCar.get(), nullptr);
        EXPECT_EQ(shop->StatusText->text, "Status: Unavailable");
        EXPECT_FALSE(shop->buyBtn->activeSelf());
        EXPECT_FALSE(shop->selectbtn->activeSelf());
        shop->BuyBtn();
        shop->SelectBtn();
        rt.Frame(1.0 / 60);
        EXPECT_EQ(Prefs::GetInt("TotalCash"), 1000000);
        EXPECT_EQ(Prefs::GetInt("Car3"), 0);
        EXPECT_EQ(Prefs::GetInt("SelectedVehicle"), 7);
        EXPECT_EQ(shop->StatusText->text, "Status: Unavailable") << "still, a frame later";

        shop->RightBtnFun();
        rt.Frame(1.0 / 60);
        ASSERT_NE(shop->TempCar.get(), nullptr) << "the next car is shown";
        shop->BuyBtn();
        rt.Frame(1.0 / 60);
        EXPECT_EQ(Prefs::GetInt("Car4"), 1);
        EXPECT_EQ(shop->StatusText->text, "Status: OWNED");
        // A template whose model is missing is unavailable once it fails to be made.
        shop->RightBtnFun();
        rt.Frame(1.0 / 60);
        EXPECT_EQ(shop->carindex, GarageWithAMissingCar::kNoModel);
        EXPECT_EQ(shop->TempCar.get(), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GarageNoModel\" cannot be made"));
        EXPECT_EQ(shop->StatusText->text, "Status: Unavailable");
        shop->BuyBtn();
        rt.Frame(1.0 / 60);
        EXPECT_EQ(Prefs::GetInt("Car5"), 0);
        EXPECT_EQ(Prefs::GetInt("TotalCash"), 1000000 - 20000) << "only car 4 was paid for";
        shop->RightBtnFun();
        rt.Frame(1.0 / 60);
        EXPECT_NE(shop->TempCar.get(), nullptr);
        for (int i = 0; i < 4; ++i) {
            shop->LeftBtnFun();
        }
        rt.Frame(1.0 / 60);
        EXPECT_EQ(shop->carindex, 2);
        EXPECT_NE(shop->TempCar.get(), nullptr) << "and back past both";
    }
    Prefs::Install(nullptr);
}

} // namespace
} // namespace cd
