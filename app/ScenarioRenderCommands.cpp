#include "app/ScenarioRunner.h"
#include "platform/render/QualitySettings.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

// `set-quality N`: switches the graphics quality level as the settings' buttons do, for
// scripts that compare what the levels draw.
ScenarioCommand setQuality("set-quality", [](ScenarioRunner&, const Line& l) -> std::string {
    int level = 0;
    int last = static_cast<int>(QualitySettings::levels().size()) - 1;
    if (l.args.size() != 1 || !scenario::ParseInt(l.args[0], level)) {
        return "usage: set-quality N";
    }
    if (level < 0 || level > last) {
        return "set-quality: no level " + l.args[0] + " (0 to " + std::to_string(last) + ")";
    }
    QualitySettings::SetQualityLevel(level, true);
    return "";
});

} // namespace
} // namespace cd
