#pragma once

#include <optional>
#include <string_view>

namespace cd {

// The player car's speed as the driving package's dashboard shows it: the speed label's text
// read as a whole 32-bit number. Empty when there is no dashboard or its text is not a whole
// number; the callers then skip what they were about to do.
std::optional<int> ParseWholeNumber(std::string_view text);
std::optional<int> DashboardSpeed();

} // namespace cd
