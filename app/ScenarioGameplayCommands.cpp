#include "app/ScenarioRunner.h"
#include "platform/audio/AudioSource.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

std::string OnOff(bool value) {
    return value ? "true" : "false";
}

// Whether a component is switched on (its own flag, as a motion blur or a script is).
ScenarioCommand
    expectEnabled("expect-enabled", [](ScenarioRunner& runner, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 2, "expect-enabled TARGET true|false"); !e.empty()) {
            return e;
        }
        bool expected = false;
        if (!scenario::ParseBool(l.args[1], expected)) {
            return "expected true or false, not " + l.args[1];
        }
        std::string error;
        Component* component = runner.FindComponentTarget(l.args[0], error);
        if (!component) {
            return error;
        }
        return component->enabled() == expected ? "" : "it is " + OnOff(component->enabled());
    });

// Whether an audio source is sounding (its clip or a one-shot), global pause or not.
ScenarioCommand
    expectSounding("expect-sounding", [](ScenarioRunner& runner, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 2, "expect-sounding TARGET true|false"); !e.empty()) {
            return e;
        }
        bool expected = false;
        if (!scenario::ParseBool(l.args[1], expected)) {
            return "expected true or false, not " + l.args[1];
        }
        std::string error;
        Component* component = runner.FindComponentTarget(l.args[0], error);
        auto* source = dynamic_cast<AudioSource*>(component);
        if (!source) {
            return component ? l.args[0] + " is not an audio source" : error;
        }
        return source->isPlaying() == expected ? "" : "it is " + OnOff(source->isPlaying());
    });

} // namespace
} // namespace cd
