/*
 * Scenario commands around the Application's outside world: two check the last address opened and
 * whether quitting was requested, and one switches the reported network reachability. Each returns
 * an empty string on success and a message otherwise.
 */
#include "app/ScenarioRunner.h"
#include "platform/app/Application.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

ScenarioCommand expectOpened("expect-opened", [](ScenarioRunner&, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 1, "expect-opened \"SUBSTRING\""); !e.empty()) {
        return e;
    }
    std::string last = Application::lastOpenedURL();
    // Any part of the address is enough. Only the latest one is kept here, so check before the
    // game opens another.
    if (last.find(l.args[0]) != std::string::npos) {
        return "";
    }
    return last.empty() ? "no web address was opened"
                        : "the last address opened is \"" + last + "\"";
});

ScenarioCommand expectQuit("expect-quit", [](ScenarioRunner&, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 0, "expect-quit"); !e.empty()) {
        return e;
    }
    return Application::quitRequested() ? "" : "the game has not asked to quit";
});

ScenarioCommand networkCommand("network", [](ScenarioRunner&, const Line& l) -> std::string {
    bool on = false;
    if (l.args.size() != 1 || !scenario::ParseBool(l.args[0], on)) {
        return "usage: network on|off";
    }
    // "On" is always reported as a local area network.
    Application::set_internetReachability(on ? NetworkReachability::ReachableViaLocalAreaNetwork
                                             : NetworkReachability::NotReachable);
    return "";
});

} // namespace
} // namespace cd
