/*
 * Sells upgrades for one car and keeps the garage screen in step with them. On enable the
 * component becomes the shared instance, logs price lists that are too short and reads its levels
 * from PlayerRecord. ApplyUpgrades checks a purchase against the level in memory, writes the cash
 * and the new level to the record, then calls CheckUpgrades, which reads the levels back and
 * redraws each kind through ShowUpgrade. One kind index, 0 to 5, ties together the record keys,
 * levels, price lists and Garage widgets.
 */
#include "garage/Upgrades.h"

#include "core/PlayerRecord.h"
#include "garage/Garage.h"
#include "garage/VehicleSelection.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// The order here is the kind index. It must match kListName, LevelOf, PricesOf and the Garage
// accessors, or a purchase would charge for one kind and raise another.
constexpr std::string_view kSuffix[Upgrades::kKinds] = {
    PlayerRecord::EngineLevel,     PlayerRecord::TurboLevel,  PlayerRecord::BreakLevel,
    PlayerRecord::SuspensionLevel, PlayerRecord::WheelsLevel, PlayerRecord::NitroLevel};
constexpr const char* kListName[Upgrades::kKinds] = {
    "EnginePrice", "TurboPrice", "BreakPrice", "SuspensionPrice", "WheelsPrice", "NitroPrice"};

} // namespace

void Upgrades::Reflect(Reflector<Upgrades>& r) {
    r.Field("carName", &Upgrades::carName)
        .Field("EnginePrice", &Upgrades::EnginePrice)
        .Field("TurboPrice", &Upgrades::TurboPrice)
        .Field("BreakPrice", &Upgrades::BreakPrice)
        .Field("SuspensionPrice", &Upgrades::SuspensionPrice)
        .Field("WheelsPrice", &Upgrades::WheelsPrice)
        .Field("NitroPrice", &Upgrades::NitroPrice)
        .Field("EngineLevel", &Upgrades::EngineLevel)
        .Field("TurboLevel", &Upgrades::TurboLevel)
        .Field("BreakLevel", &Upgrades::BreakLevel)
        .Field("SuspensionLevel", &Upgrades::SuspensionLevel)
        .Field("WheelsLevel", &Upgrades::WheelsLevel)
        .Field("NitroLevel", &Upgrades::NitroLevel)
        .Op("CheckUpgrades", &Upgrades::CheckUpgrades)
        .Op("ApplyUpgrades", &Upgrades::ApplyUpgrades);
}

void Upgrades::OnEnable() {
    instance = this;
    ReportShortLists();
    CheckUpgrades();
}

// Returns a reference so that CheckUpgrades can write through it. The index is not checked here;
// callers keep it within 0 to kKinds - 1.
int& Upgrades::LevelOf(int index) {
    int* levels[kKinds] = {&EngineLevel,     &TurboLevel,  &BreakLevel,
                           &SuspensionLevel, &WheelsLevel, &NitroLevel};
    return *levels[index];
}

const std::vector<int>& Upgrades::PricesOf(int index) const {
    const std::vector<int>* lists[kKinds] = {&EnginePrice,     &TurboPrice,  &BreakPrice,
                                             &SuspensionPrice, &WheelsPrice, &NitroPrice};
    return *lists[index];
}

void Upgrades::ReportShortLists() const {
    for (int i = 0; i < kKinds; ++i) {
        // prices[level] is the cost of going from level to level + 1, so a full list needs three
        // entries; with two, level 2 cannot be raised.
        if (PricesOf(i).size() < kMaxLevel) {
            Log::Error("Upgrades: " + carName + "'s " + kListName[i] + " has " +
                       std::to_string(PricesOf(i).size()) +
                       " prices, not 3; its missing levels cannot be bought");
        }
    }
}

void Upgrades::CheckUpgrades() {
    for (int i = 0; i < kKinds; ++i) {
        LevelOf(i) = PlayerRecord::GetInt(PlayerRecord::UpgradeKey(carName, kSuffix[i]));
        ShowUpgrade(i);
    }
}

// The buttons and extras are the garage's, shared by every car: each is set both ways from
// the shown car's level, so one car's top level never carries over to the next car shown.
void Upgrades::ShowUpgrade(int index) {
    Garage* garage = Garage::instance;
    if (!garage) {
        return;
    }
    int level = LevelOf(index);
    const std::vector<int>& prices = PricesOf(index);
    // The recorded level may be negative or past the end of a short list; this guards the
    // prices[level] read below.
    bool priced = level >= 0 && level < static_cast<int>(prices.size());
    bool buyable = level < kMaxLevel && priced;
    if (Button* button = garage->BuyButton(index)) {
        button->interactable = buyable;
    }
    if (GameObject* extras = garage->Extras(index)) {
        extras->SetActive(level < kMaxLevel);
    }
    if (level < kMaxLevel && priced) {
        if (Text* label = garage->PriceLabel(index)) {
            label->text = std::to_string(prices[level]);
        }
    }
}

void Upgrades::ApplyUpgrades(int index) {
    if (index < 0 || index >= kKinds) {
        CheckUpgrades();
        return;
    }
    int level = LevelOf(index);
    const std::vector<int>& prices = PricesOf(index);
    // Repeats ShowUpgrade's limits, since this operation does not look at the button's
    // interactable flag.
    if (level < 0 || level >= kMaxLevel || level >= static_cast<int>(prices.size())) {
        CheckUpgrades();
        return;
    }
    // For example, with prices {100, 200, 300}, level 1 and cash 250, the price is 200, the cash
    // becomes 50 and the level 2.
    int price = prices[level];
    int cash = PlayerRecord::GetInt(PlayerRecord::TotalCash);
    if (price > cash) {
        if (VehicleSelection* shop = VehicleSelection::instance) {
            if (shop->MainSelectionPanel) {
                shop->MainSelectionPanel->SetActive(false);
            }
            if (shop->WarningPanel) {
                shop->WarningPanel->SetActive(true);
            }
        }
        CheckUpgrades();
        return;
    }
    Garage* garage = Garage::instance;
    PlayerRecord::SetInt(PlayerRecord::TotalCash, cash - price);
    // CheckUpgrades below replaces this with the next price, unless no further level can be
    // bought; then the price just paid stays on the label.
    if (Text* label = garage ? garage->PriceLabel(index) : nullptr) {
        label->text = std::to_string(price);
    }
    PlayerRecord::SetInt(PlayerRecord::UpgradeKey(carName, kSuffix[index]), level + 1);
    if (garage && garage->UpgradesAudioSource && garage->UpgradeSuccess) {
        garage->UpgradesAudioSource->PlayOneShot(garage->UpgradeSuccess);
    }
    CheckUpgrades();
}

CD_REGISTER(Upgrades)

} // namespace cd
