#pragma once

#include <string>
#include <string_view>

namespace cd {

// Every key of the player's stored record, spelled as the stored files have them (keys are
// exact and case-sensitive; `BreakLevel` is the brake's key).
namespace PlayerRecord {

inline constexpr std::string_view TotalCash = "TotalCash";
inline constexpr std::string_view TotalCoin = "TotalCoin";
inline constexpr std::string_view TotalCup = "TotalCup";
inline constexpr std::string_view TotalGift = "TotalGift";
inline constexpr std::string_view TotalDiamond = "TotalDiamond";
inline constexpr std::string_view SelectedVehicle = "SelectedVehicle";
inline constexpr std::string_view ShowTraffic = "ShowTraffic";
inline constexpr std::string_view GameSound = "GameSound";
inline constexpr std::string_view Graphics = "Graphics";
inline constexpr std::string_view VehicleControls = "VehicleControls";
inline constexpr std::string_view RateUs = "RateUs";
inline constexpr std::string_view RatingComplete = "RatingComplete";
inline constexpr std::string_view InstallId = "[qv].uid";

// Upgrade parts, each stored as carName + part.
inline constexpr std::string_view EngineLevel = "EngineLevel";
inline constexpr std::string_view TurboLevel = "TurboLevel";
inline constexpr std::string_view BreakLevel = "BreakLevel";
inline constexpr std::string_view SuspensionLevel = "SuspensionLevel";
inline constexpr std::string_view WheelsLevel = "WheelsLevel";
inline constexpr std::string_view NitroLevel = "NitroLevel";

// "Car3": whether the car with that index is owned.
std::string CarOwnedKey(int carIndex);
// carName + "Skin": the sticker on that car.
std::string SkinKey(std::string_view carName);
// carName + part, e.g. "SedanEngineLevel".
std::string UpgradeKey(std::string_view carName, std::string_view part);
// "SelectedWheels_" + carName: the name comes after the fixed word here.
std::string SelectedWheelsKey(std::string_view carName);

// Stored integers and strings, read at the moment of use and written at the event.
int GetInt(std::string_view key);
void SetInt(std::string_view key, int value);
std::string GetString(std::string_view key);
void SetString(std::string_view key, std::string_view value);
// Reads the balance under `key`, adds `amount` and writes the sum back. The sum stops at the
// 32-bit limits instead of wrapping, so a huge balance never turns negative.
void AddToBalance(std::string_view key, int amount);
// AddToBalance on TotalCash.
void AddCash(int amount);

} // namespace PlayerRecord
} // namespace cd
