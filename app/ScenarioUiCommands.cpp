#include "app/ScenarioRunner.h"
#include "platform/audio/AudioListener.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/UiInput.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

ScenarioCommand clickCommand("click", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 1, "click TARGET"); !e.empty()) {
        return e;
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    std::string reason;
    // The click goes through the UI input code and not straight to a handler, so it can be turned
    // down even though the object was found. The reason it fills in becomes part of the script's
    // failure.
    if (!UiInput::PointerClick(object, &reason)) {
        return "the click did not press it: " + reason;
    }
    return "";
});

ScenarioCommand expectQuality("expect-quality", [](ScenarioRunner&, const Line& l) -> std::string {
    int level = 0;
    if (l.args.size() != 1 || !scenario::ParseInt(l.args[0], level)) {
        return "usage: expect-quality N";
    }
    int actual = QualitySettings::GetQualityLevel();
    return actual == level ? "" : "actual quality level " + std::to_string(actual);
});

ScenarioCommand
    expectAudioPaused("expect-audio-paused", [](ScenarioRunner&, const Line& l) -> std::string {
        bool expected = false;
        if (l.args.size() != 1 || !scenario::ParseBool(l.args[0], expected)) {
            return "usage: expect-audio-paused true|false";
        }
        // This is the listener's global pause, not the state of one source, so the command takes
        // no target.
        bool actual = AudioListener::pause();
        return actual == expected ? "" : std::string("actual: ") + (actual ? "paused" : "playing");
    });

// Headless there is no frame to save; the desktop replaces this command.
ScenarioCommand screenshotCommand("screenshot", [](ScenarioRunner&, const Line& l) -> std::string {
    // Only the argument count is checked and FILE is ignored, so a script with screenshots still
    // passes headless.
    return scenario::NeedArgs(l, 1, "screenshot FILE");
});

} // namespace
} // namespace cd
