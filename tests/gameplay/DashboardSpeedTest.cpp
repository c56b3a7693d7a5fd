#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gameplay/DashboardSpeed.h"

namespace cd {
namespace {

// The speed rules act only on a label that holds a whole 32-bit number; anything else makes
// them skip that moment rather than act on a wrong reading.
TEST(DashboardSpeed, ReadsOnlyWholeThirtyTwoBitNumbers) {
    struct Case {
        std::string text;
        std::optional<int> speed;
    };
    const Case cases[] = {
        {"0", 0},
        {"87", 87},
        {" 120 ", 120},
        {"+40", 40},
        {"-12", -12},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"12.5", std::nullopt},
        {"99 km/h", std::nullopt},
        {"fast", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseWholeNumber(c.text), c.speed) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace cd
