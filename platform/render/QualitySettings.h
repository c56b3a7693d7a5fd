#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cd {

// One graphics preset.
struct QualityLevel {
    std::string name;
    float resolutionScale = 1; // of the window's pixels the 3D view is drawn at
    float drawDistance = 1000; // metres; cameras see no further
    bool shadows = true;
    float shadowDistance = 100;  // metres from the camera that shadows reach
    int antiAliasing = 0;        // samples per pixel, 0 for none
    int pixelLightCount = 4;     // lights besides the sun drawn per object
    int shadowResolution = 1024; // texels along each side of the sun's shadow map
    bool softShadows = true;     // a soft-shadowed sun gets soft edges; else all are hard
    // What the game's settings screens call this level ("" where they offer no button): the
    // developer overlay shows the player's name for it.
    std::string menuName;
};

// The project's graphics presets, from "Very Low" (0) to "Ultra" (5), and the one in use. The
// level holds for the whole run, in every scene, until it is set again; each new Runtime
// starts at "Ultra".
class QualitySettings {
public:
    static const std::vector<QualityLevel>& levels();
    static std::vector<std::string> names();

    static int GetQualityLevel();
    // Out-of-range levels are clamped. `applyExpensiveChanges` lets the renderer also redo
    // costly state (anti-aliasing buffers) at once rather than when it next can.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static const QualityLevel& current();

    // The renderer follows changes: called with the new level and the expensive flag.
    static int AddChangeListener(std::function<void(int level, bool applyExpensiveChanges)> fn);
    static void RemoveChangeListener(int handle);
};

} // namespace cd
