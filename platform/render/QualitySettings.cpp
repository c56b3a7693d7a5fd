#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <utility>

#include "platform/app/RuntimeWatch.h"

namespace cd {
namespace {

constexpr int kDefaultLevel = 5;

struct QualityState {
    int level = kDefaultLevel;
    std::vector<std::pair<int, std::function<void(int, bool)>>> listeners;
    int nextHandle = 1;
};

QualityState& State() {
    static QualityState state;
    static RuntimeWatch watch;
    if (watch.CheckNewRuntime()) {
        state.level = kDefaultLevel;
    }
    return state;
}

} // namespace

const std::vector<QualityLevel>& QualitySettings::levels() {
    // The game offers Low, Medium and High (levels 1, 2 and 5; "High" selects the Ultra preset)
    // and level 3 where a scene gives it a button. The steps trade the 3D view's resolution and
    // reach first, shadows next (none, then hard and near, then soft, sharper and further),
    // and anti-aliasing last. The 3D view fades into the sky's haze before its draw distance.
    static const std::vector<QualityLevel> presets = {
        {"Very Low", 0.5f, 150, false, 0, 0, 0, 0, false, ""},
        {"Low", 0.7f, 250, false, 0, 0, 1, 0, false, "Low"},
        {"Medium", 0.85f, 400, true, 45, 0, 2, 1024, false, "Medium"},
        {"High", 1.0f, 600, true, 70, 2, 3, 2048, true, ""},
        {"Very High", 1.0f, 800, true, 100, 4, 4, 2048, true, ""},
        {"Ultra", 1.0f, 1000, true, 120, 8, 4, 2048, true, "High"},
    };
    return presets;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const QualityLevel& level : levels()) {
        out.push_back(level.name);
    }
    return out;
}

int QualitySettings::GetQualityLevel() {
    return State().level;
}

const QualityLevel& QualitySettings::current() {
    return levels()[State().level];
}

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    QualityState& state = State();
    state.level = std::clamp(level, 0, static_cast<int>(levels().size()) - 1);
    auto listeners = state.listeners; // a listener may remove itself
    for (const auto& [handle, fn] : listeners) {
        fn(state.level, applyExpensiveChanges);
    }
}

int QualitySettings::AddChangeListener(std::function<void(int, bool)> fn) {
    QualityState& state = State();
    state.listeners.emplace_back(state.nextHandle, std::move(fn));
    return state.nextHandle++;
}

void QualitySettings::RemoveChangeListener(int handle) {
    std::erase_if(State().listeners, [handle](const auto& l) { return l.first == handle; });
}

} // namespace cd
