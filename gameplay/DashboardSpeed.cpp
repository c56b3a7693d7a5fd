/*
 * Reads a speed out of the dashboard's display: DashboardSpeed looks the dashboard up afresh on
 * each call and hands its label text to ParseWholeNumber, which yields a value only if the entire
 * text converts.
 */
#include "gameplay/DashboardSpeed.h"

#include <charconv>

#include "platform/driving/Dashboard.h"
#include "platform/ui/Text.h"

namespace cd {

std::optional<int> ParseWholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int value = 0;
    // from_chars takes neither spaces nor a leading plus, hence the trimming above. It must also
    // stop at the very end: " +42 " gives 42, while "42.5" stops at the dot and gives nothing.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> DashboardSpeed() {
    Dashboard* dashboard = Dashboard::Current();
    if (!dashboard || !dashboard->speedLabel) {
        return std::nullopt;
    }
    return ParseWholeNumber(dashboard->speedLabel->text);
}

} // namespace cd
