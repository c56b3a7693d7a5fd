/*
 * Builds the record's key names and passes reads and writes straight to Prefs, holding no copy of
 * its own. Balance changes are a read, a clamped sum and a write.
 */
#include "core/PlayerRecord.h"

#include <cstdint>
#include <limits>

#include "platform/store/Store.h"

namespace cd::PlayerRecord {

std::string CarOwnedKey(int carIndex) {
    return "Car" + std::to_string(carIndex);
}
std::string SkinKey(std::string_view carName) {
    return std::string(carName) + "Skin";
}
std::string UpgradeKey(std::string_view carName, std::string_view part) {
    return std::string(carName) + std::string(part);
}
std::string SelectedWheelsKey(std::string_view carName) {
    return "SelectedWheels_" + std::string(carName);
}

int GetInt(std::string_view key) {
    return Prefs::GetInt(key);
}
void SetInt(std::string_view key, int value) {
    Prefs::SetInt(key, value);
}
std::string GetString(std::string_view key) {
    return Prefs::GetString(key);
}
void SetString(std::string_view key, std::string_view value) {
    Prefs::SetString(key, value);
}
void AddToBalance(std::string_view key, int amount) {
    // Widened to 64 bits before adding, so the sum itself cannot overflow: 2147483647 + 1 gives
    // 2147483648, which is then stored as 2147483647. A negative amount subtracts, down to the
    // lower limit.
    int64_t sum = int64_t{GetInt(key)} + amount;
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    constexpr int64_t kMin = std::numeric_limits<int>::min();
    SetInt(key, static_cast<int>(sum > kMax ? kMax : (sum < kMin ? kMin : sum)));
}
void AddCash(int amount) {
    AddToBalance(TotalCash, amount);
}

} // namespace cd::PlayerRecord
