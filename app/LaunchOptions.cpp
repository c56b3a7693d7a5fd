/*
 * Turns the command line into a LaunchOptions and holds the help text. ParseLaunchOptions starts
 * from the defaults, walks the arguments from left to right and stops at the first bad one with a
 * message in error. Options with a value fetch it through a lambda that moves the loop on by one,
 * and numbers go through ParseCount for their range. When an option is repeated, the last one
 * wins.
 */
#include "app/LaunchOptions.h"

#include <charconv>
#include <string_view>

namespace cd {
namespace {

// A whole number from lo to hi, all of `text`; anything else (empty, signs, overflow) fails.
bool ParseCount(std::string_view text, int& out, int lo, int hi) {
    int v = 0;
    // from_chars takes no leading space or plus sign. It does read a minus, but the callers' lower
    // limits, all 1 or more, turn negatives away.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing text: "60fps" stops after 60. Overflow shows in ec, and out
    // stays untouched on failure.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

bool ParseSize(std::string_view text, int& w, int& h) {
    // 1280x720 splits at index 4 into 1280 and 720. A second x, as in 1280x720x2, stays in the
    // height and fails there. By then w is already written, but the caller drops the whole result.
    size_t x = text.find('x');
    return x != std::string_view::npos && ParseCount(text.substr(0, x), w, 320, 16384) &&
           ParseCount(text.substr(x + 1), h, 240, 16384);
}

} // namespace

const char* LaunchUsage() {
    return "usage: citydrive [options]\n"
           "  --windowed              play in a window (the default)\n"
           "  --fullscreen            play full screen (Alt+Enter switches while playing)\n"
           "  --screensize WxH        window size in pixels, e.g. 1280x720\n"
           "  --fps-cap N             limit the frame rate to N frames a second\n"
           "  --no-vsync              do not wait for the display's refresh\n"
           "  --headless              run without a window, sound or input device\n"
           "  --script FILE           play a scenario script and exit with its result\n"
           "                          (0 passed, 1 an expectation failed, 2 unreadable script)\n"
           "  --frames N              headless without a script: stop after N frames\n"
           "  --data-dir DIR          keep the player's data in DIR (default: a fresh\n"
           "                          temporary folder for scripts, otherwise\n"
           "                          $XDG_DATA_HOME/citydrive)\n"
           "  --assets DIR            load scenes and assets from DIR\n"
           "  --help                  show this text\n"
           "  --version               show the game's version\n";
}

std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, std::string& error) {
    LaunchOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Returns the next argument and moves i onto it, so the loop does not read it as an
        // option. It is taken as it stands, even when it begins with dashes.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad option after --help still fails.
            o.showHelp = true;
        } else if (a == "--version") {
            o.showVersion = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--windowed") {
            o.fullscreen = false;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) {
                return std::nullopt;
            }
            // An optional holding an empty path would still count as given, so it is refused here.
            if (!*v) {
                error = "--script needs a path, not an empty one";
                return std::nullopt;
            }
            o.script = v;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) {
                return std::nullopt;
            }
            if (!*v) {
                error = "--data-dir needs a path, not an empty one";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--assets") {
            const char* v = value("--assets");
            if (!v) {
                return std::nullopt;
            }
            if (!*v) {
                error = "--assets needs a path, not an empty one";
                return std::nullopt;
            }
            o.assetsDir = v;
        } else if (a == "--screensize") {
            const char* v = value("--screensize");
            // The null test must come first, since a string_view cannot be made from null. This
            // message replaces the lambda's, so a missing value is also told the format.
            if (!v || !ParseSize(v, o.width, o.height)) {
                error = "--screensize takes WIDTHxHEIGHT, e.g. 1280x720";
                return std::nullopt;
            }
        } else if (a == "--fps-cap") {
            const char* v = value("--fps-cap");
            // The default 0, which follows vsync, cannot be asked for here because the lower limit
            // is 1.
            if (!v || !ParseCount(v, o.fpsCap, 1, 1000)) {
                error = "--fps-cap takes a number of frames a second, 1 to 1000";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v || !ParseCount(v, o.frames, 1, 100000000)) {
                error = "--frames takes a positive number";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        }
    }
    return o;
}

} // namespace cd
