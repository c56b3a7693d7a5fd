#include <cmath>

#include "app/ScenarioRunner.h"
#include "platform/render/QualitySettings.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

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

// `screen-size W H`: the screen the layout fits. Headless it sets the size the widgets see;
// in a window the window itself takes that size (the desktop's own command).
ScenarioCommand screenSize("screen-size", [](ScenarioRunner&, const Line& l) -> std::string {
    int w = 0, h = 0;
    if (l.args.size() != 2 || !scenario::ParseInt(l.args[0], w) ||
        !scenario::ParseInt(l.args[1], h) || w < 64 || h < 64) {
        return "usage: screen-size W H (each at least 64)";
    }
    Screen::SetResolution(w, h);
    return "";
});

std::string RectText(const Rect& r) {
    auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return n(r.x) + "," + n(r.y) + " " + n(r.width) + "x" + n(r.height);
}

// `expect-on-screen TARGET...`: each object's rectangle lies wholly inside the screen (to a
// pixel), whatever the window's size.
ScenarioCommand
    expectOnScreen("expect-on-screen", [](ScenarioRunner& r, const Line& l) -> std::string {
        if (l.args.empty()) {
            return "usage: expect-on-screen TARGET...";
        }
        float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        std::string problems;
        for (const std::string& target : l.args) {
            std::string error;
            GameObject* object = r.FindObject(target, error);
            if (!object) {
                return error;
            }
            Rect rect = RectTransform::ScreenRectOf(*object);
            if (rect.x < -1 || rect.y < -1 || rect.x + rect.width > w + 1 ||
                rect.y + rect.height > h + 1) {
                problems += (problems.empty() ? "" : "; ") + target + " at " + RectText(rect);
            }
        }
        return problems.empty() ? ""
                                : "outside the " + std::to_string(Screen::width()) + "x" +
                                      std::to_string(Screen::height()) + " screen: " + problems;
    });

// `expect-apart A B`: the two objects' rectangles do not overlap.
ScenarioCommand expectApart("expect-apart", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto usage = scenario::NeedArgs(l, 2, "expect-apart A B"); !usage.empty()) {
        return usage;
    }
    std::string error;
    GameObject* a = r.FindObject(l.args[0], error);
    GameObject* b = a ? r.FindObject(l.args[1], error) : nullptr;
    if (!a || !b) {
        return error;
    }
    Rect ra = RectTransform::ScreenRectOf(*a), rb = RectTransform::ScreenRectOf(*b);
    bool overlap = ra.x < rb.x + rb.width && rb.x < ra.x + ra.width && ra.y < rb.y + rb.height &&
                   rb.y < ra.y + ra.height;
    return overlap ? l.args[0] + " at " + RectText(ra) + " overlaps " + l.args[1] + " at " +
                         RectText(rb)
                   : "";
});

} // namespace
} // namespace cd
