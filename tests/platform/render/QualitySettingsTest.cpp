/*
 * Checks the process-wide quality level: switching it, the order of its presets and how long a
 * choice lasts. The level is static state, yet each test creates its own Runtime where it switches
 * levels, and a new Runtime starts again at the top level. Listeners are called on a switch with
 * the level that took effect.
 */
#include <gtest/gtest.h>

#include "platform/render/QualitySettings.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

TEST(QualitySettings, SwitchingALevelAppliesItsPresetAndTellsTheRenderer) {
    Runtime runtime;
    std::vector<std::pair<int, bool>> heard;
    // The listener holds a reference to the local `heard`, so it must be removed before the test
    // returns. The checks in between are non-fatal, which means the removal is reached even when
    // one fails.
    int handle = QualitySettings::AddChangeListener(
        [&](int level, bool expensive) { heard.emplace_back(level, expensive); });

    QualitySettings::SetQualityLevel(1, true);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(QualitySettings::current().name, "Low");
    EXPECT_FALSE(QualitySettings::current().shadows);
    QualitySettings::SetQualityLevel(42, false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5) << "clamped to the last level";
    // The listener gets the clamped 5, not the requested 42, and the second argument arrives as it
    // was passed.
    EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{1, true}, {5, false}}));
    QualitySettings::RemoveChangeListener(handle);
}

TEST(QualitySettings, PresetsGrowInCostFromVeryLowToUltra) {
    const auto& levels = QualitySettings::levels();
    ASSERT_EQ(QualitySettings::names(), (std::vector<std::string>{"Very Low", "Low", "Medium",
                                                                  "High", "Very High", "Ultra"}));
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].resolutionScale, levels[i - 1].resolutionScale);
        // Draw distance must rise strictly at each step, while the other values may stay equal
        // between neighbouring levels.
        EXPECT_GT(levels[i].drawDistance, levels[i - 1].drawDistance);
        EXPECT_GE(levels[i].antiAliasing, levels[i - 1].antiAliasing);
        EXPECT_GE(levels[i].shadowDistance, levels[i - 1].shadowDistance);
    }
}

TEST(QualitySettings, HoldsAcrossScenesAndStartsAtUltraInANewRuntime) {
    {
        Runtime first;
        QualitySettings::SetQualityLevel(2);
        first.LoadSceneNow("DoesNotExist"); // the level is run-wide, whatever the scene
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    }
    Runtime second;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
}

} // namespace
} // namespace cd::test
