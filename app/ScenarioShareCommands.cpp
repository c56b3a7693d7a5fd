/*
 * Checks the text the game last handed to the share function, either for a substring or for an
 * exact set of lines. Both commands look at the latest text only, and both treat an empty history
 * as a failure before they ask for that text. They share one failure message, which shows what was
 * really shared.
 */
#include "app/ScenarioRunner.h"
#include "platform/share/NativeShare.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

// Writes a line break as the two characters \n, so a text of several lines stays on one line of
// the failure message. Quotes and backslashes pass through unchanged.
std::string Shown(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

std::string LastShared() {
    if (NativeShare::sharedTexts().empty()) {
        return "nothing was shared";
    }
    return "the last text shared is " + Shown(NativeShare::lastSharedText());
}

ScenarioCommand expectShared("expect-shared", [](ScenarioRunner&, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 1, "expect-shared \"SUBSTRING\""); !e.empty()) {
        return e;
    }
    bool found = !NativeShare::sharedTexts().empty() &&
                 NativeShare::lastSharedText().find(l.args[0]) != std::string::npos;
    return found ? "" : LastShared();
});

ScenarioCommand expectSharedLines("expect-shared-lines",
                                  [](ScenarioRunner&, const Line& l) -> std::string {
                                      if (l.args.empty()) {
                                          return "usage: expect-shared-lines \"LINE\"...";
                                      }
                                      // A script command is a single line, so the expected text is
                                      // given as one argument per line and joined here. "A" "B"
                                      // becomes A, a line break, B, with none at the end; a shared
                                      // text that ends in a line break therefore differs.
                                      std::string expected = l.args[0];
                                      for (size_t i = 1; i < l.args.size(); ++i) {
                                          expected += "\n" + l.args[i];
                                      }
                                      bool same = !NativeShare::sharedTexts().empty() &&
                                                  NativeShare::lastSharedText() == expected;
                                      return same ? "" : LastShared();
                                  });

} // namespace
} // namespace cd
