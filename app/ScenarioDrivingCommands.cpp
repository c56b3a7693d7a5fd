#include "app/ScenarioRunner.h"
#include "platform/driving/ControlMode.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

ScenarioCommand expectControlMode("expect-control-mode",
                                  [](ScenarioRunner&, const Line& l) -> std::string {
                                      if (l.args.size() != 1) {
                                          return "usage: expect-control-mode buttons|wheel|tilt";
                                      }
                                      std::string actual =
                                          ControlMode::ShortName(ControlMode::Get());
                                      return actual == l.args[0] ? "" : "actual mode " + actual;
                                  });

} // namespace
} // namespace cd
