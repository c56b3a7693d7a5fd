#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// A car's six upgrade levels (0..3), bought level by level for cash on the upgrades screen.
// The levels are bookkeeping and display; nothing else reads them.
class Upgrades : public Component {
    CD_COMPONENT(Upgrades, Component)
public:
    static constexpr int kMaxLevel = 3;
    static constexpr int kKinds = 6;

    // The car model enabled last, which is the shown car.
    static inline Ref<Upgrades> instance;

    std::string carName;
    std::vector<int> EnginePrice, TurboPrice, BreakPrice, SuspensionPrice, WheelsPrice, NitroPrice;
    int EngineLevel = 0, TurboLevel = 0, BreakLevel = 0, SuspensionLevel = 0, WheelsLevel = 0,
        NitroLevel = 0;

    static void Reflect(Reflector<Upgrades>& r);
    void OnEnable() override;

    void CheckUpgrades();
    void ApplyUpgrades(int index);

    int& LevelOf(int index);
    const std::vector<int>& PricesOf(int index) const;

private:
    void ShowUpgrade(int index);
    void ReportShortLists() const;
};

} // namespace cd
